#pragma once

#include <string>

#include "platform/Screens.h"

namespace wharfside::platform {

// Screens set by tests. Every change is reported at once, with the same differences the real
// service would report.
class SimScreens final : public Screens {
    Q_OBJECT

  public:
    explicit SimScreens(std::vector<ScreenInfo> screens = {}, QObject* parent = nullptr);

    std::vector<ScreenInfo> screens() const override { return screens_; }

    void setScreens(std::vector<ScreenInfo> screens);
    void add(ScreenInfo screen);
    void remove(const std::string& runtimeId);
    // Replaces the screen with the same runtime id.
    void update(const ScreenInfo& screen);

  private:
    std::vector<ScreenInfo> screens_;
};

// A screen for tests: the runtime id is the number as text, the visible frame the whole frame.
ScreenInfo simScreen(int number, std::string name, const Rect& frame, bool primary = false);

}  // namespace wharfside::platform
