#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/JSONValue.h"
#include "model/AnyDockWidget.h"
#include "platform/Uuid.h"

namespace wharfside {

class CustomWindow;
struct DockContext;

// The live objects of the widget families that assistants may drive. A shown widget's family
// registers its own objects under the widget's id and removes them when the widget goes; objects
// the whole program shares are registered once. The assistant reaches the families only through
// what is registered here, so a widget that is not shown offers fewer controls.
enum class WidgetRuntimeRole {
    // Under a widget's id.
    counterStore,
    metronomeEngine,
    shelfDataSource,
    trashDataSource,
    addressDataSource,
    revenueDataSource,
    bluetoothSubscription,
    // Shared by the whole program.
    liveDockDataSource,
    spaceAwarenessDataSource,
    petDataSource,
    worldCupScheduleStore,
    worldCupLiveMatchService,
    trashMetadataService,
    ownTrashFileManager,
    systemTrashManager,
    cloudAccountContext,
};

// What the assistant may ask of a live object; a family overrides what its object knows.
class WidgetRuntimeObject {
  public:
    virtual ~WidgetRuntimeObject() = default;
    // Whether the object's current state offers the action (a counter whose configuration forbids
    // going down does not offer "decrement").
    virtual bool offers(std::string_view action) const {
        (void)action;
        return true;
    }
    // The entries the object holds for the widget, in its order, each in its JSON form; none when it
    // holds nothing for it. A shelf's files and a trash's entries carry "id"; a shelf file also
    // "originalName" and "storedFileName". A visible item of the Live Dock or Space Awareness carries
    // "stable_id", "path", "pid" (the item's own process id, or null), "running_pid" (that of the
    // running application standing for it, or null) and, for Space Awareness,
    // "preferredWindowNumber". Loading errors pass through.
    virtual std::optional<bridge::JSONValue::Array> entries(const Uuid& widget) const {
        (void)widget;
        return std::nullopt;
    }
    // Runs `work` on the worker the object's own file work runs on, after what was handed in before,
    // then `done` on the main thread; false, running neither, for an object without one. The
    // assistant reads and moves files there, so no dock waits for the disk.
    virtual bool performAway(std::function<void()> work, std::function<void()> done) {
        (void)work;
        (void)done;
        return false;
    }
};

// What a family's control does after its checks on the main thread: the file work, for the family's
// worker, which gives what then follows on the main thread (applying what it found, and the answer).
using RuntimeFinish = std::function<bridge::JSONValue()>;
using RuntimeWork = std::function<RuntimeFinish()>;

// Hands `work` to `perform` (which runs its first function on a family's worker and its second on the
// main thread after it), then gives what the finish answered to `answer`, or what the work or the
// finish threw to `fail`, once, on the main thread.
// Work of a call that was answered meanwhile (it waited past its deadline behind a disk that does not
// answer) never starts: once `abandoned` is set, it is dropped unrun and nothing is answered.
void performRuntimeWork(const std::function<void(std::function<void()>, std::function<void()>)>& perform,
                        RuntimeWork work, std::function<void(bridge::JSONValue)> answer,
                        std::function<void(std::exception_ptr)> fail,
                        std::shared_ptr<const std::atomic<bool>> abandoned = nullptr);

// One runtime action of one saved widget, checked against the widget's current controls.
struct WidgetRuntimeCall {
    std::string action;
    bridge::JSONValue::Object parameters;
    Uuid dock;
    AnyDockWidget widget;
    // The dock's window, which panels opened for the widget stand beside; none outside a dock.
    std::shared_ptr<CustomWindow> window = {};
    // The program's dock context (its delegate and services); none before the program is ready.
    DockContext* context = nullptr;
    // Set once the call was answered without its family (its deadline passed): its file work, not
    // begun yet, is then dropped.
    std::shared_ptr<const std::atomic<bool>> abandoned = {};
};

class WidgetRuntimeRegistry {
  public:
    // Performs one action of a family's widget: its result, or throws MCPHostError ("Show the widget
    // before using runtime controls" when a live object it needs has gone) or a service's error.
    using Handler = std::function<bridge::JSONValue(const WidgetRuntimeCall&)>;
    // The same for a family whose actions read or move files: it checks the call on the main
    // thread, does the file work on its worker, and then calls `answer` or `fail` (with the
    // exception), once, on the main thread.
    using AsyncHandler =
        std::function<void(const WidgetRuntimeCall&, std::function<void(bridge::JSONValue)> answer,
                           std::function<void(std::exception_ptr)> fail)>;

    // Removes what it registered when it ends, unless something else has taken its place since.
    class Registration {
      public:
        Registration() = default;
        Registration(Registration&& other) noexcept { *this = std::move(other); }
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }
        void reset();

      private:
        friend class WidgetRuntimeRegistry;
        std::function<void()> remove_;
    };

    // The program's registry; main thread only, like every use of it.
    static WidgetRuntimeRegistry& shared();

    [[nodiscard]] Registration registerObject(const Uuid& widget, WidgetRuntimeRole role,
                                              std::shared_ptr<WidgetRuntimeObject> object);
    [[nodiscard]] Registration registerShared(WidgetRuntimeRole role,
                                              std::shared_ptr<WidgetRuntimeObject> object);
    // A family's handler, by widget identifier ("com.wharfside.widget.clicker").
    [[nodiscard]] Registration registerHandler(const std::string& identifier, Handler handler);
    // The asynchronous handler of a family, which the assistant prefers where there is one.
    [[nodiscard]] Registration registerAsyncHandler(const std::string& identifier, AsyncHandler handler);

    std::shared_ptr<WidgetRuntimeObject> object(const Uuid& widget, WidgetRuntimeRole role) const;
    std::shared_ptr<WidgetRuntimeObject> sharedObject(WidgetRuntimeRole role) const;
    const Handler* handler(const std::string& identifier) const;
    const AsyncHandler* asyncHandler(const std::string& identifier) const;

  private:
    std::map<std::pair<Uuid, WidgetRuntimeRole>, std::shared_ptr<WidgetRuntimeObject>> objects_;
    std::map<WidgetRuntimeRole, std::shared_ptr<WidgetRuntimeObject>> shared_;
    std::map<std::string, std::shared_ptr<Handler>> handlers_;
    std::map<std::string, std::shared_ptr<AsyncHandler>> asyncHandlers_;
};

}  // namespace wharfside
