#pragma once

#include <functional>
#include <optional>
#include <string>

#include "dock/settings/DockSettingsService.h"
#include "model/CopyableDockSettings.h"
#include "model/DockState.h"
#include "platform/Clipboard.h"

namespace wharfside {

// Copies a dock's behaviour settings to the clipboard as the "com.wharfSide.settings" binary
// property list, and pastes them onto a dock through the settings service's setters. Main thread.
class DockSettingsClipboard final : public DockSettingsCopyPaste {
  public:
    static constexpr const char* kClipboardType = "com.wharfSide.settings";

    DockSettingsClipboard(platform::Clipboard& clipboard, DockSettingsService& service)
        : clipboard_(clipboard), service_(service) {}

    // True when the settings are on the clipboard. A failed encode leaves the clipboard as it was.
    bool copy(const Uuid& dock);
    // True when settings were read and handed to the setters (which apply on a later turn).
    bool paste(const Uuid& dock);
    bool canPaste() const;
    // The summary as text, with the dock's settings beside it when they encode.
    bool copyTroubleshootingSummary(const Uuid& dock,
                                    const std::function<std::string(CustomWindow&)>& summary);
    // The same with the installed summary.
    bool copyTroubleshootingSummary(const Uuid& dock) override { return copyTroubleshootingSummary(dock, summary); }
    // The dock's troubleshooting summary with the installed summary; none (and a log line) when no
    // dock window has the id.
    std::optional<std::string> troubleshootingSummary(const Uuid& dock) const;
    // Writes a dock's troubleshooting summary; the program installs it.
    std::function<std::string(CustomWindow&)> summary;
    // Writes the settings as the payload; throws `PropertyListError` when they cannot be written.
    std::function<Bytes(const CopyableDockSettings&)> encode = encodePropertyList;

    // DockSettingsCopyPaste.
    void copySettings(const Uuid& dock) override { copy(dock); }
    void pasteSettings(const Uuid& dock) override { paste(dock); }
    bool canPasteSettings() const override { return canPaste(); }

    // Pasted settings as they may reach a dock: none when a number is not finite; sizes, delays and
    // magnification brought into their ranges.
    static std::optional<CopyableDockSettings> sanitized(const CopyableDockSettings& settings);
    static constexpr double kMinimumIconSize = DockState::minimumIconSize;
    static constexpr double kMaximumIconSize = DockState::maximumIconSize;
    static constexpr double kMaximumDelay = 3600;

  private:
    std::optional<CopyableDockSettings> read() const;
    void apply(const CopyableDockSettings& settings, DockState& state);

    platform::Clipboard& clipboard_;
    DockSettingsService& service_;
};

}  // namespace wharfside
