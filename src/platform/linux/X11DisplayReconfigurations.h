#pragma once

#include <cstdint>
#include <memory>

#include "platform/DisplayReconfigurations.h"

namespace wharfside::platform {

class XEventReader;

// The RandR extension's screen, CRTC and output change events, and the root window's configure
// notices that come with every change of the screen's monitors, on a connection of our own so that
// they reach us whatever Qt selects on its connection. Reports nothing off X or without RandR.
class X11DisplayReconfigurations final : public DisplayReconfigurations {
  public:
    explicit X11DisplayReconfigurations(QObject* parent = nullptr);
    ~X11DisplayReconfigurations() override;

    // Whether the server's RandR events are selected.
    bool isListening() const { return firstEvent_ != 0; }

  private:
    std::unique_ptr<XEventReader> reader_;
    std::uint8_t firstEvent_ = 0;
    std::uint32_t root_ = 0;
};

}  // namespace wharfside::platform
