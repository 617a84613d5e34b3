#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "backup/WharfsideBackupBundleService.h"
#include "backup/ZipArchive.h"
#include "model/CustomIconManager.h"
#include "model/DockPersistenceManager.h"
#include "platform/AtomicFile.h"
#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"

namespace wharfside::testing {

namespace fs = std::filesystem;
using Service = WharfsideBackupBundleService;
using Code = Service::BundleError::Code;

// The running application as the backups see it: its docks, and what it was asked to do.
struct FakeApplication final : BackupApplication {
    DockDataV5 live;
    int flushes = 0;
    std::vector<DockDataV5> applied;
    void flushPendingSave() override { ++flushes; }
    DockDataV5 makeDockConfigurations() override { return live; }
    // With a layout past the bounds open, the file holds more than the live docks.
    std::optional<DockDataV5> stored;
    DockDataV5 makeStoredConfiguration() override { return stored.value_or(live); }
    // The windows show the live docks under their stored names unless a test says otherwise.
    std::optional<std::vector<ShownDock>> windows;
    std::vector<ShownDock> shownDocks() override {
        if (windows) return *windows;
        std::vector<ShownDock> shown;
        for (const auto& dock : live.docks) shown.push_back({dock.id, dock.metadata.name});
        return shown;
    }
    void applyImportedConfiguration(DockDataV5 data) override { applied.push_back(std::move(data)); }
};

inline DockDataV5::DockItem makeItem(
    const std::string& name, const std::string& path,
    DockDataV5::DockItem::ItemType type = DockDataV5::DockItem::ItemType::file) {
    DockDataV5::DockItem item;
    item.id = Uuid::generate();
    item.name = name;
    item.path = path;
    item.type = type;
    item.metadata.addedAt = at("2024-05-01T10:00:00Z");
    return item;
}

inline DockDataV5::WidgetData makeWidget(const std::string& identifier, const std::string& configuration) {
    return {Uuid::generate(), identifier, bytesFromString(configuration)};
}

inline DockDataV5::DockConfiguration makeDock(const std::string& name, int items) {
    DockDataV5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {name, at("2024-05-01T10:00:00Z"), at("2024-05-02T10:00:00Z")};
    dock.appearance.color = {DockDataV5::DockAppearance::Color::Type::hex, "#000000FF"};
    dock.appearance.iconSize = 48;
    dock.behavior.mode = {"floating"};
    dock.behavior.collapse.mode = "none";
    dock.position.coordinates = {100, 100};
    for (int i = 0; i < items; ++i)
        dock.elements.push_back(
            {makeItem("Item " + std::to_string(i), "/usr/share/item" + std::to_string(i))});
    return dock;
}

// A configuration as it reads back from its stored form (reading fills in what writing left out).
inline DockDataV5 asStored(const DockDataV5& data) {
    return decodeDockDataV5(encodeDockDataV5(data));
}

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

// Runs a program to its end; its standard output and error together.
inline ToolRun runTool(const QString& program, const QStringList& arguments, const fs::path& folder = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.empty()) process.setWorkingDirectory(QString::fromStdString(folder.string()));
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

// The names of an archive's entries, as unzip reports them, sorted.
inline std::vector<std::string> archiveEntries(const fs::path& archive) {
    const auto run = runTool("unzip", {"-Z1", QString::fromStdString(archive.string())});
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < run.output.size()) {
        const auto end = run.output.find('\n', start);
        names.push_back(run.output.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string entryText(const fs::path& archive, const std::string& entry) {
    return runTool("unzip", {"-p", QString::fromStdString(archive.string()), QString::fromStdString(entry)})
        .output;
}

// The widget types the tests' build is taken to have: every built-in one; "com.example..." types are
// of a later version.
inline bool readsBuiltInWidgetType(const std::string& type) {
    return type.rfind("com.wharfside.widget.", 0) == 0;
}

// A service on private folders: support folder, working folders, icon library and stored docks.
class BackupFixture : public ::testing::Test {
  protected:
    BackupFixture()
        : root(dir.path().toStdString()),
          defaults(root / "defaults.json"),
          clock(at("2025-03-07T10:11:12Z")) {
        fs::create_directories(work());
        DockPersistenceManager::Options options;
        options.supportDirectory = support();
        persistence.emplace(options, defaults, clock);
        icons.emplace(support() / "icons", clock);
        service = std::make_unique<Service>(collaborators());
    }

    Service::Collaborators collaborators() {
        Service::Collaborators c;
        c.application = [this]() -> BackupApplication* { return running ? &application : nullptr; };
        c.persistence = [this]() -> DockPersistenceManager& { return *persistence; };
        c.icons = [this]() -> CustomIconManager& { return *icons; };
        c.fileIcon = [this](const std::string& path) {
            fileIconRequests.push_back(path);
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            return image;
        };
        c.supportDirectory = support();
        c.temporaryDirectory = work();
        c.clock = &clock;
        c.readsWidgetType = readsBuiltInWidgetType;
        return c;
    }

    // A backup bundle of the docks, with these files in its "icons" folder, packed under out().
    fs::path writeBundle(const std::string& name, const DockDataV5& data,
                         const std::vector<std::pair<std::string, std::string>>& iconFiles = {},
                         std::int64_t iconCount = 0) {
        const fs::path staging = root / ("bundle-" + name);
        const Service::Manifest manifest{Service::kFormat,
                                         1,
                                         Service::kBackupProfile,
                                         clock.now(),
                                         5,
                                         static_cast<std::int64_t>(data.docks.size()),
                                         0,
                                         iconCount};
        write(staging / "manifest.json", writeJson(Coder<Service::Manifest>::encode(manifest)));
        write(staging / "dockState.json", encodeDockDataV5(data));
        for (const auto& [file, text] : iconFiles) write(staging / "icons" / file, text);
        const fs::path bundle = out() / (name + ".wharfsidebackup");
        packFolder(staging, bundle);
        fs::remove_all(staging);
        return bundle;
    }

    fs::path support() const { return root / "support"; }
    fs::path work() const { return root / "work"; }
    fs::path out() const {
        fs::create_directories(root / "out");
        return root / "out";
    }
    // What is left in the working folders' parent.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work())) names.push_back(entry.path().filename());
        return names;
    }
    void write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        platform::writeFileAtomically(file, text);
    }

    QTemporaryDir dir;
    fs::path root;
    platform::UserDefaults defaults;
    platform::sim::ManualClock clock;
    std::optional<DockPersistenceManager> persistence;
    std::optional<CustomIconManager> icons;
    FakeApplication application;
    bool running = true;
    std::vector<std::string> fileIconRequests;
    std::unique_ptr<Service> service;
};

// Runs the call and gives the bundle error's code it threw; fails the test for anything else.
template <class F>
std::optional<Code> bundleErrorOf(F&& call) {
    try {
        call();
    } catch (const Service::BundleError& error) {
        return error.code();
    }
    return std::nullopt;
}

}  // namespace wharfside::testing
