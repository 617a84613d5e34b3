#pragma once

#include <string>
#include <vector>

#include "platform/Date.h"
#include "platform/Screens.h"

namespace wharfside {

// The launch's report of every connected display's identity layers, so that each launch's log shows
// the keys the docks' screen assignments work with: ids, instance key and connection, the EDID serial
// text (layer 1) and product attributes (layer 2), the fingerprint in use and its layer, older
// heuristic aliases, then warnings about displays that share a heuristic key or a base identity.
// Every line begins "[wharfSide]"; in a block's lines 2 to 6 the value begins in column 30.
std::vector<std::string> displayFingerprintReport(const std::vector<platform::ScreenInfo>& screens,
                                                  Date capturedAt);

// Writes the report line by line to the log, each line as plain text.
void logDisplayFingerprintBanner(const std::vector<platform::ScreenInfo>& screens, Date capturedAt);

}  // namespace wharfside
