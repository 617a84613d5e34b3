#pragma once

#include <xcb/xcb.h>

#include <QRect>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/PointerEvents.h"

namespace wharfside::platform {

class XEventReader;

// The pointer's crossings of our windows as the X server reports them (enter, leave and motion
// events, selected on a connection of our own), the pointer's movements and presses anywhere (raw
// events of the input extension, selected on the root window only while someone watches), areas of
// the desktop watched by input-only windows of our own, and the shared poll with one pointer query a
// tick. Off X nothing is reported and the poll reads the pointer from Qt.
class X11PointerEvents final : public PointerEvents {
  public:
    explicit X11PointerEvents(Scheduler& scheduler);
    ~X11PointerEvents() override;

    Subscription watch(QWidget& window, WatchHandler handler) override;
    // From the owner of the selection of the X drag-and-drop protocol, which each drag takes anew.
    Subscription watchDrags(std::function<void()> started) override;
    bool reportsCrossings() const override { return reader_ != nullptr; }
    Subscription watchPresses(PressHandler handler) override;
    // An override-redirect input-only window over the area, kept above the other windows, takes the
    // pointer's entering. Once the pointer is in, the window is unmapped, so that clicks and drops
    // reach the windows beneath, and the pointer's movements tell when it leaves; then the window
    // is mapped again. While another program's drag runs the window is out of the way too.
    Subscription watchArea(const Rect& area, WatchHandler handler) override;

  protected:
    PointerSample read() override;
    bool reportMotion(bool on) override;

  private:
    struct Area {
        Rect area;
        std::uint32_t window = 0;
        bool inside = false;
        std::shared_ptr<WatchHandler> handler;
        Subscription movements;
    };

    void handle(const xcb_generic_event_t& event);
    void select(std::uint32_t window, bool on);
    // The input extension's selection on the root window: movements and presses as watched now.
    void selectRaw();
    void pressed(std::uint32_t button);
    void dragStarted();
    void areaEntered(std::uint64_t id);
    void areaMoved(std::uint64_t id, const PointerSample& sample);
    void showAreaWindow(Area& area, bool shown);
    // Keeps the areas' windows above windows that were raised over them, and out of the way of drags.
    void updateAreaWatches();
    void raiseAreaWindows();

    std::unique_ptr<XEventReader> reader_;
    struct Watch {
        std::uint32_t window;
        std::shared_ptr<WatchHandler> handler;
    };
    std::map<std::uint64_t, Watch> watches_;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> drags_;
    std::uint32_t dragSelection_ = 0;
    std::uint8_t xfixesFirstEvent_ = 0;
    std::uint8_t inputOpcode_ = 0;  // of the input extension, when it speaks version 2
    bool rawMotion_ = false;
    std::map<std::uint64_t, std::shared_ptr<PressHandler>> presses_;
    std::map<std::uint64_t, Area> areas_;
    std::uint32_t stackingAtom_ = 0, activeAtom_ = 0;
    // While another program drags: the areas' windows are unmapped until its button is up.
    Subscription dragPoll_;
    bool rootWatched_ = false;
    std::uint64_t next_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A position in the X server's pixels from the top-left of the root window, in global coordinates.
Point globalFromServerPixels(int x, int y);
// A global rectangle in the X server's pixels from the top-left of the root window.
QRect serverPixelsFromGlobal(const Rect& rect);
// The bits of Pointer::pressedButtons held in an X event's or query's button mask.
std::uint32_t buttonsFromServerMask(std::uint16_t mask);
// The bits of Pointer::pressedButtons held as Qt last saw them, off X.
std::uint32_t buttonsFromQt();

}  // namespace wharfside::platform
