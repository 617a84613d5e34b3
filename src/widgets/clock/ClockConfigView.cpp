/*
 * Lays out the page once and afterwards only swaps the selected tab's widget inside the scroll
 * area. An option tab writes through the shared binding and calls back twice:
 * `configurationWritten` makes the preview and the tab read the binding again, and `applyChange`
 * sends the value out. The sending is debounced through the single `updateTask_`, so at most one
 * delayed update waits at a time. The write has to come before `applyChange`, which takes its
 * value from the binding and not from an argument.
 */
#include "widgets/clock/ClockConfigView.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/SegmentedPicker.h"
#include "controls/TextStyle.h"
#include "platform/Log.h"
#include "widgets/clock/ClockConfigTabs.h"
#include "widgets/clock/ClockLayoutPresetPicker.h"
#include "widgets/clock/ClockWidget.h"

namespace wharfside {

namespace {

const platform::Log configViewLog{"ClockConfigView"};

// The preview's plate: the control background, rounded.
class PreviewPlate final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // The palette is read at each paint, so the plate follows a palette change at its next
    // repaint.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(plate, ControlPalette{palette()}.controlBackground());
    }
};

QFrame* pageDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// `scheduler` is kept by reference and must outlive the page. `preview_`, `tabBar_` and `scroll_`
// have no initial value, so they must be created before the two calls at the end, which use them.
ClockConfigView::ClockConfigView(ConfigurationBinding<ClockConfiguration> configuration, Uuid widgetId,
                                 Uuid dockId, Callback onConfigChange, Callback onChange,
                                 platform::Scheduler& scheduler, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      widgetId_(widgetId),
      dockId_(dockId),
      onConfigChange_(std::move(onConfigChange)),
      onChange_(std::move(onChange)),
      scheduler_(scheduler) {
    // Taken once: the symbol and the labels below keep these colours even if the palette changes
    // later.
    const ControlPalette colours{palette()};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName("clockConfig.header");
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(16);
    auto* titleGroup = new QHBoxLayout;
    auto* symbol = new QLabel(header);
    symbol->setPixmap(namedSymbolPixmap("clock.fill", 22, colours.accent()));
    titleGroup->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    for (QLabel* title : {styledLabel(tr("Clock Configuration"), TextStyle::headline, QFont::Normal,
                                      colours.primary(), header),
                          styledLabel(tr("Customize appearance and behavior"), TextStyle::caption,
                                      QFont::Normal, colours.secondary(), header)}) {
        // One line each: the preview beside them takes only its own width.
        title->setWordWrap(false);
        titles->addWidget(title);
    }
    titleGroup->addLayout(titles);
    headerRow->addLayout(titleGroup);
    headerRow->addStretch(1);
    auto* previewBlock = new QVBoxLayout;
    previewBlock->setSpacing(4);
    auto* plate = new PreviewPlate(header);
    auto* plateLayout = new QVBoxLayout(plate);
    plateLayout->setContentsMargins(8, 8, 8, 8);
    preview_ = new ClockPreview(plate);
    preview_->setObjectName("clockConfig.preview");
    plateLayout->addWidget(preview_);
    previewBlock->addWidget(plate, 0, Qt::AlignHCenter);
    auto* previewCaption =
        styledLabel(tr("Live Preview"), TextStyle::caption2, QFont::Normal, colours.secondary(), header);
    previewCaption->setAlignment(Qt::AlignHCenter);
    previewBlock->addWidget(previewCaption);
    headerRow->addLayout(previewBlock);
    // Together with the equal stretch before the preview, this centres it in the space right of
    // the titles.
    headerRow->addStretch(1);
    column->addWidget(header);
    column->addWidget(pageDivider(this));

    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(20, 12, 20, 12);
    tabRow->addWidget(new QLabel(tr("Settings"), this));
    QStringList tabNames;
    // The segments follow the order of `allCases`, because the picker's callback turns an index
    // back into a tab through the same list. `selectTab` goes the other way with `int(tab)`, so
    // the enumerators must stay numbered from 0 in that order: index 1 has to be the tab whose
    // value is 1.
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        const std::string_view raw = toRaw(tab);
        tabNames << QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    }
    tabBar_ = new SegmentedPicker(
        tabNames, tr("Settings"),
        [this](int index) { selectTab(allCases<SettingsTab>().at(std::size_t(index))); }, this);
    tabBar_->setObjectName("clockConfig.tabs");
    tabRow->addWidget(tabBar_, 1);
    column->addLayout(tabRow);
    column->addWidget(pageDivider(this));

    scroll_ = new QScrollArea(this);
    // The content is stretched to the viewport, which gives the stretch at the bottom of each tab
    // the spare height to take up.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A bar that is always there keeps the viewport equally wide when a short tab follows a long
    // one.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll_, 1);

    // `tabContent_` is still null here, so this first call fills the preview alone. The tab comes
    // with the call after it.
    configurationWritten();
    selectTab(SettingsTab::display);
}

