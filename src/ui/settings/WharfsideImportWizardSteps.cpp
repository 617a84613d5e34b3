// The wizard's later steps: the review of the backup's docks against the current ones, the choice
// per dock, and the confirmation that imports.
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/CountedText.h"
#include "platform/DockWindow.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"
#include "ui/settings/WharfsideImportWizardParts.h"
#include "ui/settings/WharfsideImportWizardView.h"

namespace wharfside {

using SettingsStyle::TextStyle;
using Action = WharfsideDockImportAction;

namespace {

// A divider indented on its leading side, under a row.
QWidget* indentedDivider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    // The indent is the holder's left margin, so the line still runs to the right edge.
    boxOn<QHBoxLayout>(holder, 0, {20, 0, 0, 0})->addWidget(importwizard::divider(holder));
    return holder;
}

// Wraps a finished list in a vertical scroller. The area takes ownership of the content, and the
// viewport paints the background for both.
QScrollArea* scrollArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The bar is shown even for a short list, so the width left for the rows does not change with
    // their number. Sideways scrolling is off because the resizable content follows the viewport's
    // width.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, SettingsStyle::controlBackground(*parent));
    area->setPalette(palette);
    area->viewport()->setAutoFillBackground(true);
    // Has to come after setWidget, which turns this property on; left on, the content would cover
    // the viewport's colour with its own.
    content->setAutoFillBackground(false);
    return area;
}

// A list row: its content padded 20 at the sides and 12 above and below, and an indented divider.
template <class Box>
std::pair<QWidget*, Box*> listRow(int spacing, QWidget* parent) {
    // Returns the row together with its inner layout, which the caller fills. Widgets put in that
    // layout should have the row as parent, as the callers here do.
    auto* row = new QWidget(parent);
    auto* column = boxOn<QVBoxLayout>(row, 0, {0, 0, 0, 0});
    // Made without a widget because it is nested: addLayout below gives it its owner.
    auto* content = boxOn<Box>(nullptr, spacing, {20, 12, 20, 12});
    column->addLayout(content);
    column->addWidget(indentedDivider(row));
    return {row, content};
}

}  // namespace

// ---- Review ----

QLabel* WharfsideImportWizardView::planName(const WharfsideImportDockPlan& plan, QWidget* parent) const {
    auto* name =
        SettingsStyle::label(importwizard::text(platform::windowTitle(plan.originalName)), TextStyle::title3,
                             QFont::DemiBold, SettingsStyle::primary(*this), parent);
    name->setWordWrap(false);
    return name;
}

QLabel* WharfsideImportWizardView::planCounts(const WharfsideImportDockPlan& plan, QWidget* parent) const {
    return SettingsStyle::label(countedText(plan.itemCount, "app", "apps") + ", " +
                                    countedText(plan.widgetCount, "widget", "widgets"),
                                TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), parent);
}

// Builds a read-only row for the review. A plan with a replacement among the current docks is
// marked "Changed", one without is marked "Missing", and the warning about paths is added from one
// missing item on.
QWidget* WharfsideImportWizardView::changedPlanRow(const WharfsideImportDockPlan& plan, QWidget* parent) {
    auto [row, lines] = listRow<QVBoxLayout>(6, parent);
    auto* top = boxOn<QHBoxLayout>(nullptr, 8, {0, 0, 0, 0});
    top->addWidget(planName(plan, row));
    top->addStretch(1);
    top->addWidget(plan.hasReplacement() ? SettingsStyle::label("Changed", TextStyle::callout, QFont::Normal,
                                                                SettingsStyle::orange(), row)
                                         : SettingsStyle::label("Missing", TextStyle::callout, QFont::Normal,
                                                                SettingsStyle::secondary(*this), row));
    lines->addLayout(top);
    lines->addWidget(planCounts(plan, row));
    if (plan.missingItemCount >= 1)
        lines->addWidget(SettingsStyle::label(
            QString("%1 referenced app/file path(s) are missing on this computer").arg(plan.missingItemCount),
            TextStyle::callout, QFont::Normal, SettingsStyle::orange(), row));
    return row;
}

