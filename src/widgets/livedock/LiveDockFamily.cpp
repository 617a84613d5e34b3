/*
 * Connects the Live Dock to the widget system by registering its view, its settings page and its
 * handler for runtime actions. The notice maker sits in a function-local static that the page
 * factory reads each time it builds a page, so one set after registration still reaches later
 * pages.
 */
#include "widgets/livedock/LiveDockFamily.h"

#include "model/AppSettings.h"
#include "widgets/core/WidgetRuntimeRegistry.h"
#include "widgets/core/WidgetViews.h"
#include "widgets/livedock/LiveDockControls.h"
#include "widgets/livedock/LiveDockDataSource.h"
#include "widgets/livedock/LiveDockWidget.h"

namespace wharfside {

namespace {

LiveDockConfigView::NoticeMaker& liveDockNoticeMaker() {
    static LiveDockConfigView::NoticeMaker maker;
    return maker;
}

}  // namespace

void setLiveDockAccessibilityNotice(LiveDockConfigView::NoticeMaker maker) {
    liveDockNoticeMaker() = std::move(maker);
}

void registerLiveDockWidgetViews() {
    registerWidgetView<LiveDockWidget>();
    WidgetConfigFamilies::shared().add(configFamily<LiveDockConfiguration>(
        "livedock", {LiveDockWidget::metadata().identifier}, "Saving Live Dock configuration: ",
        LiveChangeKind::forwarding, [](const WidgetConfigPage<LiveDockConfiguration>& page) {
            return new LiveDockConfigView(
                page.configuration, page.onChange, AppSettings::shared(),
                {LiveDockMode::fullDock, LiveDockMode::runningApps}, liveDockNoticeMaker(), {},
                QString::fromStdString(LiveDockDataSource::shared().mirroredDockDescription()));
        }));
    // The static runs its initialiser once, so a repeated call adds no second handler. The
    // registration is allocated and not deleted, so it stays in force until the process ends.
    static auto* const handler =
        new WidgetRuntimeRegistry::Registration(WidgetRuntimeRegistry::shared().registerHandler(
            LiveDockWidget::metadata().identifier, liveDockRuntimeAction));
    (void)handler;
}

}  // namespace wharfside
