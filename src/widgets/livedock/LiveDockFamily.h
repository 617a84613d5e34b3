#pragma once

#include "widgets/livedock/LiveDockConfigView.h"

namespace wharfside {

// The Live Dock's view in every dock and its settings page in the configuration sheet. Called once at
// start, before any dock shows.
void registerLiveDockWidgetViews();

// The window-access notice the settings page ends with; it lives with the windows above the widgets,
// which hand it in at start. Without one the page shows none.
void setLiveDockAccessibilityNotice(LiveDockConfigView::NoticeMaker maker);

}  // namespace wharfside
