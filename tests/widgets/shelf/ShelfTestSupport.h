#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../../support/Spin.h"
#include "dock/views/DockAlerts.h"
#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/sim/ManualClock.h"
#include "services/ShelfCloudSyncLog.h"
#include "widgets/shelf/ShelfCloudSyncing.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfStorageService.h"

namespace wharfside::testing {

namespace fs = std::filesystem;

// A private support folder for the shelves, a folder of files to drop, and a sync log in a state
// folder of its own, on a clock the test moves.
struct ShelfFolders {
    QTemporaryDir temporary;
    fs::path root{temporary.path().toStdString()};
    fs::path support = root / "support";
    fs::path drops = root / "drops";
    fs::path state = root / "state";
    platform::sim::ManualClock clock{*Date::parseIso8601("2025-03-01T10:15:30Z")};
    ShelfCloudSyncLog log{state, &clock};
    ShelfFiles files{support, &log, &clock};

    ShelfFolders() {
        fs::create_directories(support);
        fs::create_directories(drops);
    }
    ~ShelfFolders() {
        ShelfCloudSyncLog::waitForWrites();
        // Removed by bytes: the toolkit's removal cannot name entries whose names are no UTF-8.
        std::error_code ignored;
        fs::remove_all(root / "support", ignored);
        fs::remove_all(drops, ignored);
    }

    fs::path write(const fs::path& relative, const std::string& contents = "contents") const {
        const auto path = relative.is_absolute() ? relative : drops / relative;
        fs::create_directories(path.parent_path());
        platform::writeFileAtomically(path, contents, 0644);
        return path;
    }
    static std::string read(const fs::path& path) {
        return platform::readWholeFile(path).value_or("<missing>");
    }

    ShelfStorageService storage(ShelfKind kind = ShelfKind::personal) const {
        return ShelfStorageService(ShelfScope{kind}, files);
    }
    // The sync log's entries without their time stamps, in order.
    std::vector<std::string> entries() const {
        ShelfCloudSyncLog::waitForWrites();
        std::vector<std::string> lines;
        for (const auto& line : log.pruneAndRead(Date{-1e12}))
            lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }
    bool logged(const std::string& entry) const {
        const auto all = entries();
        return std::find(all.begin(), all.end(), entry) != all.end();
    }
    std::size_t count(const std::string& event) const {
        std::size_t n = 0;
        for (const auto& entry : entries()) n += entry.rfind(event + " ", 0) == 0;
        return n;
    }
};

// An entry of the shared personal shelf whose file is written into the scope's files folder.
inline ShelfItem storedItem(const ShelfFolders& folders, const std::string& name,
                            ShelfKind kind = ShelfKind::personal) {
    ShelfItem item;
    item.id = Uuid::generate();
    item.originalPath = (folders.drops / name).string();
    item.originalName = name;
    item.storedFileName = ShelfStorageService::storedNameFor(name);
    item.dateAdded = folders.clock.now();
    item.shelfKind = kind;
    item.shelfWidgetID = sharedWidgetID(kind);
    folders.write(*folders.storage(kind).fileURL(item), name);
    return item;
}

// A stored entry's text with one key's value replaced by the given JSON text.
inline std::string entryWith(const std::string& key, const std::string& value) {
    Json entry = {{"id", Uuid::generate().toString()},
                  {"originalPath", "/a"},
                  {"originalName", "a"},
                  {"storedFileName", "X_a"},
                  {"dateAdded", "2025-03-01T10:15:30Z"},
                  {"fileType", "file"}};
    entry[key] = parseJson(value);
    return writeJson(entry);
}

// The data sources' synchronisation as the tests see it: keeps the scopes it was told to enable,
// notes every call ("configure cloud true", "syncNow cloud", "enqueueUpload <id> cloud",
// "deleteRemoteFile <id>") and deletes nothing, which it answers on the scheduler's next turn,
// unless told to hold its answers.
class RecordingShelfCloudSync final : public ShelfCloudSyncing {
  public:
    explicit RecordingShelfCloudSync(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

    void configure(ShelfScope scope, bool enabled) override {
        calls_.push_back("configure " + std::string(toRaw(scope.kind)) + (enabled ? " true" : " false"));
        if (enabled)
            enabled_.insert(scope);
        else
            enabled_.erase(scope);
    }
    void syncNow(ShelfScope scope) override { calls_.push_back("syncNow " + std::string(toRaw(scope.kind))); }
    void enqueueUpload(const ShelfItem& item, ShelfScope scope) override {
        calls_.push_back("enqueueUpload " + item.id.toString() + " " + std::string(toRaw(scope.kind)));
    }
    void deleteRemoteFile(const std::string& cloudFileID, std::function<void(bool deleted)> done) override {
        calls_.push_back("deleteRemoteFile " + cloudFileID);
        if (holdDeletions) return held_.push_back(std::move(done));
        scheduler_.after(0, [done = std::move(done), answer = deletionAnswer] { done(answer); });
    }
    bool isEnabled(ShelfScope scope) const override { return enabled_.count(scope) > 0; }

    const std::vector<std::string>& calls() const { return calls_; }
    // What deletions answer, and whether they wait for `answerHeldDeletions`.
    bool deletionAnswer = false;
    bool holdDeletions = false;
    void answerHeldDeletions(bool deleted) {
        auto held = std::move(held_);
        held_.clear();
        for (auto& done : held) done(deleted);
    }

  private:
    platform::Scheduler& scheduler_;
    std::set<ShelfScope> enabled_;
    std::vector<std::string> calls_;
    std::vector<std::function<void(bool)>> held_;
};

// Answers alerts from a script (button indexes; -1 when none is left) and keeps what it was shown.
struct ScriptedShelfAlerts final : DockAlertPresenter {
    std::deque<int> answers;
    std::vector<DockAlert> shown;
    int runModal(const DockAlert& alert) override {
        shown.push_back(alert);
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> chooseLocation(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> chooseItems(const std::string&) override { return {}; }
};

// Copies out of the panel as "Copy Here" does and waits for its answer; how many arrived, -1 when
// none came.
inline int copiedOut(ShelfPanelView& panel, const std::vector<ShelfItem>& items,
                     const std::filesystem::path& folder) {
    int copied = -1;
    panel.copyItemsTo(items, folder, [&](int count) { copied = count; });
    spinUntil([&] { return copied >= 0; }, 20000);
    return copied;
}

// Drops the files on the shelf, its disk answering at once (the tests' stand-in); how many were added.
inline int dropNow(ShelfDataSource& source, const std::vector<std::filesystem::path>& files,
                   ShelfAction action) {
    std::optional<int> added;
    source.dropFiles(files, action, [&](int count) { added = count; });
    EXPECT_TRUE(added.has_value()) << "answered at once";
    return added.value_or(-1);
}

}  // namespace wharfside::testing
