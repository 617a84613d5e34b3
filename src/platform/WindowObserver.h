#pragma once

#include <functional>
#include <string>

#include "platform/WindowReader.h"

namespace wharfside::platform {

// What a notification is about: a window of a process, or the process itself (window 0).
struct ObservedElement {
    int pid = 0;
    WindowHandle window = 0;
    friend bool operator==(const ObservedElement&, const ObservedElement&) = default;
};

// Tells when other applications' windows appear, gain focus, move, resize, are minimised or
// restored, or go away. A process is observed once; each notification is asked for by name, on the
// process (the names of `applicationNotifications`) or on one of its windows (`windowNotifications`),
// and only those asked for are delivered. Everything, delivery included, happens on the one thread
// that polls the observer.
class WindowObserver {
  public:
    enum class Registration { success, alreadyRegistered, failure };
    // A registration that holds, new or already made.
    static bool registered(Registration result) { return result != Registration::failure; }
    using Handler = std::function<void(const std::string& notification, const ObservedElement& element)>;

    static constexpr const char* windowCreated = "AXWindowCreated";
    static constexpr const char* focusedWindowChanged = "AXFocusedWindowChanged";
    static constexpr const char* mainWindowChanged = "AXMainWindowChanged";
    static constexpr const char* windowMoved = "AXWindowMoved";
    static constexpr const char* moved = "AXMoved";
    static constexpr const char* windowResized = "AXWindowResized";
    static constexpr const char* resized = "AXResized";
    static constexpr const char* elementDestroyed = "AXUIElementDestroyed";
    static constexpr const char* windowMiniaturized = "AXWindowMiniaturized";
    static constexpr const char* windowDeminiaturized = "AXWindowDeminiaturized";
    static constexpr const char* applicationNotifications[] = {windowCreated, focusedWindowChanged,
                                                               mainWindowChanged};
    static constexpr const char* windowNotifications[] = {
        windowMoved,         moved, windowResized, resized, elementDestroyed, windowMiniaturized,
        windowDeminiaturized};

    virtual ~WindowObserver() = default;

    // False when the process cannot be observed (no window system to ask).
    virtual bool createObserver(int pid) = 0;
    // Forgets the process and every registration of it and its windows.
    virtual void removeObserver(int pid) = 0;
    // Window 0 registers on the process. A window that went away fails.
    virtual Registration addNotification(int pid, WindowHandle window, const std::string& name) = 0;
    // Readable when notifications wait; -1 when there is nothing to wait on.
    virtual int fileDescriptor() = 0;
    // Hands every waiting notification to the handler, which may register and remove meanwhile.
    virtual void dispatch(const Handler& handler) = 0;

    // The names the window previews' cache asks for besides: a window's title changing, and on the
    // process, all of its windows becoming hidden (minimised) or one of them shown again. Asked
    // for on the process, a window's minimising, restoring and end are delivered for every
    // registered window of it.
    static constexpr const char* titleChanged = "AXTitleChanged";
    static constexpr const char* applicationHidden = "AXApplicationHidden";
    static constexpr const char* applicationShown = "AXApplicationShown";
    static constexpr const char* previewApplicationNotifications[] = {
        windowCreated,     elementDestroyed, windowMiniaturized,   windowDeminiaturized,
        applicationHidden, applicationShown, focusedWindowChanged, mainWindowChanged};
    static constexpr const char* previewWindowNotifications[] = {windowMoved,        moved,
                                                                 windowResized,      resized,
                                                                 titleChanged,       elementDestroyed,
                                                                 windowMiniaturized, windowDeminiaturized};
};

// Moves and resizes other applications' windows, in the coordinates of `WindowReader::topLeftFrame`
// (the frame with its decorations, top-left based). The window manager may refuse or adjust; the
// result says only whether the request could be sent.
class WindowMover {
  public:
    virtual ~WindowMover() = default;
    virtual bool setFrameSize(WindowHandle window, const Size& size) = 0;
    virtual bool setFrameTopLeft(WindowHandle window, const Point& topLeft) = 0;
};

}  // namespace wharfside::platform
