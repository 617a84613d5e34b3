#include "WharfsideDesktopEntry.h"

#include <QStandardPaths>

#include <algorithm>
#include <system_error>

#include "DockIntents.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntries.h"
#include "platform/HelperPrograms.h"
#include "platform/Log.h"

namespace wharfside {

std::string WharfsideDesktopEntry::text(const std::filesystem::path& executable) {
    const std::string program = platform::desktopExecArgument(executable.string());
    std::string actions;
    for (const auto& shortcut : wharfsideShortcuts()) actions += shortcut.verb + ";";
    // Parley peers connect only to a provider of their connection version, and read its contract.
    std::string text =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Wharfside\n"
        "Comment=Extra docks for the desktop\n"
        "Icon=" +
        std::string(kBundleIdentifier) +
        "\n"
        "Exec=" +
        platform::desktopEntryValue(program + " %u") +
        "\n"
        "Terminal=false\n"
        "Categories=Utility;\n"
        "MimeType=x-scheme-handler/wharfside;x-scheme-handler/parley-spike-provider;\n"
        "X-Parley-ConnectionVersion=1\n"
        "X-Parley-Contract=Contract.parley.json\n"
        "Actions=" +
        actions + "\n";
    for (const auto& shortcut : wharfsideShortcuts())
        text += "\n[Desktop Action " + shortcut.verb + "]\nName=" + shortcut.shortTitle +
                "\nExec=" + platform::desktopEntryValue(program + " --" + shortcut.verb + " --dialog") + "\n";
    return text;
}

namespace {

// Whether the file holds exactly the text.
bool holds(const std::filesystem::path& file, const std::string& text) {
    // No more is read than the text holds: a larger file, or one of another kind, is not it.
    return platform::readWholeFile(file, static_cast<std::int64_t>(text.size())) == text;
}

// Writes the file atomically with its folder; false, logged, when that fails.
bool writeFile(const std::filesystem::path& file, const std::string& text, const platform::Log& log,
               const char* what) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    try {
        if (ec) throw std::system_error(ec);
        platform::writeFileAtomically(file, text, 0644);
    } catch (const std::exception& error) {
        log.error(std::string("Cannot write the ") + what + " " + file.string() + ": " + error.what());
        return false;
    }
    return true;
}

// Whether the folder registers an application entry of the program.
bool registersProgram(const std::filesystem::path& folder) {
    const auto entry = platform::readDesktopEntryFile(folder / WharfsideDesktopEntry::kFileName);
    return entry && entry->value("Type") == "Application" && entry->value("Hidden") != "true";
}

// The folder's cache of handlers tells the desktop where "wharfside" links open. The tool reads
// every entry of the folder, which may hold a pipe or sit on a hung disk: it gets a deadline, and
// what it says of other programs' entries goes to the log.
constexpr int kRefreshDeadlineMilliseconds = 30'000;

void refreshHandlers(const std::filesystem::path& folder) {
    const QString tool = QStandardPaths::findExecutable("update-desktop-database");
    if (!tool.isEmpty())
        platform::runHelperProgram(tool.toStdString(), {folder.string()}, "Intents",
                                   kRefreshDeadlineMilliseconds);
}

}  // namespace

void WharfsideDesktopEntry::install(const std::filesystem::path& applicationsFolder,
                                    const std::vector<std::filesystem::path>& laterFolders,
                                    const std::filesystem::path& executable) {
    static const platform::Log log("Intents");
    if (executable.empty() || !executable.is_absolute()) return;
    // A line break in the path would end the Exec line and start another.
    for (unsigned char c : executable.string())
        if (c < 0x20 || c == 0x7f) {
            log.error("The program path holds a control character; no desktop entry is written");
            return;
        }
    const std::filesystem::path file = applicationsFolder / kFileName;
    // A signed entry is how peers prove the program: it stays as it is.
    if (const auto present = platform::readDesktopEntryFile(file);
        present && !present->value("X-Parley-Signature").empty())
        return;
    const std::string wanted = text(executable);
    const auto normal = applicationsFolder.lexically_normal();
    const bool installed = std::any_of(laterFolders.begin(), laterFolders.end(), [&](const auto& folder) {
        return folder.lexically_normal() != normal && registersProgram(folder);
    });
    if (installed) {
        // One written here by an earlier start would stand in front of it.
        std::error_code ec;
        if (holds(file, wanted) && std::filesystem::remove(file, ec)) refreshHandlers(applicationsFolder);
        return;
    }
    if (holds(file, wanted) || !writeFile(file, wanted, log, "desktop entry")) return;
    refreshHandlers(applicationsFolder);
}

void WharfsideDesktopEntry::installContract(const std::filesystem::path& dataFolder,
                                            const std::string& contract) {
    static const platform::Log log("Parley");
    const std::filesystem::path file = dataFolder / kBundleIdentifier / kContractFileName;
    if (!holds(file, contract)) writeFile(file, contract, log, "Parley contract");
}

}  // namespace wharfside
