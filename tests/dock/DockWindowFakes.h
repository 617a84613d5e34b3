/*
 * Provides fakes for the collaborators a dock window drives: overlap controller, mouse tracking,
 * canvas and content host. They do no real work; they count or log the calls they receive and
 * answer with fixed or test-set values, so a test can act on the window and then check what it
 * asked for.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dock/context/DockEnvironment.h"
#include "dock/window/CustomWindow.h"

namespace wharfside::testing {

// An overlap controller whose decision the test sets.
class FakeOverlapController final : public DockWindowOverlapControlling {
  public:
    bool isSuppressed() const override { return suppressed; }
    // Only counts: suppressed keeps its value after stop() and after revealForHotkey(), so a test
    // changes it by hand.
    void stop() override { ++stops; }
    void revealForHotkey() override { ++reveals; }

    bool suppressed = false;
    int stops = 0;
    int reveals = 0;
};

// Pointer tracking that records what it is asked to do, in a log that outlives it.
class FakeMouseTracking final : public MouseTrackingControlling {
  public:
    void installTrackingView() override { log->push_back("install"); }
    void removeTrackingView() override { log->push_back("remove"); }
    void refreshTrackingView() override { log->push_back("refresh"); }
    void startMouseMonitoring() override { log->push_back("start"); }
    void removeGlobalMouseMonitor() override { log->push_back("removeGlobal"); }
    void removeBackupMouseMonitor() override { log->push_back("removeBackup"); }
    void removeBackupMouseObservers() override { log->push_back("removeObservers"); }
    // The answer is fixed and does not depend on the log: true comes back even if "start" was
    // never recorded.
    bool stopBackupMousePolling() override {
        log->push_back("stopPolling");
        return true;
    }
    bool cancelFixedEdgeRevealTimer() override {
        log->push_back("cancelReveal");
        return false;
    }
    void startAutohide() override { log->push_back("startAutohide"); }

    // Shared so that a test can copy the pointer before giving the fake away and still read the
    // calls made during teardown. One list for all methods keeps their relative order.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
};

// A canvas that records what the dock window tells it.
class RecordingCanvas final : public DockCanvasControlling {
  public:
    // Values are appended even when equal to the last one, so redundant updates show up in a test.
    void setCanvasAlpha(double alpha) override { alphas.push_back(alpha); }
    void updateMousePassThrough() override { ++passThroughUpdates; }
    void overlapOpacityDidChange(double from, double to) override { opacityChanges.emplace_back(from, to); }
    void setCanvasRole(platform::DockWindowRole role) override { roles.push_back(role); }
    void setCanvasOnAllWorkspaces(bool onAll) override { onAllWorkspaces.push_back(onAll); }
    void syncVisibility() override { ++visibilitySyncs; }
    std::optional<Size> measuredBarSize() const override { return measured; }

    std::vector<double> alphas;
    int passThroughUpdates = 0;
    std::vector<std::pair<double, double>> opacityChanges;
    std::vector<platform::DockWindowRole> roles;
    std::vector<bool> onAllWorkspaces;
    int visibilitySyncs = 0;
    // Empty until a test sets it, which tells the window that no bar size has been measured.
    std::optional<Size> measured;
};

// A host of the dock's root view that counts what the dock window asks of it.
class RecordingContentHost final : public DockContentHosting {
  public:
    // Reports success without looking at the model, so a failed rebuild cannot be simulated with
    // this host.
    bool rebuildRootView(DockItemsModel&) override {
        ++rebuilds;
        return true;
    }
    void invalidateIntrinsicContentSize() override { ++invalidations; }
    void setNeedsDisplay() override { ++displays; }

    int rebuilds = 0;
    int invalidations = 0;
    int displays = 0;
};

}  // namespace wharfside::testing
