#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Uuid.h"

namespace wharfside {

// What the icon picker is opened with: the item it chooses for and where the choice goes.
struct IconPickerRequest {
    std::string displayName;
    std::optional<std::string> associatedAppName;
    std::optional<QImage> currentIcon;
    std::optional<Uuid> currentCustomIconId;
    std::optional<Uuid> dockId;
    // Called with the chosen library icon's id (none to go back to the item's own icon).
    std::function<void(std::optional<Uuid>)> onSelect;
};

// Opens an icon picker for a request. Each call opens a picker of its own. Main thread.
class IconPickerPresenting {
  public:
    virtual ~IconPickerPresenting() = default;
    virtual void present(IconPickerRequest request) = 0;
};

// Opens each picker in a new floating window, "Change Icon", 600 by 550, centred on the screen and
// made active. The picker's content comes from `content`; without it the window is empty.
class IconPickerWindows final : public IconPickerPresenting {
  public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 550;

    using ContentFactory = std::function<QWidget*(const IconPickerRequest&)>;
    explicit IconPickerWindows(ContentFactory content = {}) : content_(std::move(content)) {}

    void present(IconPickerRequest request) override;
    // The windows opened that are still open, oldest first.
    std::vector<QWidget*> openWindows() const;

  private:
    ContentFactory content_;
    std::vector<QPointer<QWidget>> windows_;
};

}  // namespace wharfside
