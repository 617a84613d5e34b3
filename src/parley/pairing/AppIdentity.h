#pragma once

#include <string>
#include <string_view>

#include "platform/JsonCoding.h"

namespace wharfside::parley {

// Who an application is: its bundle identifier and the team that signs it. Proving that a running
// process has this identity is the job of the code that received its message; this is the value.
struct AppIdentity {
    std::string bundleID;
    std::string teamID;

    friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

// 1 to 255 bytes, each an ASCII letter, an ASCII digit, "-" or ".". The byte of a multi-byte
// character never passes.
bool isValidBundleIdentifier(std::string_view identifier);
// 1 to 64 bytes, each an ASCII letter or digit.
bool isValidTeamIdentifier(std::string_view team);

}  // namespace wharfside::parley

namespace wharfside {

// {"bundleID": ..., "teamID": ...}
template <>
struct Coder<parley::AppIdentity> {
    static parley::AppIdentity decode(JsonView value, const CodingPath& path);
    static Json encode(const parley::AppIdentity& identity);
};

}  // namespace wharfside
