#pragma once

#include <filesystem>
#include <string>

#include "../../platform/TestSupport.h"
#include "TestPaths.h"
#include "platform/Date.h"

namespace wharfside::testing {

// The schedule file of the tests: six records in file order, of which the third lacks "team2".
inline std::string worldCupScheduleFixture() {
    return readText(std::filesystem::path(WHARFSIDE_FIXTURES_DIR) / "worldcup" / "schedule.json");
}

inline Date utc(const char* text) {
    return *Date::parseIso8601(text);
}

}  // namespace wharfside::testing
