#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <vector>

#include "../app/AppDelegateTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "ui/management/DockManager.h"
#include "ui/management/ManagementContext.h"

namespace wharfside::testing {

// The application delegate with the orders it was asked to put the docks in recorded.
class OrderRecordingDelegate final : public AppDelegate {
  public:
    using AppDelegate::AppDelegate;
    void reorderDocks(std::vector<Uuid> order) override {
        orders.push_back(order);
        AppDelegate::reorderDocks(std::move(order));
    }
    std::vector<std::vector<Uuid>> orders;
};

// A delegate on the simulated desktop, its own mirror of the docks and what the management views
// are given, all on the test's time.
class ManagementHarness {
  public:
    ManagementHarness() {
        app.delegate = std::make_unique<OrderRecordingDelegate>(app.collaborators(false));
        delegate = static_cast<OrderRecordingDelegate*>(app.delegate.get());
    }
    // A closed window is deleted on the next turn of the event loop, and until then what it shows may
    // still hear the application's notifications, with this harness's context: it goes first.
    ~ManagementHarness() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    CustomWindow& addDock(const std::string& name = {}) {
        delegate->makeNewDock(false);
        CustomWindow& window = *delegate->docks().back();
        if (!name.empty()) window.dockState().setCustomName(name);
        return window;
    }
    // Runs what the settings service queued on the main loop, then lets the test's time pass.
    void settle(double seconds) {
        QCoreApplication::processEvents();
        app.scheduler.advance(seconds);
    }
    std::vector<std::string> dockNames() const {
        std::vector<std::string> names;
        for (const auto& window : delegate->docks()) names.push_back(window->dockState().customName());
        return names;
    }

    AppHarness app;
    OrderRecordingDelegate* delegate = nullptr;
    DockManager manager{{app.dock, platform::NotificationCenter::shared(), app.scheduler}};
    ManagementContext context{manager, app.dock, platform::NotificationCenter::shared(), app.scheduler,
                              app.alerts};
};

}  // namespace wharfside::testing
