#pragma once

#include <filesystem>
#include <string>

#include "../LoginItems.h"

namespace wharfside::platform {

// Login items as XDG autostart entries: "wharfside.desktop" in the autostart folder
// (~/.config/autostart), which desktop sessions start at login.
class AutostartLoginItems final : public LoginItems {
  public:
    static constexpr const char* kFileName = "wharfside.desktop";

    AutostartLoginItems(std::filesystem::path autostartFolder, std::filesystem::path executable);
    // The autostart folder under the XDG config home and this process's own program.
    static AutostartLoginItems forThisProgram();

    const std::filesystem::path& entryFile() const { return file_; }

    // Enabled while the entry exists and neither hides nor disables itself.
    Status status() const override;
    void registerApplication() override;
    void unregisterApplication() override;

    // The text of the entry that starts `executable`. Throws LoginItemError for a path that no
    // entry can hold (relative, or with line breaks or other control characters).
    static std::string entryText(const std::filesystem::path& executable);

  private:
    std::filesystem::path file_;
    std::filesystem::path executable_;
};

}  // namespace wharfside::platform
