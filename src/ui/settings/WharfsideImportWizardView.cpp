#include "WharfsideImportWizardView.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "dock/views/DockAlerts.h"
#include "ui/settings/BoxLayout.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

using SettingsStyle::TextStyle;
using Step = WharfsideImportWizardStep;
using Action = WharfsideDockImportAction;

namespace {

// The numbered circle of the step indicator.
class StepCircle final : public QWidget {
  public:
    StepCircle(int number, QWidget* parent) : QWidget(parent), number_(number) { setFixedSize(30, 30); }
    void setFill(QColor fill) {
        fill_ = fill;
        update();
    }
    QColor fill() const { return fill_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.setFont(SettingsStyle::font(*this, TextStyle::callout, QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

  private:
    int number_;
    QColor fill_;
};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A divider indented on its leading side, under a row.
QWidget* indentedDivider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    boxOn<QHBoxLayout>(holder, 0, {20, 0, 0, 0})->addWidget(divider(holder));
    return holder;
}

QScrollArea* scrollArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, SettingsStyle::controlBackground(*parent));
    area->setPalette(palette);
    area->viewport()->setAutoFillBackground(true);
    content->setAutoFillBackground(false);
    return area;
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A list row: its content padded 20 at the sides and 12 above and below, and an indented divider.
template <class Box>
std::pair<QWidget*, Box*> listRow(int spacing, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* column = boxOn<QVBoxLayout>(row, 0, {0, 0, 0, 0});
    auto* content = boxOn<Box>(nullptr, spacing, {20, 12, 20, 12});
    column->addLayout(content);
    column->addWidget(indentedDivider(row));
    return {row, content};
}

std::optional<std::filesystem::path> chooseWithFileDialog(QWidget* parent) {
    QFileDialog dialog(parent, "Import Wharfside Backup");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setNameFilter("Wharfside Backup (*.wharfsidebackup)");
    dialog.setDirectory(QDir::home());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

}  // namespace

WharfsideImportWizardView::WharfsideImportWizardView(Services services, QWidget* parent)
    : QDialog(parent), s_(std::move(services)) {
    setObjectName("importWizard");
    setWindowTitle("Import Backup");
    setModal(true);
    setFixedSize(kWidth, kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, SettingsStyle::controlBackground(*this));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = boxOn<QVBoxLayout>(this, 0, {0, 0, 0, 0});
    layout->addWidget(makeHeader());
    layout->addWidget(divider(this));
    contentHolder_ = new QVBoxLayout();
    contentHolder_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(contentHolder_, 1);
    layout->addWidget(makeNavigationBar());
    showStep();
}

// ---- Frame ----

QWidget* WharfsideImportWizardView::makeHeader() {
    auto* header = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(header, 16, {20, 20, 20, 20});
    auto* titleBar = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    titleBar->addWidget(SettingsStyle::label("Import Backup", TextStyle::title2, QFont::DemiBold,
                                             SettingsStyle::primary(*this), header));
    titleBar->addStretch(1);
    cancel_ = new QPushButton("Cancel", header);
    cancel_->setFlat(true);
    // Never the button Return presses: that would drop the plan.
    cancel_->setAutoDefault(false);
    cancel_->setFont(SettingsStyle::font(*this, TextStyle::body));
    connect(cancel_, &QPushButton::clicked, this, [this] { dismissWizard(); });
    titleBar->addWidget(cancel_);
    layout->addLayout(titleBar);

    auto* indicator = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    for (const Step step : allCases<Step>()) {
        auto* item = new QWidget(header);
        auto* itemLayout = boxOn<QHBoxLayout>(item, 10, {0, 0, 0, 0});
        auto* circle = new StepCircle(static_cast<int>(step) + 1, item);
        itemLayout->addWidget(circle);
        auto* title = SettingsStyle::label(text(std::string(stepTitle(step))), TextStyle::body,
                                           QFont::DemiBold, SettingsStyle::primary(*this), item);
        title->setWordWrap(false);
        itemLayout->addWidget(title);
        itemLayout->addStretch(1);
        indicator->addWidget(item, 1);
        stepCircles_.push_back(circle);
        stepTitles_.push_back(title);
    }
    layout->addLayout(indicator);
    return header;
}

QWidget* WharfsideImportWizardView::makeNavigationBar() {
    auto* bar = new QWidget(this);
    auto* column = boxOn<QVBoxLayout>(bar, 0, {0, 0, 0, 0});
    column->addWidget(divider(bar));
    auto* row = boxOn<QHBoxLayout>(nullptr, 8, {16, 16, 16, 16});
    back_ = new QPushButton("Back", bar);
    BorderedButtonStyleCompat::apply(*back_);
    connect(back_, &QPushButton::clicked, this, [this] { goToPreviousStep(); });
    next_ = new QPushButton("Next", bar);
    ProminentButtonStyleCompat::apply(*next_);
    connect(next_, &QPushButton::clicked, this, [this] { goToNextStep(); });
    import_ = new QPushButton("Import", bar);
    ProminentButtonStyleCompat::apply(*import_);
    connect(import_, &QPushButton::clicked, this, [this] { performImport(); });
    for (auto* button : {back_, next_, import_}) button->setFont(SettingsStyle::font(*this, TextStyle::body));
    row->addWidget(back_);
    row->addStretch(1);
    row->addWidget(next_);
    row->addWidget(import_);
    column->addLayout(row);
    return bar;
}

QColor WharfsideImportWizardView::stepColor(Step step) const {
    if (step < step_) return SettingsStyle::green();
    if (step == step_) return SettingsStyle::accent(*this);
    return SettingsStyle::withOpacity(SettingsStyle::secondary(*this), 0.55);
}

bool WharfsideImportWizardView::canContinue() const {
    return wharfside::canContinue(step_, preview_.has_value(), dockPlans_);
}

void WharfsideImportWizardView::showStep() {
    // The old step's controls may be the ones whose signal is being handled.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    selectionCount_ = nullptr;
    chooseFile_ = nullptr;
    busy_ = nullptr;
    confirmSymbol_ = nullptr;
    confirmTitle_ = nullptr;
    optionRows_.clear();
    switch (step_) {
        case Step::file:
            content_ = makeFileStep();
            break;
        case Step::review:
            content_ = makeReviewStep();
            break;
        case Step::options:
            content_ = makeOptionsStep();
            break;
        case Step::confirm:
            content_ = makeConfirmStep();
            break;
    }
    contentHolder_->addWidget(content_);
    // At once: the layout would only show it on a later turn of the event loop.
    content_->show();
    refreshControls();
}

void WharfsideImportWizardView::refreshControls() {
    for (const Step step : allCases<Step>()) {
        const auto i = static_cast<std::size_t>(step);
        static_cast<StepCircle*>(stepCircles_[i])->setFill(stepColor(step));
        QPalette palette = stepTitles_[i]->palette();
        palette.setColor(QPalette::WindowText,
                         step <= step_ ? SettingsStyle::primary(*this) : SettingsStyle::secondary(*this));
        stepTitles_[i]->setPalette(palette);
    }
    cancel_->setEnabled(!isImporting_);
    back_->setVisible(step_ != Step::file);
    back_->setEnabled(!isImporting_);
    next_->setVisible(step_ != Step::confirm);
    next_->setEnabled(canContinue());
    import_->setVisible(step_ == Step::confirm);
    import_->setText(isImporting_ ? "Importing..." : "Import");
    const bool anyImporting =
        std::any_of(dockPlans_.begin(), dockPlans_.end(),
                    [](const WharfsideImportDockPlan& plan) { return plan.isImporting(); });
    import_->setEnabled(!isImporting_ && anyImporting);
    if (chooseFile_) {
        chooseFile_->setEnabled(!isLoading_);
        chooseFile_->setText(isLoading_ ? QString() : "Choose File...");
        chooseFile_->setIcon(isLoading_ ? QIcon() : SettingsStyle::symbolIcon("folder"));
        busy_->setVisible(isLoading_);
    }
}

void WharfsideImportWizardView::goToNextStep() {
    const Step next = nextStep(step_);
    if (next == step_) return;
    step_ = next;
    showStep();
}

void WharfsideImportWizardView::goToPreviousStep() {
    const Step previous = previousStep(step_);
    if (previous == step_) return;
    step_ = previous;
    showStep();
}

void WharfsideImportWizardView::dismissWizard() {
    if (isImporting_) return;
    // A read still running is dropped when it ends.
    ++readGeneration_;
    isLoading_ = false;
    reject();
}

void WharfsideImportWizardView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (isImporting_) return;
        if (preview_ &&
            s_.alerts.runModal({"Discard Import?",
                                "The backup you chose and the choices made for its docks will be lost.",
                                {"Discard", "Keep Editing"},
                                DockAlert::Style::warning}) != 0)
            return;
        dismissWizard();
        return;
    }
    QDialog::keyPressEvent(event);
}

