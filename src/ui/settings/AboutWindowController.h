#pragma once

#include "ui/settings/AboutView.h"
#include "ui/settings/WindowController.h"

namespace wharfside {

// The About window: "About Wharfside", 380 x 350, neither resizable nor minimisable, centred when
// made. Closing it only hides it: the next showing is the same window where it was left.
class AboutWindowController : public WindowController {
    Q_OBJECT

  public:
    // The view's collaborators, but for closing the window, which is this controller's.
    AboutWindowController(AppSettings& settings, platform::AccessibilityManager& accessibility,
                          platform::Scheduler& scheduler, std::optional<VersionEntries> version);

    AboutView* view() const { return view_; }

  private:
    AboutView* view_;
};

}  // namespace wharfside
