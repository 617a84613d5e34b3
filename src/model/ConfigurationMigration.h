#pragma once

#include <string_view>

#include "DockDataV1.h"
#include "DockDataV2.h"
#include "DockDataV3.h"
#include "DockDataV4.h"
#include "DockDataV5.h"
#include "DockOptions.h"
#include "platform/Date.h"

namespace wharfside {

// Brings a configuration of an older version to the next, one version at a time. Each step keeps the
// order of docks and items, fills what the older version lacks with fixed values and never fails.

// The start of year 1 ("0001-01-01T00:00:00Z"): when docks and items of version 1 were created.
inline constexpr Date kDistantPast{-63113904000.0};

// Gives version-1 docks and items whose ids do not read a new random id, and stamps `now` as the
// time each dock was last changed.
DockDataV2 migrateV1ToV2(const DockDataV1& data, Date now);
DockDataV3 migrateV2ToV3(const DockDataV2& data);
DockDataV4 migrateV3ToV4(const DockDataV3& data);
DockDataV5 migrateV4ToV5(const DockDataV4& data);

DockDataV2::DockConfiguration migrateDockV1ToV2(const DockDataV1::DockConfiguration& dock, Date now);
DockDataV3::DockConfiguration migrateDockV2ToV3(const DockDataV2::DockConfiguration& dock);
DockDataV4::DockConfiguration migrateDockV3ToV4(const DockDataV3::DockConfiguration& dock);
DockDataV5::DockConfiguration migrateDockV4ToV5(const DockDataV4::DockConfiguration& dock);
DockDataV5::DockElementData migrateElementV4ToV5(const DockDataV4::DockElementData& element);

// A version-1 colour text as a colour of version 2: "#..." texts as they are, "none" and "clear" as
// "#00000000", a name of the version-1 palette as its hex text, a system colour's name as that system
// colour, and any other text (names in other letter case too) as a named colour.
DockDataV2::DockAppearance::Color legacyColorHex(std::string_view name);

// The collapse mode of a version-1 dock: none when it cannot collapse, else its collapse mode, its
// remembered direction or its orientation, the first that names one.
CollapseMode legacyCollapseMode(const DockDataV1::DockConfiguration& dock);

}  // namespace wharfside