// The waiting task holds copies of the callbacks and would still deliver after the page is gone,
// so it has to be cancelled explicitly.
ClockConfigView::~ClockConfigView() {
    updateTask_.cancel();
}

// Choosing the tab already shown builds it anew, since there is no early return. `tabContent_` is
// pointed at the new tab before the scroll area deletes the old content, so it is never left on a
// deleted widget.
void ClockConfigView::selectTab(SettingsTab tab) {
    // Only the chosen tab's content exists; a pending update is left alone.
    selectedTab_ = tab;
    tabBar_->setCurrent(int(tab));
    // The context carries its own copy of the binding object. The callbacks capture the page
    // itself, which is sound because the tab is a descendant of the page and goes with it.
    ClockOptionsContext context{configuration_, [this] { configurationWritten(); },
                                [this] { applyChange(); }};
    // Made without a parent: `setWidget` below hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(20, 20, 20, 20);
    contentColumn->setSpacing(24);
    switch (tab) {
        case SettingsTab::display:
            tabContent_ = new ClockDisplayOptions(std::move(context), content);
            break;
        case SettingsTab::appearance:
            tabContent_ = new ClockAppearanceOptions(std::move(context), content);
            break;
        case SettingsTab::advanced:
            tabContent_ = new ClockAdvancedOptions(std::move(context), content);
            break;
    }
    contentColumn->addWidget(tabContent_);
    contentColumn->addStretch(1);
    // The old tab goes with the scroll area's old content.
    scroll_->setWidget(content);
}

// The preview gets its configuration before its size hint is read, so that the fixed size can
// follow what is shown now. A fixed size must be set again after each write.
void ClockConfigView::configurationWritten() {
    const ClockConfiguration configuration = configuration_.get();
    preview_->display(configuration);
    preview_->setFixedSize(preview_->sizeHint());
    if (tabContent_) tabContent_->refresh();
}

// Debounces by cancelling and starting over. With edits at 0, 10 and 20 ms the first two tasks are
// cancelled and the third runs at 50 ms. `onConfigChange` then hears once, and `onChange` four
// times: three times from `applyChange` and once from the task. The delay is given in seconds, and
// the value is the one from the time of scheduling.
void ClockConfigView::scheduleUpdate(ClockConfiguration configuration) {
    updateTask_.cancel();
    // The task keeps its own callbacks and value; the page cancels it when it hides or goes.
    updateTask_ = scheduler_.schedule(kUpdateDelay, [onConfigChange = onConfigChange_, onChange = onChange_,
                                                     configuration = std::move(configuration)] {
        configViewLog.info("Triggering configuration update");
        // Either callback may be empty. The live update goes first, then the general one.
        if (onConfigChange) onConfigChange(configuration);
        if (onChange) onChange(configuration);
    });
}

// Scheduling comes first, so if `onChange_` hides the page, `hideEvent` finds the new task and
// cancels it. In the reverse order the update would be scheduled after the hide and still run.
void ClockConfigView::applyChange() {
    scheduleUpdate(configuration_.get());
    if (onChange_) onChange_(configuration_.get());
}

// A spontaneous event comes from the window system, for instance when a minimised window is
// restored. The focus is then left where the user had it.
void ClockConfigView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // After the window has settled: no field of the page holds the keyboard focus when it opens.
    QTimer::singleShot(0, this, [self = QPointer(this)] {
        if (!self) return;
        self->window()->activateWindow();
        // Asks the window and not the application: this gives the child that would get the focus
        // on activation, even if the window is not active yet. It is null when no child has been
        // focused.
        if (QWidget* focused = self->window()->focusWidget()) focused->clearFocus();
    });
}

// Minimising the window arrives as a spontaneous event and lets a waiting update run.
void ClockConfigView::hideEvent(QHideEvent* event) {
    // Closing or leaving the window: a change younger than the delay reaches the dock only by Save.
    if (!event->spontaneous()) updateTask_.cancel();
    QWidget::hideEvent(event);
}

// The page factory captures `scheduler` by reference, so it must outlive the returned family. Each
// page is created without a parent, and whoever runs the factory has to take it over.
WidgetConfigFamily clockConfigFamily(platform::Scheduler& scheduler) {
    return configFamily<ClockConfiguration>("clock", {ClockWidget::metadata().identifier},
                                            "Saving clock configuration: ", LiveChangeKind::liveCallback,
                                            [&scheduler](const WidgetConfigPage<ClockConfiguration>& page) {
                                                return new ClockConfigView(page.configuration, page.widgetId,
                                                                           page.dockId, page.onConfigChange,
                                                                           page.onChange, scheduler);
                                            });
}

}  // namespace wharfside
