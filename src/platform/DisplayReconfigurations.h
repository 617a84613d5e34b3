#pragma once

#include <QObject>
#include <cstdint>

namespace wharfside::platform {

// The display server's own reports of display changes, one per changed output, CRTC or screen, as
// they arrive: a change of monitors comes as a burst of them, which listeners merge. Main thread.
class DisplayReconfigurations : public QObject {
    Q_OBJECT

  public:
    // What a report is about; the display number is the output's or CRTC's, or the root window's
    // for the whole screen.
    enum Flag : std::uint32_t { screenChanged = 1u << 0, crtcChanged = 1u << 1, outputChanged = 1u << 2 };

    using QObject::QObject;
    ~DisplayReconfigurations() override;

  signals:
    void displayReconfigured(std::uint32_t display, std::uint32_t flags);
};

}  // namespace wharfside::platform
