// The records of files on their way into a shelf's store, and what a start makes of those that the
// last run left half done.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/FileCallPath.h"
#include "platform/FileCopy.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/OwnFolder.h"
#include "platform/StoredNames.h"
#include "services/ShelfCloudSyncLog.h"
#include "widgets/shelf/ShelfStorageService.h"
#include "widgets/stacks/FileTransfers.h"

namespace wharfside {

// The keys are the on-disk format of records that a later start reads back, so `decode` and
// `encode` must change together, and a renamed key leaves records already written undecodable.
template <>
struct Coder<ShelfSourceState> {
    static ShelfSourceState decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        // Device and inode are unsigned but travel through JSON as signed 64-bit numbers. The
        // casts keep the bits both ways: 2^64 - 1 is written as -1 and comes back as 2^64 - 1, so
        // the comparison in `finishMove` still holds.
        return {static_cast<std::uint64_t>(r.required<std::int64_t>("device")),
                static_cast<std::uint64_t>(r.required<std::int64_t>("inode")),
                r.required<std::int64_t>("size"), r.required<std::int64_t>("modifiedSeconds"),
                r.required<std::int64_t>("modifiedNanoseconds")};
    }
    static Json encode(const ShelfSourceState& state) {
        return JsonObject()
            .set("device", static_cast<std::int64_t>(state.device))
            .set("inode", static_cast<std::int64_t>(state.inode))
            .set("size", state.size)
            .set("modifiedSeconds", state.modifiedSeconds)
            .set("modifiedNanoseconds", state.modifiedNanoseconds);
    }
};

// A record without "sourceState" still decodes. Its move can then not be matched to an original,
// and `finishMove` leaves the original where it is.
template <>
struct Coder<ShelfTransfer> {
    static ShelfTransfer decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        return {r.required<ShelfItem>("entry"), r.required<ShelfAction>("action"),
                requiredStoredName(r, "source"), r.optional<ShelfSourceState>("sourceState")};
    }
    static Json encode(const ShelfTransfer& transfer) {
        JsonObject object;
        object.set("entry", transfer.entry).set("action", transfer.action);
        // Written and read by a matching pair of helpers, here and in `decode`; one cannot be
        // swapped for a plain string field without the other.
        setStoredName(object, "source", transfer.source.string());
        return std::move(object).setIfPresent("sourceState", transfer.sourceState);
    }
};

namespace {

constexpr const char* kRecordSuffix = ".json";

// The name comes from the entry's id alone, so `forgetTransfer` finds the record without an index,
// and one entry has one record.
std::string recordName(const Uuid& id) {
    return id.toString() + kRecordSuffix;
}

// "0A1B...-..._report.pdf" is the display name "report.pdf" behind a stored name's id.
std::string displayNameOfStored(const std::string& stored) {
    const auto underscore = stored.find('_');
    // 36 is the length of a UUID's text, so only an underscore at index 36 behind a valid UUID
    // ends an id. "my_report.pdf" has its underscore at 2 and is returned whole, as is an id with
    // nothing after the underscore, which would otherwise give an empty display name.
    if (underscore == 36 && Uuid::parse(stored.substr(0, 36)) && underscore + 1 < stored.size())
        return stored.substr(underscore + 1);
    return stored;
}

}  // namespace

