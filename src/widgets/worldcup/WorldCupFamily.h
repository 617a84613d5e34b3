#pragma once

namespace wharfside {

inline constexpr const char* kWorldCupWidgetIdentifier = "com.wharfside.widget.worldcup";

// The assistant's runtime controls of world cup widgets: "refresh_schedule" refreshes the shared
// schedule store while it exists.
void registerWorldCupControls();

}  // namespace wharfside
