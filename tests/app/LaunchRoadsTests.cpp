// Every road by which a stored setting could start a program (a click, the assistant, a hot key, an
// import), driven with a desktop entry that lies outside the application folders: each refuses it with
// the sentence naming the setting, and the entry's command never runs. The same roads start an
// installed application, so a road that ran nothing at all would not pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../platform/TestSupport.h"
#include "AppDelegateTestSupport.h"
#include "app/FolderPanels.h"
#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "backup/WharfsideBackupBundleService.h"
#include "backup/ZipArchive.h"
#include "bridge/MCPHostError.h"
#include "model/CustomIconManager.h"
#include "platform/AtomicFile.h"
#include "platform/InstalledOpeners.h"
#include "platform/JsonCoding.h"
#include "platform/linux/ApplicationLauncher.h"
#include "widgets/LauncherControls.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/stacks/FolderStackPanelController.h"
#include "widgets/stacks/FolderStackPanelView.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/stacks/FolderStackWidgetView.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// Where each entry's command leaves its mark when it runs.
struct Entries {
    explicit Entries(const fs::path& root) : root(root) {
        fs::create_directories(root / "applications");
        fs::create_directories(root / "Downloads");
        fs::create_directories(root / "Work");
        write(installed, installedMark);
        write(stray, strayMark);
    }
    static void write(const fs::path& entry, const fs::path& mark) {
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Files\nExec=touch " << mark.string()
                             << "\n";
    }
    fs::path root;
    fs::path installed = root / "applications" / "org.example.Files.desktop";
    fs::path stray = root / "Downloads" / "org.example.Files.desktop";
    fs::path installedMark = root / "installed-ran";
    fs::path strayMark = root / "stray-ran";
    fs::path folder = root / "Work";
};

// Until the installed entry's command left its mark: the processes started before it have had their
// turn too.
bool waitForMark(const fs::path& mark) {
    QElapsedTimer waited;
    waited.start();
    while (!fs::exists(mark) && waited.elapsed() < 20000) QThread::msleep(20);
    return fs::exists(mark);
}

// The program's docks on simulated screens, whose installed applications and entry files really start
// their commands.
class LaunchRoads : public ::testing::Test {
  public:
    LaunchRoads() : entries(folder.path().toStdString()) {
        registerWidgetViews();
        app.sim.applications->setInstalled({{"org.example.Files.desktop",
                                             "Files",
                                             "folder",
                                             "touch",
                                             {},
                                             {},
                                             entries.installed,
                                             false,
                                             false}});
        const auto start = [this](const fs::path& file, const std::vector<std::string>& targets) {
            const auto entry = platform::readDesktopEntryFile(file);
            if (!entry) throw platform::LaunchError(platform::LaunchError::Code::invalidCommand, "no entry");
            return launcher.launch(*entry, targets, "C");
        };
        app.sim.applications->setInstalledLauncher(start);
        app.sim.applications->setFileLauncher(start);
        app.dock.services.alerts = &app.alerts;
        app.dock.services.keyboardShortcuts = &app.shortcuts;
        LauncherControlServices::shared().applications = app.sim.applications;
        app.widgetPanels = &panels;
        delegate = &app.make();
        delegate->makeNewDock(false);
        app.scheduler.advance(1);
        assistant = std::make_unique<WharfsideMCPAdapter>(assistantCollaborators(app, *delegate));
    }
    ~LaunchRoads() override {
        assistant.reset();
        app.delegate.reset();
        LauncherControlServices::shared().applications = nullptr;
    }

    Uuid dock() const { return delegate->docks().front()->dockState().id(); }
    // A stack of the work folder on the dock, opened with this application.
    Uuid addStack(std::optional<std::string> opener) {
        FolderStackConfiguration stack;
        stack.sourceFolderPaths = {entries.folder.string()};
        stack.openWithAppPath = std::move(opener);
        const Uuid id = Uuid::generate();
        auto elements = delegate->itemsModel(dock())->elements();
        elements.emplace_back(AnyDockWidget(FolderStackWidget{id, stack}));
        delegate->itemsModel(dock())->setElements(elements);
        app.scheduler.advance(1);
        QApplication::processEvents();
        return id;
    }
    // The dock that holds the widget.
    Uuid dockOf(const Uuid& widget) const {
        for (const auto& window : delegate->docks())
            for (const auto& element : delegate->itemsModel(window->dockState().id())->elements())
                if (element.id() == widget) return window->dockState().id();
        return {};
    }
    std::optional<FolderStackConfiguration> stackOf(const Uuid& widget) const {
        for (const auto& element : delegate->itemsModel(dockOf(widget))->elements())
            if (element.id() == widget)
                return std::any_cast<FolderStackConfiguration>(element.widget()->configuration());
        return std::nullopt;
    }
    // The stack shows the work folder again, as its settings would have it.
    void showTheWorkFolder(const Uuid& widget) {
        auto* model = delegate->itemsModel(dockOf(widget));
        auto elements = model->elements();
        for (auto& element : elements)
            if (element.id() == widget) {
                auto stack = std::any_cast<FolderStackConfiguration>(element.widget()->configuration());
                stack.sourceFolderPaths = {entries.folder.string()};
                element = DockElement(AnyDockWidget(FolderStackWidget{widget, stack}));
            }
        model->setElements(elements);
        app.scheduler.advance(1);
        QApplication::processEvents();
    }