// Used by both the review and the options step. It offers no choice, in line with setAction and
// setImportName, which ignore exact matches.
QWidget* WharfsideImportWizardView::exactMatchRow(const WharfsideImportDockPlan& plan, QWidget* parent) {
    auto [row, line] = listRow<QHBoxLayout>(10, parent);
    line->addWidget(new SymbolView("checkmark.circle.fill", 16, SettingsStyle::green(), 20, row));
    auto* names = boxOn<QVBoxLayout>(nullptr, 3, {0, 0, 0, 0});
    names->addWidget(planName(plan, row));
    names->addWidget(planCounts(plan, row));
    line->addLayout(names);
    line->addStretch(1);
    line->addWidget(
        SettingsStyle::label("Exact match", TextStyle::callout, QFont::Normal, SettingsStyle::green(), row));
    return row;
}

QWidget* WharfsideImportWizardView::exactMatchHeader(QWidget* parent) {
    // The gap above the heading is 16 when changed docks are listed before it and 20 when there
    // are none.
    const bool afterChanged = !changedPlans(dockPlans_).empty();
    auto* holder = new QWidget(parent);
    auto* layout = boxOn<QVBoxLayout>(holder, 0, {20, afterChanged ? 16 : 20, 20, 8});
    layout->addWidget(SettingsStyle::label("Exact matches", TextStyle::callout, QFont::DemiBold,
                                           SettingsStyle::secondary(*this), holder));
    return holder;
}

