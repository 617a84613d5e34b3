/*
 * Counts and empties the trash by working on its folders directly, and turns to the desktop's
 * trash program when permission is refused. findTrashDirectories yields the folders together with
 * those that did not answer, and itemCount and emptyTrash list each folder through entriesWithin,
 * which gives up after a deadline. A failure at one folder or item does not stop the rest; it is
 * noted and weighed at the end. Moving an item to the trash is left to DesktopTrash.
 */
#include "widgets/trash/NativeTrashManager.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "platform/CommandRunner.h"
#include "platform/DiskQuestions.h"
#include "platform/Paths.h"
#include "platform/linux/ProcessCommandRunner.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

// Text of nothing but whitespace gives an empty string. Otherwise the length counts both ends:
// with two spaces, "a b" and a line break, the first character kept is at 2 and the last at 4,
// which makes 4 - 2 + 1 = 3.
std::string trimmedProgramOutput(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

NativeTrashError NativeTrashError::partialEmptyFailure(const std::string& underlying) {
    return {Kind::partialEmptyFailure,
            "Some items could not be removed from the trash. (" + underlying + ")"};
}

NativeTrashError NativeTrashError::permissionDenied(const std::string& underlying) {
    return {Kind::permissionDenied,
            "The system denied permission to remove some trash items, and asking the desktop's trash "
            "service to empty the trash also failed. Check that you may change the trash folders on "
            "every volume, and that the trash service (gio) is installed. (" +
                underlying + ")"};
}

NativeTrashError NativeTrashError::emptyVerificationUnavailable() {
    return {Kind::emptyVerificationUnavailable,
            "The trash service accepted the empty-trash request, but Wharfside could not verify whether any "
            "items remain. Inspect Trash before retrying."};
}

NativeTrashManager::NativeTrashManager() : NativeTrashManager(Options{}) {}

namespace {

platform::DesktopTrash::Options desktopTrashOptions(const NativeTrashManager::Options& options) {
    platform::DesktopTrash::Options trash;
    trash.homeTrash = options.homeTrash.value_or(NativeTrashManager::defaultHomeTrash());
    // Without a user id in the options, the one DesktopTrash::Options starts with stays in force.
    if (options.userID) trash.userID = *options.userID;
    trash.volumes = options.volumes;
    return trash;
}

}  // namespace

// desktopTrash_ is built from options_, not from the parameter, which has been moved from by then.
// Members are initialised in the order of their declaration, so options_ has to stay declared
// first.
NativeTrashManager::NativeTrashManager(Options options)
    : options_(std::move(options)), desktopTrash_(desktopTrashOptions(options_)) {
    if (!options_.commands) options_.commands = std::make_shared<platform::ProcessCommandRunner>();
}

fs::path NativeTrashManager::defaultHomeTrash() {
    return platform::Paths::dataHome() / "Trash";
}

void NativeTrashManager::moveToTrash(const fs::path& item) {
    desktopTrash_.moveToTrash(item);
}

std::vector<fs::path> NativeTrashManager::trashDirectories() {
    return findTrashDirectories().folders;
}

platform::DesktopTrash::Folders NativeTrashManager::findTrashDirectories() {
    // Overrides replace the search altogether, and no folder counts as unanswered.
    if (options_.trashDirectoryOverrides) return {*options_.trashDirectoryOverrides, {}};
    return desktopTrash_.findTrashFolders();
}

std::vector<fs::path> NativeTrashManager::entriesOf(const fs::path& folder) {
    // Trashed files keep their names, hidden ones too: every entry is an item.
    std::vector<fs::path> entries;
    // The iterator throws when the folder cannot be opened or read; entriesWithin hands that on to
    // its caller.
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

void NativeTrashManager::removeEntry(const fs::path& entry) {
    // The item goes before its record: Trash/files/a.txt first, then Trash/info/a.txt.trashinfo.
    // If removing the item throws, the record stays with what is left of it. A record that is
    // missing or cannot be removed is ignored through the error code.
    fs::remove_all(entry);
    std::error_code ec;
    fs::remove(entry.parent_path().parent_path() / "info" / (entry.filename().string() + ".trashinfo"), ec);
}

// An empty optional means that no answer came in time, which callers must keep apart from an empty
// list, the answer of an empty folder. A listing that failed is thrown here again.
std::optional<std::vector<fs::path>> NativeTrashManager::entriesWithin(const fs::path& folder) {
    struct Listed {
        std::vector<fs::path> entries;
        // The failure travels inside the answer, so a folder that refuses is told apart from one
        // that stays silent.
        std::exception_ptr error;
    };
    // A folder found a moment ago may lie on a disk that stopped answering since.
    const auto listed = platform::askWithin<Listed>("trash-listing:" + folder.string(), folder.string(),
                                                    platform::DesktopTrash::kVolumeDeadline, [this, folder] {
                                                        try {
                                                            return Listed{entriesOf(folder), nullptr};
                                                        } catch (...) {
                                                            return Listed{{}, std::current_exception()};
                                                        }
                                                    });
    if (!listed) return std::nullopt;
    if (listed->error) std::rethrow_exception(listed->error);
    return listed->entries;
}

std::vector<fs::path> NativeTrashManager::notAnswering() const {
    // The list is copied while the lock is held, so the caller's copy is not touched by a later
    // count.
    std::lock_guard lock(countMutex_);
    return notAnswering_;
}

int NativeTrashManager::itemCount() {
    auto [folders, unanswered] = findTrashDirectories();
    int total = 0;
    bool refused = false;
    for (const auto& folder : folders) {
        try {
            if (const auto entries = entriesWithin(folder))
                total += static_cast<int>(entries->size());
            else
                unanswered.push_back(folder);
        } catch (...) {
            // A refusal leads to the trash program below; another error just leaves the folder out
            // of the total.
            refused = refused || isPermissionError(std::current_exception());
        }
    }
    {
        // Taken after the listing is done, so a reader of notAnswering does not wait for a slow
        // disk.
        std::lock_guard lock(countMutex_);
        notAnswering_ = std::move(unanswered);
    }
    if (!refused) return total;
    // The program may see what the folders refused, but it also lists items counted above, so the
    // two numbers are compared and not added: 3 counted and 5 listed give 5.
    const auto listed = finderTrashItemCount();
    return listed ? std::max(total, *listed) : total;
}

int NativeTrashManager::emptyTrash() {
    auto [folders, unanswered] = findTrashDirectories();
    // With no folder but an unanswered one the work goes on, so that the silence is reported and
    // not taken for an empty trash.
    if (folders.empty() && unanswered.empty()) return 0;
    int removed = 0;
    std::exception_ptr firstPermissionError, firstOtherError;
    const auto file = [&](std::exception_ptr error) {
        // The first error of each kind is kept, because the two kinds lead to different ends
        // below.
        auto& slot = isPermissionError(error) ? firstPermissionError : firstOtherError;
        if (!slot) slot = error;
    };
    for (const auto& folder : folders) {
        std::vector<fs::path> entries;
        try {
            auto listed = entriesWithin(folder);
            if (!listed) {
                unanswered.push_back(folder);
                continue;
            }
            entries = std::move(*listed);
        } catch (...) {
            file(std::current_exception());
            continue;
        }
        for (const auto& entry : entries) {
            try {
                removeEntry(entry);
                // Reached only when the removal did not throw. A trashed folder counts as one
                // item, whatever it held.
                ++removed;
            } catch (...) {
                file(std::current_exception());
            }
        }
    }
    const auto description = [](const std::exception_ptr& error) -> std::string {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "Unknown error";
        }
    };
    // Without a refusal the trash service is not asked: it is there for what this process may not
    // remove. Another error comes before a silent volume in what is reported.
    if (!firstPermissionError) {
        // The trash of a volume that did not answer is left as it was: said, never waited for.
        if (!firstOtherError && !unanswered.empty())
            throw NativeTrashError::partialEmptyFailure(platform::diskDoesNotAnswer(unanswered.front()));
        if (!firstOtherError) return removed;
        throw NativeTrashError::partialEmptyFailure(description(firstOtherError));
    }
    const FinderEmptyOutcome outcome =
        options_.finderEmptyHandler ? options_.finderEmptyHandler() : emptyTrashViaFinder();
    switch (outcome.kind) {
        case FinderEmptyOutcome::Kind::emptied:
            return std::max(removed, outcome.count);
        case FinderEmptyOutcome::Kind::verificationUnavailable:
            throw NativeTrashError::emptyVerificationUnavailable();
        case FinderEmptyOutcome::Kind::itemsRemain:
        case FinderEmptyOutcome::Kind::disabled:
        case FinderEmptyOutcome::Kind::failed:
            break;
    }
    // The reason given is the first refusal met while removing, not what became of the trash
    // program.
    throw NativeTrashError::permissionDenied(description(firstPermissionError));
}

std::optional<std::string> NativeTrashManager::runTrashProgram(const std::vector<std::string>& arguments) {
    const auto result = options_.commands->capture(options_.trashProgram, arguments, options_.programTimeout);
    // A program that did not succeed gives no value, while one that succeeded without output gives
    // an empty string. finderTrashItemCount relies on this to tell an unknown count from 0.
    if (!result.succeeded()) return std::nullopt;
    return trimmedProgramOutput(result.output);
}

std::optional<int> NativeTrashManager::finderTrashItemCount() {
    // One address per line: names are percent-encoded there, so none spans two lines.
    const auto text = runTrashProgram({"list", "-u", "trash://"});
    if (!text) return std::nullopt;
    int lines = 0;
    std::istringstream stream(*text);
    for (std::string line; std::getline(stream, line);)
        if (!trimmedProgramOutput(line).empty()) ++lines;
    return lines;
}

// Counts before and after, because the program's success alone does not show that the trash is
// empty. With 4 items before, 0 after gives emptied with 4, and 1 after gives itemsRemain with 1.
// If the second count fails, the result is verificationUnavailable. A failed first count is taken
// as 0 and affects just the number reported.
FinderEmptyOutcome NativeTrashManager::emptyTrashViaFinder() {
    using Kind = FinderEmptyOutcome::Kind;
    const int before = finderTrashItemCount().value_or(0);
    if (!runTrashProgram({"trash", "--empty"})) return {Kind::failed, 0};
    const auto after = finderTrashItemCount();
    if (!after) return {Kind::verificationUnavailable, 0};
    if (*after > 0) return {Kind::itemsRemain, *after};
    return {Kind::emptied, before};
}

// Follows a chain of nested exceptions through at most five levels. Each level is thrown twice,
// once to look at its error code and once to reach the exception nested in it; a level with
// nothing nested ends the search.
bool NativeTrashManager::isPermissionError(std::exception_ptr error) {
    for (int looked = 0; error && looked < 5; ++looked) {
        try {
            std::rethrow_exception(error);
        } catch (const std::system_error& e) {
            // Filesystem errors are system errors too, so those thrown by the listing and the
            // removal are recognised here.
            if (e.code() == std::errc::permission_denied || e.code() == std::errc::operation_not_permitted)
                return true;
        } catch (...) {
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::nested_exception& nested) {
            // This may be null when nothing was being handled as the exception was made; the
            // loop's condition then ends the search.
            error = nested.nested_ptr();
            continue;
        } catch (...) {
        }
        return false;
    }
    return false;
}

}  // namespace wharfside
