#pragma once

#include <optional>
#include <string>

namespace wharfside {

// The application's version texts, as reports and windows show them. Either may be missing.
struct BundleInfo {
    std::optional<std::string> shortVersion;  // what people read: "1.2.0"
    std::optional<std::string> version;       // the build number, compared by the update check

    // Of this build.
    static BundleInfo main();
};

// Addresses chosen when the application is built.
struct BuildSettings {
    std::string supportAddress;            // shown in the load-failure alerts, report and onboarding
    std::string updateFeedURL;             // empty: no update checks
    std::string nextGenerationURL;         // empty: the upgrade notice is not offered
    std::string companionWebsiteURL = {};  // the companion application's page, linked from onboarding
    std::string integrationDemoURL = {};   // the video showing the companion integration
    // The team that signs this build, ".", and the program's desktop id: the access group of the
    // keyring item that holds the Parley pairings.
    std::string parleyApplicationIdentifier = {};

    static BuildSettings current();
};

}  // namespace wharfside