void WharfsideImportWizardView::presentError() {
    if (!errorMessage_) return;
    s_.alerts.runModal({"Import Error", *errorMessage_, {"OK"}, DockAlert::Style::critical});
    errorMessage_.reset();
}

std::vector<std::string> WharfsideImportWizardView::windowDockNames() const {
    std::vector<std::string> names;
    if (auto* application = s_.backups.application())
        for (const auto& shown : application->shownDocks()) names.push_back(shown.name);
    return names;
}

// ---- File ----

QWidget* WharfsideImportWizardView::makeFileStep() {
    auto* step = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(step, 18, {32, 32, 32, 32});
    layout->addStretch(1);
    layout->addWidget(new SymbolView("doc.badge.plus", 56, SettingsStyle::accent(*this), 64, step), 0,
                      Qt::AlignHCenter);
    auto* title = SettingsStyle::label("Choose an Wharfside backup", TextStyle::title2, QFont::DemiBold,
                                       SettingsStyle::primary(*this), step);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* explanation = SettingsStyle::label(
        "Select a .wharfsidebackup file to preview what it contains before anything changes.",
        TextStyle::title3, QFont::Normal, SettingsStyle::secondary(*this), step);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setMaximumWidth(500);
    // Centred by stretches, not by alignment: an aligned label gets no height for its wrapped lines.
    auto* explanationRow = boxOn<QHBoxLayout>(nullptr, 0, {0, 0, 0, 0});
    explanationRow->addStretch(1);
    explanationRow->addWidget(explanation, 100);
    explanationRow->addStretch(1);
    layout->addLayout(explanationRow);

    chooseFile_ = new QPushButton(step);
    ProminentButtonStyleCompat::apply(*chooseFile_);
    chooseFile_->setFont(SettingsStyle::font(*this, TextStyle::body));
    chooseFile_->setFixedWidth(150);
    chooseFile_->setAccessibleName("Choose File...");
    // The label fades out behind a busy indicator while a file is read.
    auto* face = boxOn<QHBoxLayout>(chooseFile_, 0, {0, 0, 0, 0});
    auto* busy = new QProgressBar(chooseFile_);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(60, 8);
    face->addWidget(busy, 0, Qt::AlignCenter);
    busy_ = busy;
    connect(chooseFile_, &QPushButton::clicked, this, [this] { chooseBackupFile(); });
    layout->addWidget(chooseFile_, 0, Qt::AlignHCenter);
    if (preview_) {
        auto* name = SettingsStyle::label(text(preview_->url.filename().string()), TextStyle::body,
                                          QFont::Normal, SettingsStyle::secondary(*this), step);
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
    }
    layout->addStretch(1);
    return step;
}

