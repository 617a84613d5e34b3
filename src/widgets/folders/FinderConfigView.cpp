/*
 * Builds the settings page of the file manager widget and keeps its controls in step with the
 * stored configuration. The constructor makes each control once; the controls' handlers do not
 * touch other controls but go through edit(), which stores the change in the binding, calls
 * refresh() and then reports to the callback. refresh() is the one place that turns the
 * configuration into selection, visibility and text, so it can run at any time after construction.
 * It also runs when an answer about the typed path arrives later, which is how the warning appears
 * or goes without an edit.
 */
#include "widgets/folders/FinderConfigView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/TextStyle.h"
#include "dock/views/PathChooser.h"
#include "platform/KnownPaths.h"
#include "widgets/core/WidgetSettingsControls.h"

namespace wharfside {

namespace {

// Custom last: a folder of the user's own is chosen here, not only reached from stored settings.
constexpr FinderLocationPreset kFinderPagePresets[] = {
    FinderLocationPreset::home,    FinderLocationPreset::documents,    FinderLocationPreset::downloads,
    FinderLocationPreset::desktop, FinderLocationPreset::applications, FinderLocationPreset::custom};
// The order here is the order of the rows on the page, and refresh() pairs row i with entry i, so
// rows must be built from this array and nothing else.
constexpr FinderBehaviorPreset kFinderPageBehaviors[] = {FinderBehaviorPreset::openNewWindow,
                                                         FinderBehaviorPreset::activateFinder};

// Bound once during static initialisation and used for each dialog, so the registered entry has to
// stay in place for as long as a page can browse.
const PathChoice& kFinderFolderChoice =
    PathChoices::add({"finderFolder", "Select Folder", "Choose", PathChoice::Mode::openFolder});

// An empty result becomes nullopt, which browseForFolder() takes as "change nothing". Were several
// paths returned, just the first would count.
std::optional<std::string> chooseFinderFolder(QWidget* parent) {
    const auto chosen = choosePaths(parent, kFinderFolderChoice);
    if (chosen.empty()) return std::nullopt;
    return chosen.front().string();
}

// The layout takes `body` over as a child of the section, whatever parent it was made with. An
// empty caption adds no label, so no blank gap of spacing is left under the title. The caller
// still has to put the returned section into a layout.
QWidget* finderSection(const QString& title, const QString& caption, QWidget* body, QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ControlPalette colours{parent->palette()};
    column->addWidget(styledLabel(title, TextStyle::headline, QFont::DemiBold, colours.primary(), section));
    if (!caption.isEmpty())
        column->addWidget(
            styledLabel(caption, TextStyle::caption, QFont::Normal, colours.secondary(), section));
    column->addWidget(body);
    return section;
}

}  // namespace

// An empty `chooseFolder` is replaced by the dialog here, so browseForFolder() can call the member
// without testing it. `onChange` may stay empty; edit() tests it.
FinderConfigView::FinderConfigView(ConfigurationBinding<FinderConfiguration> configuration, OnChange onChange,
                                   QWidget* parent, ChooseFolder chooseFolder)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      chooseFolder_(chooseFolder ? std::move(chooseFolder) : ChooseFolder(chooseFinderFolder)) {
    setObjectName("finderConfigView");
    // The queued connection runs the handler on this page's own thread in a later turn of its
    // event loop, whichever thread emits, and having the page as context drops the connection when
    // it is destroyed.
    connect(
        &platform::KnownPaths::shared(), &platform::KnownPaths::learnt, this,
        [this](const QString& path) {
            // Compared with the path held now, not the one held when the question was asked: an
            // answer for "/tmp/a" is ignored once the field says "/tmp/ab".
            if (path.toStdString() == configuration_.get().customPath) refresh();
        },
        Qt::QueuedConnection);
    const ControlPalette colours{palette()};
    auto* header =
        new WidgetSettingsHeader("folder.fill", Color{0, 0.478, 1, 1}, "File Manager Configuration",
                                 "Quick access to the file manager at your favorite location", this);
    QVBoxLayout* column = widgetSettingsPageColumn(*this, header, 24);
    QWidget* content = column->parentWidget();

    auto* locations = new QWidget(content);
    auto* locationColumn = new QVBoxLayout(locations);
    locationColumn->setContentsMargins(0, 0, 0, 0);
    locationColumn->setSpacing(8);
    for (const FinderLocationPreset preset : kFinderPagePresets) {
        // The row's title is the stored text of the preset. Each row starts unselected; refresh()
        // at the end of the constructor marks the right one.
        auto* row = new OptionCard(
            {QString::fromStdString(std::string(toRaw(preset))),
             QString::fromStdString(std::string(finderPresetDescription(preset))),
             {}},
            false, [this, preset] { edit([preset](FinderConfiguration& c) { c.locationPreset = preset; }); },
            locations);
        locationColumn->addWidget(row);
        locationRows_.push_back(row);
    }
    column->addWidget(finderSection("Default Location",
                                    "Choose which folder to open when clicking the file manager widget",
                                    locations, content));

    auto* custom = new QWidget(content);
    auto* customColumn = new QVBoxLayout(custom);
    customColumn->setContentsMargins(0, 0, 0, 0);
    customColumn->setSpacing(12);
    auto* fieldRow = new QHBoxLayout;
    pathField_ = new QLineEdit(custom);
    pathField_->setObjectName("finder.customPath");
    pathField_->setPlaceholderText("Enter folder path");
    // textEdited comes from the user's typing and not from setText(), so refresh() filling the
    // field does not come back here as an edit. Each keystroke is stored and reported at once,
    // half-typed paths included.
    connect(pathField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([path = text.toStdString()](FinderConfiguration& c) { c.customPath = path; });
    });
    fieldRow->addWidget(pathField_, 1);
    browse_ = new QPushButton("Browse...", custom);
    connect(browse_, &QPushButton::clicked, this, [this] { browseForFolder(); });
    fieldRow->addWidget(browse_);
    customColumn->addLayout(fieldRow);
    warning_ = new QWidget(custom);
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(6);
    const QColor orange(255, 149, 0);
    warningRow->addWidget(new SettingsSymbolView("exclamationmark.triangle.fill", orange, 14, warning_));
    warningRow->addWidget(
        styledLabel("Path does not exist or is invalid", TextStyle::caption, QFont::Normal, orange, warning_),
        1);
    customColumn->addWidget(warning_);
    // Kept as a member so that refresh() can hide title, field, button and warning together.
    customSection_ = finderSection("Custom Path", {}, custom, content);
    column->addWidget(customSection_);