std::optional<ShelfSourceState> ShelfSourceState::of(const std::filesystem::path& path) {
    struct stat info {};
    // `lstat` describes a link itself, so the state of a moved link does not depend on what it
    // leads to.
    if (::lstat(platform::fileCallPath(path), &info) != 0) return std::nullopt;
    return ShelfSourceState{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                            static_cast<std::int64_t>(info.st_size),
                            static_cast<std::int64_t>(info.st_mtim.tv_sec),
                            static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

std::optional<std::string> ShelfStorageService::transferIntoStore(const ShelfTransfer& transfer) const {
    const std::string& stored = transfer.entry.storedFileName;
    // Checked before the record is written, so a refused name leaves nothing on disk to recover
    // from.
    if (!isPlainName(stored)) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    {
        // The record must be on disk before the first file is touched; a throw in this block ends
        // the transfer with the source and the store as they were.
        const platform::OwnFolder records = platform::OwnFolder::open(transfersDirectory(), true);
        platform::writeFileAtomically(records.path() / recordName(transfer.entry.id),
                                      writeJson(encodeJson(transfer)), 0600);
    }
    if (files_.step) files_.step(ShelfTransferStep::recorded);
    if (transfer.action == ShelfAction::copy) {
        // A throw from the copy or the move leaves the record behind. Unless it is forgotten
        // first, the next `recoverTransfers` finds no stored file for it and undoes the entry.
        copyFileIntoStore(transfer.source, stored);
        if (files_.step) files_.step(ShelfTransferStep::copied);
    } else {
        try {
            moveFileIntoStore(transfer.source, stored);
        } catch (const platform::SourceNotRemoved& error) {
            // The store has the whole file and only the original could not be removed, so this
            // counts as stored and the reason is the answer. Other exceptions go on to the caller.
            if (files_.step) files_.step(ShelfTransferStep::stored);
            return error.code().message();
        }
    }
    if (files_.step) files_.step(ShelfTransferStep::stored);
    return std::nullopt;
}

// Call it only once the list with the entry is saved. If the process ended between an early call
// and the save, the next start would find a stored file that nothing names and adopt it under a
// new id, with its original path lost.
void ShelfStorageService::forgetTransfer(const Uuid& id) const {
    try {
        platform::OwnFolder::open(transfersDirectory()).removeEntry(recordName(id));
    } catch (const std::exception&) {
        // Gone already, or never made: a record left is only looked at again.
    }
}

std::vector<ShelfTransfer> ShelfStorageService::pendingTransfers() const {
    std::vector<ShelfTransfer> pending;
    std::vector<std::string> names;
    try {
        names = platform::OwnFolder::open(transfersDirectory()).entryNames();
    } catch (const std::exception&) {
        // A folder that cannot be opened or listed, as before the first transfer, counts as having
        // nothing pending.
        return pending;
    }
    for (const std::string& name : names) {
        if (!name.ends_with(kRecordSuffix)) continue;
        const auto file = transfersDirectory() / name;
        try {
            const auto text = platform::readWholeFile(file, 1 << 20);
            // Thrown only to reach the handler below, so that a record that cannot be read and one
            // that cannot be decoded are logged and set aside alike, and the loop goes on to the
            // next.
            if (!text) throw std::system_error(std::make_error_code(std::errc::io_error));
            pending.push_back(decodeJsonText<ShelfTransfer>(*text));
        } catch (const std::exception& error) {
            log("local.recover.unreadable", "record=" + ShelfCloudSyncLog::nameDescriptor(name) +
                                                " error=" + ShelfCloudSyncLog::describe(error));
            platform::moveAside(file, ".unreadable");
        }
    }
    return pending;
}

// Works in two passes whose order matters: the records first put their entries on the list, then
// the files folder is compared with it. The other way round, a recorded file would be adopted
// under a new id before its own entry was restored. The caller saves `items` when `changed` is
// set, and only then forgets the settled records.
ShelfRecovery ShelfStorageService::recoverTransfers(std::vector<ShelfItem>& items) const {
    ShelfRecovery recovery;
    const auto inThisStore = [this](const ShelfItem& item) {
        return item.shelfKind == scope_.kind && item.shelfWidgetID == sharedWidgetID(scope_.kind);
    };
    for (ShelfTransfer& transfer : pendingTransfers()) {
        ShelfItem& entry = transfer.entry;
        const std::string id = entry.id.toString();
        // A record of another kind or folder id is treated like one whose file is missing, since
        // its file could not be in this store.
        const bool whole = inThisStore(entry) && fileExists(entry);
        if (!whole) {
            // Never stored, or only part of it under a private name: the source was not touched,
            // so undoing is all there is to do.
            const auto listed = std::find_if(items.begin(), items.end(),
                                             [&](const ShelfItem& item) { return item.id == entry.id; });
            if (listed != items.end()) {
                items.erase(listed);
                recovery.changed = true;
            }
            log("local.recover.undone",
                "itemID=" + id + " " + ShelfCloudSyncLog::nameDescriptor(entry.originalName));
            // This record can go before the list is saved: should the erased entry come back from
            // the old list, `loadMetadata` drops it because its file is gone.
            forgetTransfer(entry.id);
            continue;
        }
        // The stored name counts as well as the id. An entry with another id for the same file
        // would otherwise be joined by a second one, and removing either would take the file from
        // both.
        const bool listed = std::any_of(items.begin(), items.end(), [&](const ShelfItem& item) {
            return item.id == entry.id || (inThisStore(item) && item.storedFileName == entry.storedFileName);
        });
        if (!listed) {
            // Its upload, if the scope has one, follows as for any new entry.
            if (!entry.cloudFileID) entry.cloudSyncStatus = ShelfCloudSyncStatus::localOnly;
            items.push_back(entry);
            recovery.changed = true;
        }
        log("local.recover.kept", "itemID=" + id + " listed=" + (listed ? "true" : "false") + " " +
                                      ShelfCloudSyncLog::nameDescriptor(entry.originalName));
        // A move is not settled yet: its record has to last until `finishMove` has dealt with the
        // original. A copy has nothing left to do but be saved.
        if (transfer.action == ShelfAction::move)
            recovery.movesToFinish.push_back(transfer);
        else
            recovery.settled.push_back(entry.id);
    }

    std::vector<std::string> names;
    std::optional<platform::OwnFolder> folder;
    try {
        folder.emplace(filesFolder());
        names = folder->entryNames();
    } catch (const std::exception&) {
        // What the records gave still stands; only the search for cut-off copies and unnamed files
        // is left out.
        return recovery;
    }
    // Collected after the first pass, so it includes the entries just restored.
    std::set<std::string> named;
    for (const ShelfItem& item : items)
        if (inThisStore(item)) named.insert(item.storedFileName);
    // A folder lists its names in no fixed order; sorted, the adopted entries join the list in the
    // same order each time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // Tested before the adoption below, which would otherwise list half a file as an entry.
        if (name.starts_with(platform::kPartialCopyPrefix)) {
            // A copy cut off part way: its source is whole where it was.
            try {
                folder->removeEntry(name);
                log("local.recover.partial_removed", ShelfCloudSyncLog::nameDescriptor(name));
            } catch (const std::exception&) {
            }
            continue;
        }
        if (named.contains(name)) continue;
        // A file in the store that no entry names (what an earlier version could leave when it
        // ended between a move and a save): the user's file is kept, as an entry of its own.
        ShelfItem adopted;
        // A new id, not the one in the stored name. The true source is unknown, so the original
        // path becomes the stored file's own.
        adopted.id = Uuid::generate();
        adopted.storedFileName = name;
        adopted.originalName = displayNameOfStored(name);
        adopted.originalPath = (filesDirectory() / name).string();
        adopted.dateAdded = files_.now().now();
        adopted.fileType = typeOf(adopted.originalName, filesDirectory() / name);
        adopted.shelfKind = scope_.kind;
        adopted.shelfWidgetID = sharedWidgetID(scope_.kind);
        items.push_back(adopted);
        named.insert(name);
        recovery.changed = true;
        log("local.recover.adopted", "itemID=" + adopted.id.toString() + " " +
                                         ShelfCloudSyncLog::nameDescriptor(adopted.originalName));
    }
    return recovery;
}

bool ShelfStorageService::finishMove(const ShelfTransfer& transfer) const {
    const auto now = ShelfSourceState::of(transfer.source);
    if (!now) return true;  // gone already: the move had finished
    // Another file in its place, or the same one changed since: it is the user's, not the move's.
    if (!transfer.sourceState || *now != *transfer.sourceState) {
        log("local.recover.original_kept", "itemID=" + transfer.entry.id.toString());
        return false;
    }
    const int parent =
        ::open(platform::fileCallPath(transfer.source.parent_path()), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // `errno` is read at once, before another call can change it. From here on an empty `failure`
    // means that the original was removed.
    std::string failure = parent < 0 ? std::generic_category().message(errno) : std::string();
    if (parent >= 0) {
        try {
            // Relative to its folder, following no link below it.
            platform::removeTreeAt(parent, transfer.source.filename().string());
        } catch (const std::system_error& error) {
            failure = error.code().message();
        }
        ::close(parent);
    }
    if (!failure.empty()) {
        log("local.recover.original_kept", "itemID=" + transfer.entry.id.toString() + " error=" + failure);
        return false;
    }
    log("local.recover.move_finished", "itemID=" + transfer.entry.id.toString());
    return true;
}

}  // namespace wharfside