    // A click on the stack's icon, then on each folder of its panel.
    void click(const Uuid& widget) {
        FolderStackWidgetView* icon = FolderStackWidgetView::shown(widget);
        ASSERT_NE(icon, nullptr);
        icon->handleTap();
        FolderStackPanelController* panel = FolderStackPanelController::shared();
        ASSERT_TRUE(panel && panel->isVisible());
        const std::size_t folders = panel->view()->entryButtons().size();
        ASSERT_GT(folders, 0u);
        for (std::size_t i = 0; i < folders; ++i) {
            if (!panel->isVisible()) icon->handleTap();
            panel->view()->entryButtons()[i]->click();
        }
    }

    JSONValue call(const std::string& tool, const std::string& arguments) {
        return assistant->dispatch(tool, JSONValue::parse(arguments), context);
    }
    // Every action the assistant's catalogue lists for the stack, each allowed when it asks; the
    // refusals it met.
    std::vector<std::string> askTheAssistant(const Uuid& widget) {
        const std::string target =
            R"("dockID":")" + dockOf(widget).toString() + R"(","itemID":")" + widget.toString() + R"(")";
        std::vector<std::string> refusals;
        const JSONValue listed = call("wharfside_list_widget_actions", "{" + target + "}");
        for (const JSONValue& descriptor : *listed.arrayValue()) {
            const std::string action = *descriptor["id"]->stringValue();
            if (action == "configure") continue;
            // A folder where the action's schema asks for one.
            const JSONValue* schema = descriptor["parameters"];
            const JSONValue* properties = schema ? (*schema)["properties"] : nullptr;
            const std::string parameters =
                properties && (*properties)["path"]
                    ? R"({"path":)" + JSONValue::string(entries.folder.string()).text() + "}"
                    : "{}";
            const std::string perform =
                "{" + target + R"(,"actionID":")" + action + R"(","parameters":)" + parameters + "}";
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    call("wharfside_perform_widget_action", perform);
                } catch (const MCPHostError& error) {
                    if (error.code() == "pending_user_confirmation" && attempt == 0) {
                        app.scheduler.advance(0);
                        QApplication::processEvents();
                        const auto prompts = assistant->consentWindows();
                        if (prompts.size() == 1)
                            prompts.begin()->second->done(WharfsideMCPConsentPrompt::kAllowOnce);
                        QApplication::processEvents();
                        continue;
                    }
                    if (error.code() == "invalid_argument")
                        refusals.push_back(action + ": " + error.message());
                }
                break;
            }
        }
        return refusals;
    }

    // Every shortcut the program holds, pressed.
    int pressEveryHotKey(const Uuid&) {
        delegate->docks().front()->dockState().setHotkeyEnabled(true);
        app.shortcuts.setShortcut(HotkeyManager::shortcutName(dock()),
                                  platform::KeyboardShortcut{40, {.control = true, .option = true}});
        delegate->registerHotkeysForAllDocks();
        const auto keys = app.sim.keyGrabs->grabbed();
        for (const auto& key : keys) app.sim.keyGrabs->press(key.keysym, key.modifiers);
        drainMainQueue();
        return static_cast<int>(keys.size());
    }

    // A share package holding the dock with the stack, as a stranger could write it.
    fs::path sharePackage(const std::string& opener) const {
        DockDataV5 data = delegate->makeDockConfigurations();
        auto dock = data.docks.front();
        dock.id = Uuid::generate();
        FolderStackConfiguration stack;
        stack.sourceFolderPaths = {entries.folder.string()};
        stack.openWithAppPath = opener;
        dock.elements = {{DockDataV5::WidgetData{Uuid::generate(), FolderStackWidget::metadata().identifier,
                                                 bytesFromString(writeJson(encodeJson(stack)))}}};
        data.docks = {dock};
        const fs::path staging = entries.root / "package";
        fs::create_directories(staging / "assets" / "icons");
        const WharfsideBackupBundleService::Manifest manifest{
            WharfsideBackupBundleService::kFormat,
            1,
            WharfsideBackupBundleService::kSharePackageProfile,
            app.store.clock.now(),
            5,
            1,
            1,
            0};
        platform::writeFileAtomically(staging / "manifest.json", writeJson(encodeJson(manifest)));
        platform::writeFileAtomically(staging / "dockState.public.json", encodeDockDataV5(data));
        platform::writeFileAtomically(staging / "moorpost.json", "{}");
        const fs::path package = entries.root / "sent.wharfsideshare";
        packFolder(staging, package);
        return package;
    }
    // The package imported as the program imports one a link brought; the stack it added.
    Uuid importPackage(const fs::path& package) {
        struct Running final : BackupApplication {
            explicit Running(AppDelegate& delegate) : delegate(delegate) {}
            void flushPendingSave() override { delegate.flushPendingSave(); }
            DockDataV5 makeDockConfigurations() override { return delegate.makeDockConfigurations(); }
            DockDataV5 makeStoredConfiguration() override { return delegate.makeStoredConfiguration(); }
            std::vector<ShownDock> shownDocks() override {
                std::vector<ShownDock> shown;
                for (const auto& window : delegate.docks())
                    shown.push_back({window->dockState().id(), window->dockState().customName()});
                return shown;
            }
            void applyImportedConfiguration(DockDataV5 data) override {
                delegate.applyImportedConfiguration(std::move(data));
            }
            AppDelegate& delegate;
        } running(*delegate);
        CustomIconManager icons(app.store.support() / "icons", app.store.clock);
        WharfsideBackupBundleService::Collaborators c;
        c.application = [&running]() -> BackupApplication* { return &running; };
        c.persistence = [this]() -> DockPersistenceManager& { return app.persistence; };
        c.icons = [&icons]() -> CustomIconManager& { return icons; };
        c.fileIcon = [](const std::string&) { return QImage(); };
        c.supportDirectory = app.store.support();
        c.temporaryDirectory = entries.root;
        c.clock = &app.store.clock;
        WharfsideBackupBundleService(c).importMoorpostPackage(package);
        app.scheduler.advance(1);
        QApplication::processEvents();
        // The imported dock comes last; its one element is the stack.
        return delegate->itemsModel(delegate->docks().back()->dockState().id())->elements().front().id();
    }

    QTemporaryDir folder;
    Entries entries;
    AppHarness app;
    platform::ApplicationLauncher launcher{platform::ApplicationLauncher::Options{}};
    FolderPanels panels{app.sim.platform, app.dock};
    AppDelegate* delegate = nullptr;
    std::unique_ptr<WharfsideMCPAdapter> assistant;
    bridge::MCPRequestContext context{Uuid::generate()};
};