QWidget* WharfsideImportWizardView::makeReviewStep() {
    auto* list = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(list, 0, {0, 0, 0, 0});
    // The note gets its row only when there is a sentence to show, so an import with enough room
    // leaves no empty line at the top.
    if (const auto room = importRoomSentence(dockPlans_, currentDockCount_)) {
        auto [row, lines] = listRow<QVBoxLayout>(0, list);
        auto* note = SettingsStyle::label(importwizard::text(*room), TextStyle::callout, QFont::Normal,
                                          SettingsStyle::orange(), row);
        note->setObjectName("importWizard.roomNote");
        lines->addWidget(note);
        layout->addWidget(row);
    }
    // The rows copy the texts they need and keep no reference to the plan.
    for (const auto& plan : changedPlans(dockPlans_)) layout->addWidget(changedPlanRow(plan, list));
    const auto exact = exactMatchPlans(dockPlans_);
    if (!exact.empty()) {
        layout->addWidget(exactMatchHeader(list));
        for (const auto& plan : exact) layout->addWidget(exactMatchRow(plan, list));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    layout->addStretch(1);
    return scrollArea(list, this);
}

// ---- Options ----

QWidget* WharfsideImportWizardView::optionRow(std::size_t planIndex, QWidget* parent) {
    // Builds the row for one plan and records its widgets in optionRows_. The chosen action, the
    // label of the name line and the name itself stay unset until refreshOptions fills them in.
    // The row remembers the plan by index, so the plans must keep their positions in dockPlans_
    // while the rows are in use.
    const auto& plan = dockPlans_[planIndex];
    auto [row, content] = listRow<QVBoxLayout>(10, parent);
    auto* header = boxOn<QHBoxLayout>(nullptr, 12, {0, 0, 0, 0});
    auto* names = boxOn<QVBoxLayout>(nullptr, 4, {0, 0, 0, 0});
    names->addWidget(planName(plan, row));
    names->addWidget(planCounts(plan, row));
    header->addLayout(names);
    header->addStretch(1);

    OptionRow option;
    option.planIndex = planIndex;
    option.picker = new QComboBox(row);
    option.picker->setAccessibleName("Action");
    option.picker->setFixedWidth(170);
    // Replace is offered only where there is a dock to replace. Leaving it out shifts the entries
    // behind it, so the action travels as item data and is not worked out from the position in the
    // list.
    for (const Action action : allCases<Action>())
        if (action != Action::replace || plan.hasReplacement())
            option.picker->addItem(importwizard::text(std::string(importActionLabel(action))),
                                   static_cast<int>(action));
    // activated is sent for a choice by the user and not for setCurrentIndex, so refreshOptions
    // can set the picker without coming back here.
    connect(option.picker, &QComboBox::activated, this, [this, planIndex, picker = option.picker](int index) {
        setAction(static_cast<Action>(picker->itemData(index).toInt()), planIndex);
    });
    header->addWidget(option.picker);
    content->addLayout(header);

    option.nameLine = new QWidget(row);
    auto* nameLayout = boxOn<QHBoxLayout>(option.nameLine, 8, {0, 0, 0, 0});
    option.nameLabel = SettingsStyle::label({}, TextStyle::callout, QFont::Normal,
                                            SettingsStyle::secondary(*this), option.nameLine);
    option.nameLabel->setFixedWidth(120);
    option.nameLabel->setWordWrap(false);
    nameLayout->addWidget(option.nameLabel);
    option.nameField = new QLineEdit(option.nameLine);
    option.nameField->setPlaceholderText("Dock name");
    option.nameField->setFont(SettingsStyle::font(*this, TextStyle::body));
    option.nameField->setFixedHeight(34);
    option.nameField->setMaximumWidth(260);
    option.nameField->setTextMargins(10 - 2, 0, 10 - 2, 0);
    // textEdited, unlike textChanged, stays silent when setText is called, so a name written by
    // refreshOptions is not reported as typed.
    connect(option.nameField, &QLineEdit::textEdited, this,
            [this, planIndex](const QString& typed) { setImportName(planIndex, typed.toStdString()); });
    nameLayout->addWidget(option.nameField, 1);
    nameLayout->addStretch(1);
    content->addWidget(option.nameLine);
    // The record is a copy of plain pointers; the widgets themselves belong to the row.
    optionRows_.push_back(option);
    return row;
}

QWidget* WharfsideImportWizardView::makeOptionsStep() {
    auto* step = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(step, 0, {0, 0, 0, 0});

    auto* bar = new QWidget(step);
    auto* barLayout = boxOn<QHBoxLayout>(bar, 8, {20, 12, 20, 12});
    // The three buttons change many plans at once. connect stores its own copy of the function, so
    // this local array may go away when the method returns.
    const std::pair<const char*, std::function<void()>> bulk[] = {
        {"Import All as New", [this] { setActionForChangedPlans(Action::addNew); }},
        {"Replace Changed Matches", [this] { replaceChangedMatches(); }},
        {"Skip All", [this] { setActionForChangedPlans(Action::skip); }},
    };
    for (const auto& [label, action] : bulk) {
        auto* button = new QPushButton(label, bar);
        button->setFlat(true);
        button->setFont(SettingsStyle::font(*this, TextStyle::body));
        connect(button, &QPushButton::clicked, this, action);
        barLayout->addWidget(button);
    }
    barLayout->addStretch(1);
    selectionCount_ =
        SettingsStyle::label({}, TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), bar);
    selectionCount_->setWordWrap(false);
    barLayout->addWidget(selectionCount_);
    layout->addWidget(bar);
    layout->addWidget(importwizard::divider(step));

    auto* list = new QWidget(step);
    auto* listLayout = boxOn<QVBoxLayout>(list, 0, {0, 0, 0, 0});
    // Goes through the whole list by index instead of using changedPlans, because a row must know
    // its plan's place in dockPlans_. With an exact match first and two changed docks after it,
    // the rows get the indexes 1 and 2.
    for (std::size_t i = 0; i < dockPlans_.size(); ++i)
        if (!dockPlans_[i].isExactMatch) listLayout->addWidget(optionRow(i, list));
    const auto exact = exactMatchPlans(dockPlans_);
    if (!exact.empty()) {
        listLayout->addWidget(exactMatchHeader(list));
        for (const auto& plan : exact) listLayout->addWidget(exactMatchRow(plan, list));
    }
    listLayout->addStretch(1);
    layout->addWidget(scrollArea(list, step), 1);
    // Comes last, once selectionCount_ and the rows exist, and gives them their first values.
    refreshOptions();
    return step;
}

