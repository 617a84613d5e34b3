#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeAppDelegate.h"
#include "dock/context/DockContext.h"
#include "dock/items/AppWindowToggleService.h"
#include "dock/items/DockItemDropService.h"
#include "dock/items/NetworkVolumeService.h"
#include "dock/views/DockAlerts.h"
#include "dock/views/FolderBrowserPresenting.h"
#include "model/AppSettings.h"
#include "model/DockState.h"
#include "model/FolderOpeningRouter.h"
#include "model/NotificationSettings.h"
#include "platform/FileIcons.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimPathQuestions.h"

namespace wharfside::testing {

namespace fs = std::filesystem;

// A private folder for one test.
class Folder {
  public:
    // The folder and its contents are removed with this object, so paths taken from it are good
    // only during its lifetime. A failed creation marks the test as failed but does not stop it.
    Folder() { EXPECT_TRUE(dir_.isValid()); }
    fs::path path() const { return fs::path(dir_.path().toStdString()); }
    fs::path operator/(const std::string& name) const { return path() / name; }

  private:
    QTemporaryDir dir_;
};

// The stream is a temporary that closes at the end of its statement, so the text can be read back
// as soon as this returns.
inline void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeApplicationEntry(const fs::path& file, const std::string& name) {
    write(file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=utilities-terminal\n");
}

// Answers alerts from a script (button indexes, -1 for none left) and records every alert.
class ScriptedAlerts final : public DockAlertPresenter {
  public:
    std::deque<int> answers;
    std::vector<DockAlert> shown;
    // Those of them shown without holding the program.
    std::vector<DockAlert> presented;
    std::optional<std::string> location;
    std::vector<std::string> chosenItems;
    std::vector<std::pair<std::string, std::string>> locationRequests;
    std::vector<std::string> itemRequests;

    // The alert is recorded before an answer is looked for, so an unanswered one is in shown too.
    // With answers {1, 0}, three calls return 1, 0 and -1.
    int runModal(const DockAlert& alert) override {
        shown.push_back(alert);
        if (answers.empty()) return -1;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Going through runModal puts the alert in both lists and uses up one scripted answer. The
    // callback runs before this returns, so no event loop turn is needed.
    void present(const DockAlert& alert, std::function<void(int)> answered) override {
        presented.push_back(alert);
        answered(runModal(alert));
    }
    // The scripted location is not used up: repeated calls give the same one, and an unset value
    // stands for no choice.
    std::optional<std::string> chooseLocation(const std::string& title, const std::string& prompt) override {
        locationRequests.emplace_back(title, prompt);
        return location;
    }
    std::vector<std::string> chooseItems(const std::string& title) override {
        itemRequests.push_back(title);
        return chosenItems;
    }
};

// A plain picture per path, counted.
class FakeFileIcons final : public platform::FileIcons {
  public:
    explicit FakeFileIcons(platform::Scheduler& scheduler,
                           platform::NotificationCenter* notifications = nullptr)
        : FileIcons(scheduler, notifications) {}
    int loads = 0;
    // Paths the desktop has no picture for (yet).
    std::set<std::string> missing;

  protected:
    // Counts the attempt before checking missing, so a load that yields a null image counts too.
    // Taking a path out of missing lets a later load succeed.
    QImage loadIcon(const std::string& path) override {
        ++loads;
        if (missing.contains(path)) return {};
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        return image;
    }
};

class RecordingFolderBrowser final : public FolderBrowserPresenting {
  public:
    std::vector<std::pair<DockItem, Uuid>> shown;
    void show(const DockItem& folder, const Uuid& dockId, const FolderBrowserAnchor&) override {
        shown.emplace_back(folder, dockId);
    }
};

// Every service of the dock's views, on stand-ins: simulated applications, hand-moved time,
// scripted alerts and recorders for the folder browser and opener, as the services of its own dock
// context or of the one it is given.
struct ServicesFixture {
    // The reference is bound before ownContext_ is constructed. That works because ownContext_ is
    // the first data member, so the target constructor builds it before anything uses the context.
    ServicesFixture() : ServicesFixture(ownContext_) {}
    // Into the given context when there is one.
    explicit ServicesFixture(DockContext* into) : ServicesFixture(into ? *into : ownContext_) {}
    // Members are built in declaration order, whatever this list says: defaults needs
    // settingsFolder, icons needs scheduler, and itemDrops needs alerts and paths. A context
    // passed in is left pointing at these members, so its services are usable only while the
    // fixture lives.
    explicit ServicesFixture(DockContext& into)
        : context(into),
          services(into.services),
          defaults(settingsFolder / "defaults.json"),
          notificationSettings(defaults, platform::NotificationCenter::shared()),
          icons(scheduler),
          windowToggle(applications),
          networkVolumes(&applications, scheduler, volumeOptions()),
          itemDrops(&applications, alerts, scheduler, paths),
          router([](const FolderOpenerPreference&) { return std::optional<fs::path>(); },
                 [this](const fs::path& folder, FolderOpeningRouter::Completion done) {
                     // The folder is noted before the result is given, so a failed opening is
                     // recorded as well.
                     openedInFileManager.push_back(folder.string());
                     done(fileManagerFailure);
                 },
                 [](const fs::path&, const fs::path&, FolderOpeningRouter::Completion done) {
                     done("the application failed");
                 }) {
        services.applications = &applications;
        services.icons = &icons;
        services.scheduler = &scheduler;
        services.paths = &paths;
        services.alerts = &alerts;
        services.windowToggle = &windowToggle;
        services.folderBrowser = &browser;
        services.folderRouter = &router;
        services.networkVolumes = &networkVolumes;
        services.itemDrops = &itemDrops;
        // The one service here that is not a member of the fixture; changes made to it are not
        // undone when the fixture goes.
        services.appSettings = &AppSettings::shared();
        services.notificationSettings = &notificationSettings;
    }

    NetworkVolumeService::Options volumeOptions() {
        NetworkVolumeService::Options options;
        // Joining with an empty name adds a trailing separator, so /tmp/a becomes /tmp/a/.
        options.volumeRoots = {(volumes.path() / "").string()};
        // Reads the member at call time, so a test can change mountTable after construction.
        options.readMountTable = [this] { return mountTable; };
        return options;
    }

    // Runs the work due now, as the next turns of the main loop would.
    void settle() { scheduler.runPending(); }

  private:
    DockContext ownContext_;

  public:
    DockContext& context;
    DockServices& services;
    Folder settingsFolder;
    Folder volumes;
    std::string mountTable;
    platform::UserDefaults defaults;
    NotificationSettings notificationSettings;
    platform::sim::ManualScheduler scheduler;
    platform::SimApplications applications;
    FakeFileIcons icons;
    ScriptedAlerts alerts;
    AppWindowToggleService windowToggle;
    RecordingFolderBrowser browser;
    NetworkVolumeService networkVolumes;
    // Paths answer at once unless a test holds them, as a hung disk would.
    platform::SimPathQuestions paths;
    DockItemDropService itemDrops;
    std::vector<std::string> openedInFileManager;
    // What the file manager answers: nothing when the folder opens.
    FolderOpeningRouter::Failure fileManagerFailure;
    FolderOpeningRouter router;
};

// A dock window as its state sees it: a frame on one screen.
class FakeDockStateWindow final : public DockStateWindow {
  public:
    Rect windowFrame{0, 0, 400, 80};
    Rect screenFrame{0, 0, 1920, 1080};
    void configureOverlapController() override {}
    bool isOverlapSuppressed() const override { return false; }
    std::optional<platform::ScreenInfo> screen() const override {
        platform::ScreenInfo info;
        info.frame = screenFrame;
        return info;
    }
    Rect frame() const override { return windowFrame; }
};

inline std::unique_ptr<DockState> makeViewDockState() {
    return std::make_unique<DockState>(Uuid::generate(), DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1},
                                       "Test Dock");
}

// Only forms the path, without creating a file: "Editor" gives
// /usr/share/applications/Editor.desktop.
inline DockItem application(const std::string& name, std::optional<std::string> bundle = std::nullopt) {
    return DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application,
                    std::move(bundle));
}

// Lets queued Qt work run (signals across turns, deleteLater).
inline void pumpEvents() {
    // Deferred deletions are sent explicitly because processEvents alone does not deliver them
    // outside a running event loop. Repeating the pair lets a deleteLater issued while events are
    // processed take effect in the next round; one issued in the third round stays queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

}  // namespace wharfside::testing
