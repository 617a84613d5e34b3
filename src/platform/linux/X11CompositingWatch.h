#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace wharfside::platform {

class XEventReader;

// Whether a compositing manager runs on the X screen (some client owns the selection
// "_NET_WM_CM_S<screen>"), followed live through the XFixes selection events. Without one, the
// transparent parts of a window are drawn as they are, black where nothing is painted. Main thread.
class X11CompositingWatch {
  public:
    X11CompositingWatch();
    ~X11CompositingWatch();

    // False off X and while no compositing manager runs.
    bool isCompositing() const { return compositing_; }
    // Called after each change; the returned token ends the observation when destroyed.
    std::shared_ptr<void> observe(std::function<void(bool compositing)> observer);

  private:
    void update(bool compositing);

    std::unique_ptr<XEventReader> reader_;
    std::uint32_t selection_ = 0;
    std::uint8_t firstEvent_ = 0;
    bool compositing_ = false;
    std::map<std::uint64_t, std::function<void(bool)>> observers_;
    std::uint64_t next_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wharfside::platform