void WharfsideImportWizardView::chooseBackupFile() {
    if (isLoading_) return;
    const auto chosen = s_.chooseFile ? s_.chooseFile() : chooseWithFileDialog(this);
    if (!chosen || chosen->empty()) return;
    isLoading_ = true;
    refreshControls();
    const int generation = ++readGeneration_;
    if (reader_.joinable()) reader_.join();
    // The worker touches only the file and its own working folder, which it removes itself: the
    // preview needs none of it, and a result nobody takes leaves nothing behind.
    reader_ = std::jthread([this, generation, file = *chosen, &backups = s_.backups] {
        ReadOutcome outcome;
        try {
            const auto read = backups.readBackup(file);
            WharfsideBackupBundleService::removeItemQuietly(read.folder);
            outcome = WharfsideBackupPreview{file, read.manifest, read.dockData};
        } catch (const std::exception& error) {
            outcome = importErrorMessage(error);
        }
        QMetaObject::invokeMethod(
            this,
            [this, generation, outcome = std::move(outcome)]() mutable {
                finishReading(generation, std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

void WharfsideImportWizardView::finishReading(int generation, ReadOutcome outcome) {
    if (generation != readGeneration_ || !isLoading_) return;
    if (auto* preview = std::get_if<WharfsideBackupPreview>(&outcome)) {
        preview_ = std::move(*preview);
        dockPlans_ = makeDockPlans(preview_->dockData, s_.backups.planningDocks());
        step_ = Step::review;
    } else {
        errorMessage_ = std::get<std::string>(outcome);
    }
    isLoading_ = false;
    showStep();
    presentError();
}

// ---- Review ----

QLabel* WharfsideImportWizardView::planName(const WharfsideImportDockPlan& plan, QWidget* parent) const {
    auto* name = SettingsStyle::label(text(plan.originalName), TextStyle::title3, QFont::DemiBold,
                                      SettingsStyle::primary(*this), parent);
    name->setWordWrap(false);
    return name;
}

QLabel* WharfsideImportWizardView::planCounts(const WharfsideImportDockPlan& plan, QWidget* parent) const {
    return SettingsStyle::label(QString("%1 apps, %2 widgets").arg(plan.itemCount).arg(plan.widgetCount),
                                TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), parent);
}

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
    for (const auto& plan : changedPlans(dockPlans_)) layout->addWidget(changedPlanRow(plan, list));
    const auto exact = exactMatchPlans(dockPlans_);
    if (!exact.empty()) {
        layout->addWidget(exactMatchHeader(list));
        for (const auto& plan : exact) layout->addWidget(exactMatchRow(plan, list));
    }
    layout->addStretch(1);
    return scrollArea(list, this);
}

// ---- Options ----

QWidget* WharfsideImportWizardView::optionRow(std::size_t planIndex, QWidget* parent) {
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
    for (const Action action : allCases<Action>())
        if (action != Action::replace || plan.hasReplacement())
            option.picker->addItem(text(std::string(importActionLabel(action))), static_cast<int>(action));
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
    connect(option.nameField, &QLineEdit::textEdited, this,
            [this, planIndex](const QString& typed) { setImportName(planIndex, typed.toStdString()); });
    nameLayout->addWidget(option.nameField, 1);
    nameLayout->addStretch(1);
    content->addWidget(option.nameLine);
    optionRows_.push_back(option);
    return row;
}

QWidget* WharfsideImportWizardView::makeOptionsStep() {
    auto* step = new QWidget(this);
    auto* layout = boxOn<QVBoxLayout>(step, 0, {0, 0, 0, 0});

    auto* bar = new QWidget(step);
    auto* barLayout = boxOn<QHBoxLayout>(bar, 8, {20, 12, 20, 12});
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
    layout->addWidget(divider(step));

    auto* list = new QWidget(step);
    auto* listLayout = boxOn<QVBoxLayout>(list, 0, {0, 0, 0, 0});
    for (std::size_t i = 0; i < dockPlans_.size(); ++i)
        if (!dockPlans_[i].isExactMatch) listLayout->addWidget(optionRow(i, list));
    const auto exact = exactMatchPlans(dockPlans_);
    if (!exact.empty()) {
        listLayout->addWidget(exactMatchHeader(list));
        for (const auto& plan : exact) listLayout->addWidget(exactMatchRow(plan, list));
    }
    listLayout->addStretch(1);
    layout->addWidget(scrollArea(list, step), 1);
    refreshOptions();
    return step;
}

void WharfsideImportWizardView::refreshOptions() {
    if (selectionCount_) {
        const auto changed = changedPlans(dockPlans_);
        const auto importing =
            std::count_if(changed.begin(), changed.end(),
                          [](const WharfsideImportDockPlan& plan) { return plan.isImporting(); });
        selectionCount_->setText(QString("%1 of %2 selected").arg(importing).arg(changed.size()));
    }
    for (const auto& row : optionRows_) {
        const auto& plan = dockPlans_[row.planIndex];
        row.picker->setCurrentIndex(row.picker->findData(static_cast<int>(plan.action)));
        row.nameLine->setVisible(plan.action != Action::skip);
        row.nameLabel->setText(plan.action == Action::replace ? "Replacement name" : "New name");
        // Only a name changed elsewhere is written back: the field keeps its cursor while typing.
        if (row.nameField->text().toStdString() != plan.importName)
            row.nameField->setText(text(plan.importName));
    }
    refreshControls();
}

void WharfsideImportWizardView::setActionForChangedPlans(Action action) {
    wharfside::setActionForChangedPlans(dockPlans_, action, windowDockNames());
    refreshOptions();
}

void WharfsideImportWizardView::replaceChangedMatches() {
    wharfside::replaceChangedMatches(dockPlans_);
    refreshOptions();
}

void WharfsideImportWizardView::setAction(Action action, std::size_t planIndex) {
    if (planIndex >= dockPlans_.size() || dockPlans_[planIndex].isExactMatch) return;
    wharfside::setAction(dockPlans_[planIndex], action);
    refreshOptions();
}

void WharfsideImportWizardView::setImportName(std::size_t planIndex, const std::string& name) {
    if (planIndex >= dockPlans_.size() || dockPlans_[planIndex].isExactMatch) return;
    dockPlans_[planIndex].importName = name;
    refreshOptions();
}

QComboBox* WharfsideImportWizardView::actionPicker(std::size_t planIndex) const {
    for (const auto& row : optionRows_)
        if (row.planIndex == planIndex) return row.picker;
    return nullptr;
}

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
    confirmSymbol_ = new SymbolView("checkmark.circle", 56, SettingsStyle::green(), 64, step);
    layout->addWidget(confirmSymbol_, 0, Qt::AlignHCenter);
    confirmTitle_ =
        SettingsStyle::label({}, TextStyle::title2, QFont::DemiBold, SettingsStyle::primary(*this), step);
    confirmTitle_->setAlignment(Qt::AlignCenter);
    layout->addWidget(confirmTitle_);

    auto* box = new RoundedPlate(8, SettingsStyle::controlBackground(*this), Qt::transparent, step);
    box->setFixedWidth(360 + 2 * 16);
    auto* lines = boxOn<QVBoxLayout>(box, 12, {16, 16, 16, 16});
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
    layout->addStretch(1);
    refreshConfirm();
    return step;
}

void WharfsideImportWizardView::refreshConfirm() {
    if (!confirmSymbol_) return;
    confirmSymbol_->setSymbol(isImporting_ ? "arrow.clockwise" : "checkmark.circle",
                              isImporting_ ? SettingsStyle::accent(*this) : SettingsStyle::green());
    confirmTitle_->setText(isImporting_ ? "Importing..." : "Ready to Import");
    refreshControls();
}

void WharfsideImportWizardView::performImport() {
    if (!preview_ || isImporting_) return;
    isImporting_ = true;
    refreshConfirm();
    bool imported = false;
    try {
        s_.backups.importBackup(preview_->url, dockPlans_);
        imported = true;
    } catch (const std::exception& error) {
        errorMessage_ = importErrorMessage(error);
    }
    isImporting_ = false;
    if (imported) {
        accept();
        return;
    }
    refreshConfirm();
    presentError();
}

QStringList WharfsideImportWizardView::contentTexts() const {
    QStringList texts;
    if (!content_) return texts;
    for (auto* label : content_->findChildren<QLabel*>())
        if (label->isVisibleTo(content_) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

}  // namespace wharfside