// Brings the widgets in line with dockPlans_. The setters below change the plans first and then
// call this, so the plans are the one source and the widgets just show them.
void WharfsideImportWizardView::refreshOptions() {
    // The count label is null until the options step has been built.
    if (selectionCount_) {
        const auto changed = changedPlans(dockPlans_);
        const auto importing =
            std::count_if(changed.begin(), changed.end(),
                          [](const WharfsideImportDockPlan& plan) { return plan.isImporting(); });
        // Both numbers come from the changed plans: with three of them, two importing, the text is
        // "2 of 3 selected".
        selectionCount_->setText(QString("%1 of %2 selected").arg(importing).arg(changed.size()));
    }
    for (const auto& row : optionRows_) {
        const auto& plan = dockPlans_[row.planIndex];
        // The position is looked up by the action's value. An action that this picker does not
        // offer gives -1, which leaves no entry selected.
        row.picker->setCurrentIndex(row.picker->findData(static_cast<int>(plan.action)));
        // A skipped dock needs no name, so the whole line is hidden; the typed name stays in the
        // plan and shows again when another action is chosen.
        row.nameLine->setVisible(plan.action != Action::skip);
        row.nameLabel->setText(plan.action == Action::replace ? "Replacement name" : "New name");
        // Only a name changed elsewhere is written back: the field keeps its cursor while typing.
        if (row.nameField->text().toStdString() != plan.importName)
            row.nameField->setText(importwizard::text(plan.importName));
    }
    refreshControls();
}

// Inside the class the plain name would mean this method, so the wharfside:: prefix is needed to
// reach the function that changes the plans. It is also given the dock names in use.
void WharfsideImportWizardView::setActionForChangedPlans(Action action) {
    wharfside::setActionForChangedPlans(dockPlans_, action, windowDockNames());
    refreshOptions();
}

void WharfsideImportWizardView::replaceChangedMatches() {
    wharfside::replaceChangedMatches(dockPlans_);
    refreshOptions();
}

void WharfsideImportWizardView::setAction(Action action, std::size_t planIndex) {
    // An index past the end and an exact match are ignored without a message, and nothing is
    // refreshed.
    if (planIndex >= dockPlans_.size() || dockPlans_[planIndex].isExactMatch) return;
    wharfside::setAction(dockPlans_[planIndex], action);
    refreshOptions();
}

// Runs on each edit by the user. The text is stored as typed, even when empty, and the refresh
// that follows finds the field equal to the plan and leaves it alone.
void WharfsideImportWizardView::setImportName(std::size_t planIndex, const std::string& name) {
    if (planIndex >= dockPlans_.size() || dockPlans_[planIndex].isExactMatch) return;
    dockPlans_[planIndex].importName = name;
    refreshOptions();
}

// Searches by plan index, not by row position, since exact matches have no row. The result is null
// for those and before the options step is built.
QComboBox* WharfsideImportWizardView::actionPicker(std::size_t planIndex) const {
    for (const auto& row : optionRows_)
        if (row.planIndex == planIndex) return row.picker;
    return nullptr;
}

// Same lookup as actionPicker. The field is returned even while its line is hidden for a skipped
// dock.
QLineEdit* WharfsideImportWizardView::nameField(std::size_t planIndex) const {
    for (const auto& row : optionRows_)
        if (row.planIndex == planIndex) return row.nameField;
    return nullptr;
}

// ---- Confirm ----

