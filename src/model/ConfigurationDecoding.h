#pragma once

#include <string_view>

#include "DockDataV5.h"
#include "platform/Date.h"

namespace wharfside {

// The version a configuration text is in, without failing: an integral "version" of a top-level
// object; else 0 for a top-level array of objects; else 1 when the text reads as version 1; else 0.
// A version beyond the range of int is given as the nearest int, which no format has.
int formatVersion(std::string_view bytes);

// Reads a configuration of any version and brings it to version 5; `now` stamps docks of version 1 as
// just changed. Versions outside 1...5 are read as the unversioned dock list. Empty bytes, and texts
// that are neither a known version nor a dock list, throw PersistenceError (invalidData); a text of a
// known version that does not read throws its DecodeError as it is. `readVersion`, when given, receives
// the version the text was read as.
DockDataV5 decodeConfiguration(std::string_view bytes, Date now, int* readVersion = nullptr);

}  // namespace wharfside
