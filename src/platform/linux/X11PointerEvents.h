#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <memory>

#include "platform/PointerEvents.h"

namespace wharfside::platform {

class XEventReader;

// The pointer's crossings of our windows as the X server reports them (enter, leave and motion
// events, selected on a connection of our own), the pointer's movements anywhere (raw motion of the
// input extension, selected on the root window only while someone watches), and the shared poll
// with one pointer query a tick. Off X no crossings or movements are reported and the poll reads the
// pointer from Qt.
class X11PointerEvents final : public PointerEvents {
  public:
    explicit X11PointerEvents(Scheduler& scheduler);
    ~X11PointerEvents() override;

    Subscription watch(QWidget& window, WatchHandler handler) override;
    // From the owner of the selection of the X drag-and-drop protocol, which each drag takes anew.
    Subscription watchDrags(std::function<void()> started) override;
    bool reportsCrossings() const override { return reader_ != nullptr; }

  protected:
    PointerSample read() override;
    bool reportMotion(bool on) override;

  private:
    void handle(const xcb_generic_event_t& event);
    void select(std::uint32_t window, bool on);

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
    std::uint64_t next_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A position in the X server's pixels from the top-left of the root window, in global coordinates.
Point globalFromServerPixels(int x, int y);
// The bits of Pointer::pressedButtons held in an X event's or query's button mask.
std::uint32_t buttonsFromServerMask(std::uint16_t mask);
// The bits of Pointer::pressedButtons held as Qt last saw them, off X.
std::uint32_t buttonsFromQt();

}  // namespace wharfside::platform
