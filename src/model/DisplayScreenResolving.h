#pragma once

#include "ScreenResolving.h"
#include "platform/Clock.h"
#include "platform/Screens.h"

namespace wharfside {

class ScreenRegistry;

// The screen whose frame overlaps the frame most (the first on ties); without any overlap, the one
// whose centre is nearest (the first on ties); none without screens. Frames are compared as given.
std::optional<platform::ScreenInfo> screenBestMatchingFrame(const Rect& frame,
                                                            const std::vector<platform::ScreenInfo>& screens);

// The dock model's view of display identity, answered from the platform's screens and the display
// resolver. Fingerprints the screen registry records for the same display join
// `equivalentFingerprints`; without a registry a fingerprint stands for itself.
class DisplayScreenResolving final : public ScreenResolving {
  public:
    DisplayScreenResolving(const platform::Screens& screens, const platform::Clock& clock,
                           const ScreenRegistry* registry = nullptr);

    std::vector<platform::ScreenInfo> connectedScreens() const override;
    std::vector<DisplayIdentitySnapshot> makeDisplayIdentitySnapshots(
        const std::vector<platform::ScreenInfo>& screens) const override;
    ScreenResolutionResult resolveScreen(const std::string& fingerprint,
                                         const std::vector<DisplayIdentitySnapshot>& snapshots,
                                         const LegacyScreenHints& hints,
                                         ScreenResolutionContext context) const override;
    std::vector<std::string> equivalentFingerprints(const std::string& fingerprint) const override;
    std::vector<platform::ScreenInfo> screensMatchingFingerprint(
        const std::string& fingerprint) const override;
    std::optional<platform::ScreenInfo> screenBestMatching(const Rect& frame) const override;
    std::string enhancedStableID(const platform::ScreenInfo& screen) const override;
    std::string uniqueName(const platform::ScreenInfo& screen) const override;
    std::optional<std::string> edidFingerprint(const platform::ScreenInfo& screen) const override;
    std::optional<std::string> instanceKey(const platform::ScreenInfo& screen) const override;

  private:
    const platform::Screens& screens_;
    const platform::Clock& clock_;
    const ScreenRegistry* registry_;
};

}  // namespace wharfside