QWidget* WharfsideImportWizardView::makeConfirmStep() {
    auto* step = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(step, 24, {32, 32, 32, 32});
    layout->addStretch(1);
    // The symbol and the title below are created without their final state; refreshConfirm at the
    // end of this method sets them.
    confirmSymbol_ = new SymbolView("checkmark.circle", 56, SettingsStyle::green(), 64, step);
    layout->addWidget(confirmSymbol_, 0, Qt::AlignHCenter);
    confirmTitle_ =
        SettingsStyle::label({}, TextStyle::title2, QFont::DemiBold, SettingsStyle::primary(*this), step);
    confirmTitle_->setAlignment(Qt::AlignCenter);
    layout->addWidget(confirmTitle_);

    auto* box = new RoundedPlate(8, SettingsStyle::controlBackground(*this), Qt::transparent, step);
    // The plate is 392 wide: 360 for the lines and a margin of 16 on both sides.
    box->setFixedWidth(360 + 2 * 16);
    auto* lines = boxOn<QVBoxLayout>(box, 12, {16, 16, 16, 16});
    // The numbers are taken once, when the step is built. refreshConfirm updates the symbol, the
    // title and the problem text but not these lines, so changed choices need a newly built step.
    const ImportSummary summary = importSummary(dockPlans_);
    const std::pair<const char*, std::int64_t> rows[] = {
        {"Docks added", summary.added},
        {"Docks replaced", summary.replaced},
        {"Docks skipped", summary.skipped},
        {"Exact matches", summary.exactMatches},
        {"Missing references", summary.missingReferences},
    };
    for (const auto& [label, value] : rows) {
        auto* line = boxOn<QHBoxLayout>(nullptr, 8, {0, 0, 0, 0});
        line->addWidget(SettingsStyle::label(label, TextStyle::callout, QFont::Normal,
                                             SettingsStyle::primary(*this), box));
        line->addStretch(1);
        line->addWidget(SettingsStyle::label(QString::number(value), TextStyle::callout, QFont::DemiBold,
                                             SettingsStyle::primary(*this), box));
        lines->addLayout(line);
    }
    layout->addWidget(box, 0, Qt::AlignHCenter);
    auto* note =
        SettingsStyle::label("Wharfside will create a pre-import backup before applying these changes.",
                             TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), step);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    confirmProblem_ = SettingsStyle::label({}, TextStyle::body, QFont::Normal, SettingsStyle::orange(), step);
    confirmProblem_->setObjectName("importWizard.boundProblem");
    confirmProblem_->setAlignment(Qt::AlignCenter);
    // Centred by stretches, not by alignment: an aligned label gets no height for its wrapped lines.
    auto* problemRow = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    problemRow->addStretch(1);
    // The factor 100 against 1 on either side gives the label nearly all of the width, about 98
    // percent where nothing else limits it, while the row stays centred.
    problemRow->addWidget(confirmProblem_, 100);
    problemRow->addStretch(1);
    layout->addLayout(problemRow);
    layout->addStretch(1);
    // Must follow the creation of the symbol, the title and the problem label, since it writes to
    // all three.
    refreshConfirm();
    return step;
}

void WharfsideImportWizardView::refreshConfirm() {
    // Before the confirm step exists there is nothing to update, and refreshControls is not called
    // either.
    if (!confirmSymbol_) return;
    // Import would refuse choices past the layout's bound: the step says so instead of "Ready".
    const auto problem = importBoundProblem(importBounds(dockPlans_, currentDockCount_));
    // Picks one of three states. A running import goes first, so the title reads "Importing..."
    // even when there is a problem; otherwise a problem gives the warning, and without one the
    // step is ready.
    if (problem && !isImporting_) {
        confirmSymbol_->setSymbol("exclamationmark.triangle", SettingsStyle::orange());
        confirmTitle_->setText("Too Many Docks to Import");
    } else {
        confirmSymbol_->setSymbol(isImporting_ ? "arrow.clockwise" : "checkmark.circle",
                                  isImporting_ ? SettingsStyle::accent(*this) : SettingsStyle::green());
        confirmTitle_->setText(isImporting_ ? "Importing..." : "Ready to Import");
    }
    confirmProblem_->setText(problem ? importwizard::text(*problem) : QString());
    // Hidden without a problem, so the empty label takes no room in the layout.
    confirmProblem_->setVisible(problem.has_value());
    refreshControls();
}

// Collects the texts of the labels at any depth below content_. Texts of buttons, pickers and name
// fields are left out, and so are symbols, which are painted and not labels.
QStringList WharfsideImportWizardView::contentTexts() const {
    QStringList texts;
    if (!content_) return texts;
    // isVisibleTo asks whether the label would show if content_ did, so the answer holds before
    // the window is on screen, while the labels in a hidden name line are still skipped.
    for (auto* label : content_->findChildren<QLabel*>())
        if (label->isVisibleTo(content_) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

}  // namespace wharfside