    auto* behaviors = new QWidget(content);
    auto* behaviorColumn = new QVBoxLayout(behaviors);
    behaviorColumn->setContentsMargins(0, 0, 0, 0);
    behaviorColumn->setSpacing(8);
    for (const FinderBehaviorPreset behavior : kFinderPageBehaviors) {
        auto* row = new OptionCard(
            {QString::fromStdString(std::string(finderBehaviorTitle(behavior))),
             QString::fromStdString(std::string(finderBehaviorDescription(behavior))),
             {}},
            false, [this, behavior] { edit([behavior](FinderConfiguration& c) { c.behavior = behavior; }); },
            behaviors);
        behaviorColumn->addWidget(row);
        behaviorRows_.push_back(row);
    }
    column->addWidget(
        finderSection("Click Behavior", "How should the widget respond when clicked", behaviors, content));

    auto* appearance = new QWidget;
    auto* appearanceColumn = new QVBoxLayout(appearance);
    appearanceColumn->setContentsMargins(0, 0, 0, 0);
    appearanceColumn->setSpacing(4);
    indicator_ = new QCheckBox("Show Running Indicator", appearance);
    // Unlike textEdited, toggled also fires when code calls setChecked(), which is why refresh()
    // blocks the box's signals.
    connect(indicator_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](FinderConfiguration& c) { c.showRunningIndicator = on; }); });
    appearanceColumn->addWidget(indicator_);
    appearanceColumn->addWidget(styledLabel("Display a dot when file manager windows are active",
                                            TextStyle::caption, QFont::Normal, colours.secondary(),
                                            appearance));
    column->addWidget(finderSection("Appearance", {}, new WidgetSettingsCard(appearance, content), content));
    column->addStretch(1);
    // Has to come last, since it uses the rows and controls made above. It reports nothing to the
    // callback.
    refresh();
}

// Works on a copy, so fields that `change` leaves alone keep their values: choosing Documents
// keeps the custom path for a later return to Custom. The callback runs last and gets the
// configuration read back from the binding, with the page already showing it.
void FinderConfigView::edit(const std::function<void(FinderConfiguration&)>& change) {
    FinderConfiguration c = configuration_.get();
    change(c);
    configuration_.set(c);
    refresh();
    if (onChange_) onChange_(configuration_.get());
}

void FinderConfigView::browseForFolder() {
    const auto chosen = chooseFolder_(this);
    if (!chosen) return;
    // Path and preset change in one edit, so the callback hears of one change and never of the new
    // path with the old preset. The preset is set too because this can be called while another one
    // is selected.
    edit([&chosen](FinderConfiguration& c) {
        c.customPath = *chosen;
        c.locationPreset = FinderLocationPreset::custom;
    });
}

void FinderConfigView::refresh() {
    const FinderConfiguration c = configuration_.get();
    // Downloads is entry 2 of the presets, for instance, so locationRows_[2] is selected and the
    // others are cleared.
    for (std::size_t i = 0; i < locationRows_.size(); ++i)
        locationRows_[i]->setSelected(kFinderPagePresets[i] == c.locationPreset);
    for (std::size_t i = 0; i < behaviorRows_.size(); ++i)
        behaviorRows_[i]->setSelected(kFinderPageBehaviors[i] == c.behavior);
    // The warning needs Custom as well. An empty path then warns without a lookup, and any other
    // path warns only when its state is missing, so an unanswered question shows no warning.
    const bool custom = c.locationPreset == FinderLocationPreset::custom;
    customSection_->setVisible(custom);
    // setText() would move the cursor to the end and clear the undo history. While the user types,
    // field and configuration already agree, so typing an "o" into "/hme" leaves the cursor in the
    // middle.
    if (pathField_->text().toStdString() != c.customPath) {
        const QSignalBlocker quiet(pathField_);
        pathField_->setText(QString::fromStdString(c.customPath));
    }
    // By what a question thread learnt of the path: the page never waits on it.
    warning_->setVisible(custom &&
                         (c.customPath.empty() || platform::KnownPaths::shared().state(c.customPath) ==
                                                      platform::PathState::missing));
    // The box is created unchecked while the setting defaults to true, so without the blocker the
    // first refresh would fire toggled, and the constructor would store and report an edit nobody
    // made.
    const QSignalBlocker quiet(indicator_);
    indicator_->setChecked(c.showRunningIndicator);
}

}  // namespace wharfside
