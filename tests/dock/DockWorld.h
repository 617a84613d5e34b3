/*
 * Builds a small dock world for one gtest test: simulated screens, a hand-driven scheduler, a
 * factory for simulated windows and a fake delegate, tied together by one DockContext. A test
 * constructs DockWorld and calls addDock, which makes state, window and model in that order and
 * may register them with the delegate. It then moves time with ManualScheduler::advance and reads
 * the outcome from the sim windows or from a NotificationRecorder. The destructor closes the
 * windows and drops the shared references before the members go.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FakeAppDelegate.h"
#include "dock/context/DockEnvironment.h"
#include "dock/items/DockItemsModel.h"
#include "dock/window/CustomWindow.h"
#include "model/DisplayScreenResolving.h"
#include "model/DockState.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimDockWindow.h"
#include "platform/sim/SimScreens.h"

namespace wharfside {

// Readable geometry in test messages.
inline void PrintTo(const Point& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const Size& s, std::ostream* out) {
    *out << "(" << s.width << " x " << s.height << ")";
}
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

}  // namespace wharfside

namespace wharfside::testing {

// The manual scheduler of the dock environment, with the event loop's queued work run after each
// step (the work other threads hand to the main thread).
class ManualScheduler {
  public:
    // Pumping before the step lets work that is already queued set its timers before time moves;
    // pumping after it runs what the fired timers posted, so callers see the result on return.
    void advance(double seconds) {
        pump();
        manual.advance(seconds);
        pump();
    }
    std::size_t pendingCount() const { return manual.pendingCount(); }
    // The fixed number of turns gives work that queues more work a chance to finish. It does not
    // wait for a thread that has posted nothing yet.
    static void pump() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // DockWorld hands this inner scheduler to the environment. Advancing it directly would skip
    // the pumping.
    platform::sim::ManualScheduler manual;
};

// Records the notifications of the shared centre with the given names.
class NotificationRecorder {
  public:
    // The callbacks capture this, so a recorder must stay at its address for as long as it is
    // registered.
    explicit NotificationRecorder(std::vector<std::string> names) {
        auto& center = platform::NotificationCenter::shared();
        for (const auto& name : names)
            registrations_.emplace_back(
                center,
                center.addObserver(name, [this](const platform::Notification& n) { posted.push_back(n); }));
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& n : posted) result.push_back(n.name);
        return result;
    }
    std::size_t count(const std::string& name) const {
        return static_cast<std::size_t>(
            std::count_if(posted.begin(), posted.end(), [&](const auto& n) { return n.name == name; }));
    }

    std::vector<platform::Notification> posted;

  private:
    // Declared after posted, so the registrations are destroyed before the vector their callbacks
    // write to.
    std::vector<platform::ObserverRegistration> registrations_;
};

inline platform::ScreenInfo screenWithVisibleFrame(int number, const std::string& name, const Rect& frame,
                                                   const Rect& visible, bool primary) {
    auto screen = platform::simScreen(number, name, frame, primary);
    screen.visibleFrame = visible;
    return screen;
}

inline DockItem appItem(const std::string& name) {
    return DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application);
}

// Configures a dock as fixed to an edge with full width on.
inline std::function<void(DockState&)> fixedFullWidth(DockEdge edge, DockOrientation orientation) {
    // Captures by value, so the returned function stays usable after this call, for instance as
    // the configure argument of addDock.
    return [edge, orientation](DockState& s) {
        s.setMode(DockMode::fixed);
        s.setPinnedEdge(edge);
        s.setOrientation(orientation);
        s.setFullWidthEnabled(true);
    };
}

// One dock with its state, window and items model, registered with the fake delegate.
struct TestDock {
    std::shared_ptr<DockState> state;
    std::shared_ptr<CustomWindow> window;
    std::shared_ptr<DockItemsModel> model;
    // Not owned here; null until addDock fills it.
    platform::SimDockWindow* simWindow = nullptr;
};

// Screens, a manual scheduler, sim dock windows and the fake application delegate in one dock context,
// for one test.
class DockWorld {
  public:
    explicit DockWorld(std::vector<platform::ScreenInfo> screens = {screenWithVisibleFrame(
                           1, "Main", Rect(0, 0, 1440, 900), Rect(0, 25, 1440, 875), true)})
        : screens(std::move(screens)), resolver(this->screens, platform::Clock::system()) {
        // The environment keeps the addresses of members of this object, so the context must not
        // be used after the world is gone.
        context.environment.screens = &resolver;
        context.environment.scheduler = &scheduler.manual;
    }
    // Windows close while the scheduler, screens and delegate still exist. The last pump runs work
    // queued by the closing before the members it may use are destroyed.
    ~DockWorld() {
        for (auto& dock : docks_)
            if (dock.window) dock.window->close();
        docks_.clear();
        delegate.primaryWindows.clear();
        delegate.replicaWindows.clear();
        delegate.models.clear();
        ManualScheduler::pump();
    }
    // A copied context would still point at the first world's resolver and scheduler.
    DockWorld(const DockWorld&) = delete;
    DockWorld& operator=(const DockWorld&) = delete;

    DockStateServices services() {
        DockStateServices result;
        result.screens = &resolver;
        return result;
    }

    // A dock with the given elements; `configure` adjusts its state before the window exists.
    TestDock& addDock(std::vector<DockElement> elements = {},
                      const std::function<void(DockState&)>& configure = {},
                      const Rect& frame = Rect(0, 0, 200, 100), bool registered = true) {
        TestDock dock;
        dock.state = std::make_shared<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{},
                                                 "Dock", services());
        if (configure) configure(*dock.state);
        dock.window = CustomWindow::create(frame, dock.state, factory, context);
        // back() is the newest window, so this has to follow create directly, before another
        // window is made.
        dock.simWindow = factory.windows().back();
        dock.model = std::make_shared<DockItemsModel>(std::move(elements), dock.window);
        // An unregistered dock is still kept in docks_ and closed with the others; only the
        // delegate does not know it.
        if (registered) {
            delegate.primaryWindows.push_back(dock.window);
            delegate.models[dock.state->id()] = dock.model;
        }
        docks_.push_back(dock);
        return docks_.back();
    }

    // The order counts: resolver is built from screens and delegate from context, so each has to
    // be declared after what it uses.
    platform::SimScreens screens;
    DisplayScreenResolving resolver;
    ManualScheduler scheduler;
    platform::SimDockWindowFactory factory;
    DockContext context;
    FakeAppDelegate delegate{context};

  private:
    // A deque keeps references to earlier docks valid while more are appended, which addDock's
    // returned reference relies on.
    std::deque<TestDock> docks_;
};

}  // namespace wharfside::testing
