/*
 * Builds the settings page of a Live Dock widget and keeps its controls in step with two stores:
 * the widget's configuration, behind a binding, and the application settings. A widget edit copies
 * the bound configuration, changes it and goes through report, which writes, notifies and redraws
 * the page from the binding. The switch for the desktop's own dock bypasses that path: it writes
 * to the settings, whose change signal redraws its part. The controls hold no state of their own
 * that counts; both refresh methods overwrite what they show.
 */
#include "widgets/livedock/LiveDockConfigView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "controls/ControlPalette.h"
#include "controls/SettingsRow.h"
#include "controls/TextStyle.h"
#include "dock/views/MenuEntries.h"
#include "model/AppSettings.h"
#include "platform/FileIcons.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/livedock/LiveDockViewRules.h"

namespace wharfside {

namespace {

// The mode's raw text serves as title and as part of the row's object name, so changing it changes
// both. The size is passed because a string view need not end in a null character.
QString liveModeTitle(LiveDockMode mode) {
    const std::string_view raw = toRaw(mode);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

QString liveModeDescription(LiveDockMode mode) {
    return mode == LiveDockMode::fullDock ? "Mirror the desktop's own dock"
                                          : "Show only currently running applications";
}

}  // namespace

// The switch has no default, so a compiler can warn when a new type is not handled; the return
// after it only serves values outside the enumeration.
const char* LiveDockConfigView::typeSymbol(LiveDockItemType type) {
    switch (type) {
        case LiveDockItemType::application:
            return "app.dashed";
        case LiveDockItemType::folder:
            return "folder";
        case LiveDockItemType::file:
            return "doc";
        case LiveDockItemType::url:
            return "link";
        case LiveDockItemType::spacer:
            return "rectangle.dashed";
    }
    return "app.dashed";
}

QString LiveDockConfigView::typeLabel(LiveDockItemType type) {
    switch (type) {
        case LiveDockItemType::application:
            return "Application";
        case LiveDockItemType::folder:
            return "Folder";
        case LiveDockItemType::file:
            return "File";
        case LiveDockItemType::url:
            return "URL";
        case LiveDockItemType::spacer:
            return "Spacer";
    }
    return {};
}

// The answer's timing depends on the type: a link's picture arrives before this returns, a path's
// comes through the icon service. For a spacer `arrived` is never called, so nobody may wait for
// it; refresh gives spacers no loader at all.
void requestLiveDockHiddenEntryIcon(const LiveDockHiddenItem& entry, QObject* context,
                                    std::function<void(QImage)> arrived) {
    switch (entry.type) {
        case LiveDockItemType::application:
        case LiveDockItemType::folder:
        case LiveDockItemType::file:
            // Entries hold the normalized path of their entry file, folder or file, read on a file
            // reader.
            return platform::FileIcons::shared().requestIcon(entry.stableID, context, std::move(arrived));
        case LiveDockItemType::url:
            return arrived(platform::desktopEntryIcon("user-bookmarks", 64));
        case LiveDockItemType::spacer:
            break;
    }
}

// Builds the sections from top to bottom, then fills them through the two refresh methods.
// `appSettings` is kept by reference and must outlive the page. Without a loader of its own the
// page uses requestLiveDockHiddenEntryIcon.
LiveDockConfigView::LiveDockConfigView(ConfigurationBinding<LiveDockConfiguration> configuration,
                                       OnChange onChange, AppSettings& appSettings,
                                       std::vector<LiveDockMode> modeOrder, NoticeMaker notice,
                                       IconLoader loadIcon, const QString& mirroredDock, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      appSettings_(appSettings),
      loadIcon_(loadIcon ? std::move(loadIcon) : IconLoader(requestLiveDockHiddenEntryIcon)) {
    const ControlPalette colours{palette()};
    QVBoxLayout* column = widgetSettingsPageColumn(*this, nullptr, 24);
    QWidget* content = column->parentWidget();

    // Display Mode.
    QVBoxLayout* modeColumn = nullptr;
    QWidget* modeContent = liveSectionContent(content, &modeColumn);
    modeColumn->addWidget(styledLabel("Pick what this widget shows", TextStyle::caption, QFont::Normal,
                                      colours.secondary(), modeContent));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    // Rows follow the caller's order, and a mode left out of it gets no row. All start unselected;
    // refresh marks the current one.
    for (const LiveDockMode mode : modeOrder) {
        auto* row = new OptionCard(
            {liveModeTitle(mode), liveModeDescription(mode), {}}, false, [this, mode] { selectMode(mode); },
            modeContent);
        row->setObjectName("liveDockConfig.mode." + liveModeTitle(mode));
        modeRows_.emplace_back(mode, row);
        rows->addWidget(row);
    }
    modeColumn->addLayout(rows);
    if (!mirroredDock.isEmpty()) {
        mirroredDock_ = styledLabel("Full Dock mirrors " + mirroredDock + ".", TextStyle::caption,
                                    QFont::Normal, colours.secondary(), modeContent);
        mirroredDock_->setObjectName("liveDockConfig.mirroredDock");
        mirroredDock_->setWordWrap(true);
        modeColumn->addWidget(mirroredDock_);
    }
    column->addWidget(new WidgetSettingsSection("Display Mode", modeContent, content));

    // Running Indicators, in Full Dock only.
    indicatorsToggle_ = new QCheckBox;
    indicatorsToggle_->setAccessibleName("Show running indicator dots");
    // Connected before the first refresh, which is harmless because refresh blocks the toggle's
    // signals while it sets the state.
    connect(indicatorsToggle_, &QCheckBox::toggled, this, [this](bool on) { setShowRunningIndicators(on); });
    indicatorsSection_ = new WidgetSettingsSection(
        "Running Indicators",
        new SettingsRow("Show running indicator dots", std::nullopt,
                        "Shows dots under running apps, like the desktop's own dock", indicatorsToggle_),
        content);
    column->addWidget(indicatorsSection_);

    // The desktop's own dock: an application setting, applied at once, never the widget's.
    QVBoxLayout* dockColumn = nullptr;
    QWidget* dockContent = liveSectionContent(content, &dockColumn);
    nativeDockToggle_ = new QCheckBox;
    nativeDockToggle_->setObjectName("liveDockConfig.disableNativeMacOSDockToggle");
    nativeDockToggle_->setAccessibleName("liveDockConfig.disableNativeMacOSDockToggle");
    connect(nativeDockToggle_, &QCheckBox::toggled, this,
            [this](bool on) { appSettings_.setDisableNativeMacOSDock(on); });
    dockColumn->addWidget(new SettingsRow(AppSettings::kBottomEdgeTitle, std::nullopt,
                                          AppSettings::kBottomEdgeSubtitle, nativeDockToggle_, dockContent));
    // The call returns the text label and hands the symbol's label out through the pointer. The
    // box around them is the text label's parent, so that is what the layout takes.
    nativeDockStatus_ = liveNoteBox("info.circle", {}, dockContent, &nativeDockSymbol_, Qt::AlignTop);
    dockColumn->addWidget(nativeDockStatus_->parentWidget());
    column->addWidget(new WidgetSettingsSection("The Desktop's Own Dock", dockContent, content));
    // Also catches changes made outside this page. With the page as receiver, Qt drops the
    // connection when the page is destroyed.
    connect(&appSettings_, &AppSettings::didChange, this, &LiveDockConfigView::refreshNativeDock);

    QWidget* spacingContent = spacing_.build(content, "liveDockConfig.iconSpacing",
                                             [this](double spacing) { setIconSpacing(spacing); });
    column->addWidget(new WidgetSettingsSection("Icon Spacing", spacingContent, content));

    // Hidden Items.
    QWidget* hiddenContent =
        hidden_.build(content, "No hidden items. Right-click any item in the widget to hide it.",
                      "liveDockConfig.showAllItems",
                      {[this](const std::string& id) { showEntry(id); }, [this] { showAllEntries(); }});
    column->addWidget(new WidgetSettingsSection("Hidden Items", hiddenContent, content));

    if (notice) {
        // The maker may decline by returning null; then accessibilityNotice gives null too.
        notice_ = notice(content);
        if (notice_) column->addWidget(notice_);
    }
    column->addStretch(1);
    // Must stay after the sections are built: both methods use the toggles, labels and sections
    // without null checks.
    refresh();
    refreshNativeDock();
}

// Null for a mode that was not in the order given to the constructor.
OptionCard* LiveDockConfigView::modeRow(LiveDockMode mode) const {
    for (const auto& [rowMode, row] : modeRows_)
        if (rowMode == mode) return row;
    return nullptr;
}

std::vector<QAbstractButton*> LiveDockConfigView::showButtons() const {
    return hidden_.showButtons();
}

// The single way out for widget edits. Reading the binding back, rather than passing the argument
// on, means that the listener and the page show the stored value even where it differs from the
// one requested.
void LiveDockConfigView::report(const LiveDockConfiguration& configuration) {
    // Written first, then reported as the binding holds it.
    configuration_.set(configuration);
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

// Like the other setters, starts from a fresh copy of the bound configuration, so that an edit
// changes its own field and carries the rest over as currently stored.
void LiveDockConfigView::selectMode(LiveDockMode mode) {
    LiveDockConfiguration configuration = configuration_.get();
    configuration.mode = mode;
    report(configuration);
}

void LiveDockConfigView::setShowRunningIndicators(bool on) {
    LiveDockConfiguration configuration = configuration_.get();
    configuration.showRunningIndicators = on;
    report(configuration);
}

void LiveDockConfigView::setIconSpacing(double spacing) {
    LiveDockConfiguration configuration = configuration_.get();
    // Only the slider's steps: even values from 0 to 16.
    configuration.iconSpacing = LiveSpacingControls::stepped(spacing);
    report(configuration);
}

// An entry is named by its stable id, not its row number, so the request does not depend on the
// order of the list.
void LiveDockConfigView::showEntry(const std::string& stableID) {
    report(LiveDockViewRules::showing(configuration_.get(), stableID));
}

void LiveDockConfigView::showAllEntries() {
    LiveDockConfiguration configuration = configuration_.get();
    configuration.hiddenItems.clear();
    report(configuration);
}

// Redraws every widget control from the binding, after construction and after each report. Nothing
// here may write to the configuration, or a redraw would start another report.
void LiveDockConfigView::refresh() {
    const LiveDockConfiguration configuration = configuration_.get();
    for (const auto& [mode, row] : modeRows_) row->setSelected(mode == configuration.mode);
    // Hiding the section leaves showRunningIndicators as stored, so the choice is back when the
    // user returns to Full Dock.
    indicatorsSection_->setVisible(configuration.mode == LiveDockMode::fullDock);
    {
        // setChecked emits toggled when the state changes, which would lead through
        // setShowRunningIndicators and report back into refresh. The braces end the blocking right
        // after it.
        const QSignalBlocker blocker(indicatorsToggle_);
        indicatorsToggle_->setChecked(configuration.showRunningIndicators);
    }
    spacing_.show(configuration.iconSpacing);
    std::vector<LiveHiddenEntryRow> rows;
    for (const LiveDockHiddenItem& entry : configuration.hiddenItems) {
        LiveHiddenEntryRow row{entry.stableID, entry.name, typeSymbol(entry.type), typeLabel(entry.type), {}};
        // The closure copies the entry and the loader because it can be called after this loop,
        // when `entry` and the local configuration are gone. A spacer's row keeps an empty
        // `picture` and so has only its type's symbol.
        if (entry.type != LiveDockItemType::spacer)
            row.picture = [entry, load = loadIcon_](QObject* context, std::function<void(QImage)> arrived) {
                load(entry, context, std::move(arrived));
            };
        rows.push_back(std::move(row));
    }
    hidden_.show(rows);
}

// Runs at construction and on each settings change, whoever made it, and sets the switch, symbol
// and text from the one stored value.
void LiveDockConfigView::refreshNativeDock() {
    const bool on = appSettings_.disableNativeMacOSDock();
    {
        // Without the blocker, showing a change made elsewhere would write the same value to the
        // settings again.
        const QSignalBlocker blocker(nativeDockToggle_);
        nativeDockToggle_->setChecked(on);
    }
    const char* symbol = on ? "dock.rectangle" : "info.circle";
    nativeDockSymbol_->setPixmap(liveSymbolIcon(symbol).pixmap(16, 16));
    // Keeps the symbol's name readable on the label, since the pixmap does not carry it.
    nativeDockSymbol_->setProperty("symbol", symbol);
    nativeDockStatus_->setText(
        // The desktop's own dock is never hidden, as the General page says too.
        on ? "Notch docks may use the bottom edge. Wharfside does not hide the desktop's own dock: if it "
             "sits there too, move or hide it in its own settings."
           : "Turning this on lets notch docks use the bottom edge. Wharfside does not hide the desktop's "
             "own dock.");
}

}  // namespace wharfside
