#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/ScreenResolving.h"

namespace wharfside::testing {

// The real resolver, except that its answer and the screens' instance keys can be fixed by the test.
class ScriptedResolving final : public ScreenResolving {
  public:
    explicit ScriptedResolving(const ScreenResolving& real) : real_(real) {}

    std::vector<platform::ScreenInfo> connectedScreens() const override { return real_.connectedScreens(); }
    std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(
        const std::vector<platform::ScreenInfo>& screens) const override {
        return real_.makeDisplayIdentitySnapshots(screens);
    }
    ScreenResolutionResult resolveScreen(const std::string& fingerprint,
                                         const std::vector<DisplayIdentitySnapshot>& snapshots,
                                         const LegacyScreenHints& hints,
                                         ScreenResolutionContext context) const override {
        return answer ? *answer : real_.resolveScreen(fingerprint, snapshots, hints, context);
    }
    std::vector<std::string> equivalentFingerprints(const std::string& fingerprint) const override {
        return real_.equivalentFingerprints(fingerprint);
    }
    std::vector<platform::ScreenInfo> screensMatchingFingerprint(
        const std::string& fingerprint) const override {
        return real_.screensMatchingFingerprint(fingerprint);
    }
    std::optional<platform::ScreenInfo> screenBestMatching(const Rect& frame) const override {
        return real_.screenBestMatching(frame);
    }
    std::string enhancedStableID(const platform::ScreenInfo& screen) const override {
        return real_.enhancedStableID(screen);
    }
    std::string uniqueName(const platform::ScreenInfo& screen) const override {
        return real_.uniqueName(screen);
    }
    std::optional<std::string> edidFingerprint(const platform::ScreenInfo& screen) const override {
        return real_.edidFingerprint(screen);
    }
    std::optional<std::string> instanceKey(const platform::ScreenInfo& screen) const override {
        if (const auto key = instanceKeys.find(screen.runtimeId); key != instanceKeys.end())
            return key->second;
        return real_.instanceKey(screen);
    }

    std::optional<ScreenResolutionResult> answer;
    // By runtime id.
    std::map<std::string, std::optional<std::string>> instanceKeys;

  private:
    const ScreenResolving& real_;
};

}  // namespace wharfside::testing
