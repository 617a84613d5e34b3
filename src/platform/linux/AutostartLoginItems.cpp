/*
 * Makes the program start at login by writing one desktop entry into the autostart folder, and
 * stops that by removing it. The file is the only state: status() reads it afresh each time, so a
 * change made by the desktop's own settings is seen too. Failures in registering and unregistering
 * reach the caller as LoginItemError.
 */
#include "AutostartLoginItems.h"

#include <system_error>

#include "../AtomicFile.h"
#include "../DesktopEntries.h"
#include "../Paths.h"

namespace wharfside::platform {

AutostartLoginItems::AutostartLoginItems(std::filesystem::path autostartFolder,
                                         std::filesystem::path executable)
    : file_(std::move(autostartFolder) / kFileName), executable_(std::move(executable)) {}

AutostartLoginItems AutostartLoginItems::forThisProgram() {
    std::error_code ec;
    // When the link cannot be read the path stays empty; status() and unregisterApplication()
    // still work, while registerApplication() throws because an empty path is not absolute.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return AutostartLoginItems(Paths::configHome() / "autostart", ec ? std::filesystem::path() : executable);
}

std::string AutostartLoginItems::entryText(const std::filesystem::path& executable) {
    const std::string path = executable.string();
    if (!executable.is_absolute()) throw LoginItemError("The program path is not absolute: " + path);
    // The bytes are taken as unsigned: as signed chars, those of UTF-8 letters would be negative
    // and be refused as below 0x20.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            throw LoginItemError("The program path holds a control character and cannot be started at login");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Wharfside\n"
           "Comment=Extra docks for the desktop\n"
           "Exec=" +
           desktopEntryValue(desktopExecArgument(path)) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

LoginItems::Status AutostartLoginItems::status() const {
    const auto entry = readDesktopEntryFile(file_);
    if (!entry) return Status::notRegistered;
    if (entry->value("Hidden") == "true") return Status::notRegistered;
    // Only an explicit "false" disables the entry; without the key it counts as enabled.
    if (entry->value("X-GNOME-Autostart-enabled") == "false") return Status::notRegistered;
    return Status::enabled;
}

void AutostartLoginItems::registerApplication() {
    // Built first, so that an unusable path throws before any folder or file is touched.
    const std::string text = entryText(executable_);
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec) throw LoginItemError("Cannot create " + file_.parent_path().string() + ": " + ec.message());
    try {
        writeFileAtomically(file_, text, 0644);
    } catch (const std::system_error& error) {
        throw LoginItemError(error.code().message());
    }
}

void AutostartLoginItems::unregisterApplication() {
    std::error_code ec;
    // Removing a file that is not there sets no error, so unregistering twice is fine.
    std::filesystem::remove(file_, ec);
    if (ec) throw LoginItemError("Cannot remove " + file_.string() + ": " + ec.message());
}

}  // namespace wharfside::platform