TEST_F(LaunchRoads, NoRoadStartsAnEntryOutsideTheApplicationFolders) {
    const std::string refusal =
        platform::refusedOpener(platform::kFolderStackOpenerSetting, entries.stray.string()).what();
    const std::string stray = entries.stray.string();
    struct Road {
        std::string name;
        // Drives the road for the stack; the refusals the user or the assistant was told.
        std::function<std::vector<std::string>(LaunchRoads&, const Uuid&)> drive;
        // Whether the road can start the stack's application at all.
        bool startsTheOpener;
    };
    const auto alertsSince = [](LaunchRoads& t, std::size_t before) {
        std::vector<std::string> told;
        for (std::size_t i = before; i < t.app.alerts.shown.size(); ++i)
            told.push_back(t.app.alerts.shown[i].informativeText);
        return told;
    };
    const Road roads[] = {
        {"click",
         [&](LaunchRoads& t, const Uuid& stack) {
             const std::size_t before = t.app.alerts.shown.size();
             t.click(stack);
             return alertsSince(t, before);
         },
         true},
        {"assistant", [](LaunchRoads& t, const Uuid& stack) { return t.askTheAssistant(stack); }, true},
        // No shortcut starts an opener: every key the program grabbed is pressed all the same.
        {"hot key",
         [](LaunchRoads& t, const Uuid& stack) {
             EXPECT_GT(t.pressEveryHotKey(stack), 0);
             return std::vector<std::string>{};
         },
         false},
        // A stack arriving in a share package comes without its application; a click and the
        // assistant then open the folder as the desktop does.
        {"import",
         [&](LaunchRoads& t, const Uuid&) {
             const Uuid arrived = t.importPackage(t.sharePackage(stray));
             const auto kept = t.stackOf(arrived);
             EXPECT_TRUE(kept && !kept->openWithAppPath);
             // The sender's folders do not come either; the receiver chooses one of their own.
             t.showTheWorkFolder(arrived);
             const std::size_t before = t.app.alerts.shown.size();
             t.click(arrived);
             auto told = alertsSince(t, before);
             for (auto& refused : t.askTheAssistant(arrived)) told.push_back(refused);
             return told;
         },
         false},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const std::vector<std::string> told = road.drive(*this, addStack(stray));
        if (road.startsTheOpener) {
            ASSERT_FALSE(told.empty());
            for (const auto& sentence : told)
                EXPECT_NE(sentence.find(refusal), std::string::npos) << sentence;
        } else {
            EXPECT_TRUE(told.empty()) << told.front();
        }
        for (const auto& launch : app.sim.applications->fileLaunches()) EXPECT_NE(launch.id, stray);
    }
    // The same roads start the installed application, whose command leaves its mark; by then the
    // stray entry's would have too.
    for (const Road& road : roads)
        if (road.startsTheOpener) road.drive(*this, addStack(entries.installed.string()));
    EXPECT_TRUE(waitForMark(entries.installedMark));
    EXPECT_FALSE(fs::exists(entries.strayMark));
}

}  // namespace
}  // namespace wharfside::testing
