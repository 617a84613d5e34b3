#include "widgets/livedock/LiveDockConfigView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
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

constexpr int kSpacingStep = 2;
constexpr int kSpacingMaximum = 16;

QString liveModeTitle(LiveDockMode mode) {
    const std::string_view raw = toRaw(mode);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

QString liveModeDescription(LiveDockMode mode) {
    return mode == LiveDockMode::fullDock ? "Mirror the desktop's own dock"
                                          : "Show only currently running applications";
}

// A rounded box of the secondary colour at 5 %: a symbol and a sentence, at the leading edge.
class LiveNoteBox final : public QWidget {
  public:
    explicit LiveNoteBox(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ControlPalette::with(ControlPalette{palette()}.secondary(), 0.05 / 0.6));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The page's symbols: the dock's drawing where it has one, else the icon theme's counterpart.
QIcon liveSymbolIcon(const char* symbol) {
    QIcon icon = menuSymbolIcon(symbol);
    if (!icon.isNull()) return icon;
    static const std::pair<std::string_view, const char*> themeNames[] = {
        {"info.circle", "dialog-information"},
        {"dock.rectangle", "user-desktop"},
        {"app.dashed", "application-x-executable"},
        {"folder", "folder"},
        {"doc", "text-x-generic"},
        {"link", "text-html"},
        {"rectangle.dashed", "insert-object"}};
    for (const auto& [name, theme] : themeNames)
        if (name == symbol) return QIcon::fromTheme(theme);
    return {};
}

QLabel* liveSymbolLabel(const char* symbol, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(liveSymbolIcon(symbol).pixmap(size, size));
    label->setProperty("symbol", symbol);
    return label;
}

// The box: returns its sentence.
QLabel* liveNoteBox(const char* symbol, const QString& text, QWidget* parent, QWidget** box,
                    QLabel** symbolLabel, Qt::Alignment alignment) {
    auto* frame = new LiveNoteBox(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    QLabel* icon = liveSymbolLabel(symbol, 16, frame);
    auto* sentence = styledLabel(text, TextStyle::caption, QFont::Normal,
                                 ControlPalette{frame->palette()}.secondary(), frame);
    row->addWidget(icon, 0, alignment);
    row->addWidget(sentence, 1, alignment);
    if (box) *box = frame;
    if (symbolLabel) *symbolLabel = icon;
    return sentence;
}

QWidget* liveSectionContent(QWidget* parent, QVBoxLayout** layout) {
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    *layout = column;
    return content;
}

}  // namespace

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

QImage liveDockHiddenEntryIcon(const LiveDockHiddenItem& entry) {
    switch (entry.type) {
        case LiveDockItemType::application:
        case LiveDockItemType::folder:
        case LiveDockItemType::file:
            // Entries hold the normalized path of their entry file, folder or file.
            return platform::FileIcons::shared().highResolutionIcon(entry.stableID);
        case LiveDockItemType::url:
            return platform::desktopEntryIcon("user-bookmarks", 64);
        case LiveDockItemType::spacer:
            break;
    }
    return {};
}

LiveDockConfigView::LiveDockConfigView(ConfigurationBinding<LiveDockConfiguration> configuration,
                                       OnChange onChange, AppSettings& appSettings,
                                       std::vector<LiveDockMode> modeOrder, NoticeMaker notice,
                                       IconLoader loadIcon, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      appSettings_(appSettings),
      loadIcon_(loadIcon ? std::move(loadIcon) : IconLoader(liveDockHiddenEntryIcon)) {
    const ControlPalette colours{palette()};
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);

    // Display Mode.
    QVBoxLayout* modeColumn = nullptr;
    QWidget* modeContent = liveSectionContent(content, &modeColumn);
    modeColumn->addWidget(styledLabel("Pick what this widget shows", TextStyle::caption, QFont::Normal,
                                      colours.secondary(), modeContent));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    for (const LiveDockMode mode : modeOrder) {
        auto* row = new OptionCard(
            {liveModeTitle(mode), liveModeDescription(mode), {}}, false, [this, mode] { selectMode(mode); },
            modeContent);
        row->setObjectName("liveDockConfig.mode." + liveModeTitle(mode));
        modeRows_.emplace_back(mode, row);
        rows->addWidget(row);
    }
    modeColumn->addLayout(rows);
    column->addWidget(new WidgetSettingsSection("Display Mode", modeContent, content));

    // Running Indicators, in Full Dock only.
    indicatorsToggle_ = new QCheckBox;
    indicatorsToggle_->setAccessibleName("Show running indicator dots");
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
    dockColumn->addWidget(new SettingsRow("Hide the desktop's own dock", std::nullopt,
                                          "Use when the desktop's own dock appears over a Live Dock.",
                                          nativeDockToggle_, dockContent));
    nativeDockStatus_ =
        liveNoteBox("info.circle", {}, dockContent, nullptr, &nativeDockSymbol_, Qt::AlignTop);
    dockColumn->addWidget(nativeDockStatus_->parentWidget());
    column->addWidget(new WidgetSettingsSection("The Desktop's Own Dock", dockContent, content));
    connect(&appSettings_, &AppSettings::didChange, this, &LiveDockConfigView::refreshNativeDock);

    // Icon Spacing: 0 to 16 in steps of 2.
    QVBoxLayout* spacingColumn = nullptr;
    QWidget* spacingContent = liveSectionContent(content, &spacingColumn);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel("Space between icons", spacingContent));
    valueRow->addStretch(1);
    spacingValue_ = new QLabel(spacingContent);
    spacingValue_->setFixedWidth(40);
    spacingValue_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette valuePalette = spacingValue_->palette();
    valuePalette.setColor(QPalette::WindowText, colours.secondary());
    spacingValue_->setPalette(valuePalette);
    valueRow->addWidget(spacingValue_);
    spacingColumn->addLayout(valueRow);
    spacingSlider_ = new QSlider(Qt::Horizontal, spacingContent);
    spacingSlider_->setObjectName("liveDockConfig.iconSpacing");
    spacingSlider_->setRange(0, kSpacingMaximum / kSpacingStep);
    spacingSlider_->setPageStep(1);
    connect(spacingSlider_, &QSlider::valueChanged, this,
            [this](int position) { setIconSpacing(position * kSpacingStep); });
    spacingColumn->addWidget(spacingSlider_);
    column->addWidget(new WidgetSettingsSection("Icon Spacing", spacingContent, content));

    // Hidden Items.
    hiddenContent_ = liveSectionContent(content, &hiddenLayout_);
    column->addWidget(new WidgetSettingsSection("Hidden Items", hiddenContent_, content));

    if (notice) {
        notice_ = notice(content);
        if (notice_) column->addWidget(notice_);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    refresh();
    refreshNativeDock();
}

OptionCard* LiveDockConfigView::modeRow(LiveDockMode mode) const {
    for (const auto& [rowMode, row] : modeRows_)
        if (rowMode == mode) return row;
    return nullptr;
}

std::vector<QAbstractButton*> LiveDockConfigView::showButtons() const {
    return showButtons_;
}

void LiveDockConfigView::report(const LiveDockConfiguration& configuration) {
    // Written first, then reported as the binding holds it.
    configuration_.set(configuration);
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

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
    const double clamped = std::clamp(spacing, 0.0, double(kSpacingMaximum));
    configuration.iconSpacing = std::round(clamped / kSpacingStep) * kSpacingStep;
    report(configuration);
}

void LiveDockConfigView::showEntry(const std::string& stableID) {
    report(LiveDockViewRules::showing(configuration_.get(), stableID));
}

void LiveDockConfigView::showAllEntries() {
    LiveDockConfiguration configuration = configuration_.get();
    configuration.hiddenItems.clear();
    report(configuration);
}

void LiveDockConfigView::refresh() {
    const LiveDockConfiguration configuration = configuration_.get();
    for (const auto& [mode, row] : modeRows_) row->setSelected(mode == configuration.mode);
    indicatorsSection_->setVisible(configuration.mode == LiveDockMode::fullDock);
    {
        const QSignalBlocker blocker(indicatorsToggle_);
        indicatorsToggle_->setChecked(configuration.showRunningIndicators);
    }
    spacingValue_->setText(
        QString::fromStdString(LiveDockViewRules::spacingLabel(configuration.iconSpacing)));
    {
        // Placing the slider writes nothing: a stored 5.9 stays until the slider is moved.
        const QSignalBlocker blocker(spacingSlider_);
        const double spacing = std::isfinite(configuration.iconSpacing) ? configuration.iconSpacing : 0;
        spacingSlider_->setValue(
            static_cast<int>(std::lround(std::clamp(spacing, 0.0, 16.0) / kSpacingStep)));
    }
    if (!hiddenBuilt_ || configuration.hiddenItems != shownHidden_) {
        shownHidden_ = configuration.hiddenItems;
        hiddenBuilt_ = true;
        rebuildHiddenEntries();
    }
}

void LiveDockConfigView::refreshNativeDock() {
    const bool on = appSettings_.disableNativeMacOSDock();
    {
        const QSignalBlocker blocker(nativeDockToggle_);
        nativeDockToggle_->setChecked(on);
    }
    const char* symbol = on ? "dock.rectangle" : "info.circle";
    nativeDockSymbol_->setPixmap(liveSymbolIcon(symbol).pixmap(16, 16));
    nativeDockSymbol_->setProperty("symbol", symbol);
    nativeDockStatus_->setText(
        on ? "The desktop's own dock is being kept out of the way with deep autohide. Turn this off to "
             "restore "
             "your previous dock behavior."
           : "Turning this on restarts the desktop's own dock and applies deep autohide. Turn it off anytime "
             "from here or General settings to restore the previous dock behavior.");
}

void LiveDockConfigView::rebuildHiddenEntries() {
    while (QLayoutItem* entry = hiddenLayout_->takeAt(0)) {
        if (QWidget* widget = entry->widget()) widget->deleteLater();
        delete entry;
    }
    showButtons_.clear();
    entryIcons_.clear();
    showAllButton_ = nullptr;
    emptyText_ = nullptr;
    const ControlPalette colours{palette()};
    if (shownHidden_.empty()) {
        QWidget* box = nullptr;
        emptyText_ =
            liveNoteBox("eye.slash", "No hidden items. Right-click any item in the widget to hide it.",
                        hiddenContent_, &box, nullptr, Qt::AlignVCenter);
        hiddenLayout_->addWidget(box);
        return;
    }
    auto* list = new QWidget(hiddenContent_);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(6);
    for (const LiveDockHiddenItem& entry : shownHidden_) {
        auto* row = new QWidget(list);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(12);
        QLabel* icon = liveSymbolLabel(typeSymbol(entry.type), 24, row);
        entryIcons_.push_back(icon);
        layout->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(QString::fromStdString(entry.name), row);
        texts->addWidget(name);
        texts->addWidget(
            styledLabel(typeLabel(entry.type), TextStyle::caption, QFont::Normal, colours.secondary(), row));
        layout->addLayout(texts, 1);
        auto* show = new QPushButton(liveSymbolIcon("eye"), "Show", row);
        show->setFlat(true);
        show->setObjectName(QString::fromStdString(entry.stableID));
        connect(show, &QPushButton::clicked, this, [this, id = entry.stableID] { showEntry(id); });
        showButtons_.push_back(show);
        layout->addWidget(show);
        listColumn->addWidget(row);
        // Pictures come after the page is on screen, a turn of the main loop each: the icon theme is
        // read on the main thread only.
        if (entry.type != LiveDockItemType::spacer)
            QTimer::singleShot(0, icon, [icon, entry, load = loadIcon_] {
                const QImage image = load(entry);
                if (!image.isNull())
                    icon->setPixmap(QPixmap::fromImage(
                        image.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            });
    }
    hiddenLayout_->addWidget(list);
    auto* showAll = new QPushButton(liveSymbolIcon("eye"), "Show All Items", hiddenContent_);
    showAll->setFlat(true);
    showAll->setObjectName("liveDockConfig.showAllItems");
    connect(showAll, &QPushButton::clicked, this, [this] { showAllEntries(); });
    showAllButton_ = showAll;
    hiddenLayout_->addWidget(showAll, 0, Qt::AlignRight);
}

}  // namespace wharfside
