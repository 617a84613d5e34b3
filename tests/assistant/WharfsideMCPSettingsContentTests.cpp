/*
 * Clicks through the assistant's settings pane over a real service, with simulated clipboard and
 * applications. The pane reads the service's stored switch when it opens, passes clicks on to the
 * service, and redraws its status, command rows and retry button from the outcome. Copying, editor
 * links and the skill installer work beside that path: they need the application folder and the
 * home folder, and the installer also works while access is off. The bridge folder is private to
 * each test, so a second bridge there can provoke a failed start.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <filesystem>

#include "TestPaths.h"
#include "assistant/WharfsideMCPService.h"
#include "assistant/WharfsideMCPSettingsContent.h"
#include "bridge/WharfsideMCPBridge.h"
#include "platform/UserDefaults.h"
#include "platform/sim/SimApplications.h"
#include "platform/sim/SimClipboard.h"
#include "ui/settings/SettingsSwitch.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

// The pane over a service with a private bridge folder, an application folder holding the skill the
// build ships, and a home of its own.
class AssistantPane : public ::testing::Test {
  protected:
    // Copying a folder does not create the parents of its target, so "Resources" has to exist
    // before the skills are copied into it. The copy is the test's own, which lets a test delete
    // it without touching the shipped files.
    AssistantPane() {
        fs::create_directories(application / "Resources");
        fs::copy(WHARFSIDE_SHIPPED_SKILLS, application / "Resources" / "MCPSkills",
                 fs::copy_options::recursive);
        fs::create_directories(home);
    }

    std::unique_ptr<WharfsideMCPService> makeService() {
        return std::make_unique<WharfsideMCPService>(
            WharfsideMCPService::Collaborators{defaults, [] { return false; }, bridgeFolder});
    }
    // The service and the simulated clipboard and applications have to outlive the pane; the tests
    // see to it by making the service first. Pending events are processed before the pane is
    // handed over, so the checks meet a pane that is already laid out.
    std::unique_ptr<WharfsideMCPSettingsContent> makePane(WharfsideMCPService& service) {
        auto pane = std::make_unique<WharfsideMCPSettingsContent>(
            WharfsideMCPSettingsContent::Collaborators{service, clipboard, &applications, application, home});
        pane->resize(700, 900);
        pane->show();
        QCoreApplication::processEvents();
        return pane;
    }
    // isVisibleTo asks whether the widget would be visible if the pane were, so the answer does
    // not depend on the window system. A null widget counts as not shown.
    static bool shown(const QWidget* widget, const QWidget& pane) {
        return widget && widget->isVisibleTo(&pane);
    }
    std::string clipboardText() const { return clipboard.text().value_or(""); }

    // The paths below are built from this folder in the order they are declared, each from the
    // ones above it; moving one up would read a path that is not yet constructed.
    QTemporaryDir root;
    fs::path base = root.path().toStdString();
    fs::path application = base / "Wharfside";
    fs::path home = base / "home";
    fs::path bridgeFolder = base / "bridge" / "v4";
    platform::UserDefaults defaults{base / "defaults.json"};
    platform::SimClipboard clipboard;
    platform::SimApplications applications;
};

TEST_F(AssistantPane, OpeningWithAccessStoredOnMirrorsItAndCallsNothing) {
    defaults.set(WharfsideMCPService::kEnabledKey, true);
    auto service = makeService();
    int changes = 0;
    // Connected before the pane is made, so a call made while the pane sets its switches from the
    // stored values would be counted too.
    QObject::connect(service.get(), &WharfsideMCPService::changed, [&] { ++changes; });
    auto pane = makePane(*service);
    EXPECT_TRUE(pane->accessSwitch()->isChecked());
    EXPECT_TRUE(pane->approvalSwitch()->isEnabled());
    EXPECT_TRUE(shown(pane->commandRows(), *pane));
    EXPECT_EQ(changes, 0) << "the service was not called";
    EXPECT_FALSE(service->isRunning());
    EXPECT_TRUE(shown(pane->retryButton(), *pane)) << "not running yet";
}

TEST_F(AssistantPane, TheSwitchTurnsAccessOnAndOffAndTheRowsFollow) {
    auto service = makeService();
    auto pane = makePane(*service);
    EXPECT_FALSE(pane->accessSwitch()->isChecked());
    EXPECT_FALSE(shown(pane->commandRows(), *pane));
    EXPECT_FALSE(pane->approvalSwitch()->isEnabled());
    EXPECT_EQ(pane->statusLabel()->text(), "AI control is off.");
    EXPECT_EQ(pane->statusSymbol()->symbol(), "circle");

    // One click runs the whole path: the service stores the choice and opens the socket before
    // click() returns, so the checks below need no waiting.
    pane->accessSwitch()->click();
    EXPECT_TRUE(service->isEnabled());
    EXPECT_TRUE(service->isRunning());
    EXPECT_TRUE(fs::exists(bridge::socketPathIn(bridgeFolder)));
    EXPECT_EQ(pane->statusLabel()->text(),
              "Ready for local AI clients. Keep Wharfside open while using the connection.");
    EXPECT_EQ(pane->statusLabel()->accessibleName(), pane->statusLabel()->text());
    EXPECT_EQ(pane->statusSymbol()->symbol(), "checkmark.circle");
    EXPECT_TRUE(shown(pane->commandRows(), *pane));
    EXPECT_FALSE(shown(pane->retryButton(), *pane)) << "running: nothing to retry";

    pane->approvalSwitch()->click();
    EXPECT_TRUE(service->skipsApproval());
    EXPECT_EQ(defaults.boolValue(WharfsideMCPService::kSkipsApprovalKey), true);

    pane->accessSwitch()->click();
    EXPECT_FALSE(service->isEnabled());
    EXPECT_FALSE(fs::exists(bridge::socketPathIn(bridgeFolder)));
    EXPECT_FALSE(shown(pane->commandRows(), *pane));
    EXPECT_FALSE(pane->approvalSwitch()->isEnabled());
    EXPECT_TRUE(pane->approvalSwitch()->isChecked()) << "disabled, its value kept";
    EXPECT_TRUE(service->skipsApproval());
}

TEST_F(AssistantPane, AFailedStartShowsTheReasonAndRetryRecovers) {
    // Holds the bridge folder first, so the start behind the pane's switch collides with it. Retry
    // can succeed only after other.stop() has let the folder go; access itself stays switched on
    // in between.
    bridge::WharfsideMCPBridge other(bridge::MCPAppIdentity::v4, std::make_shared<WharfsideMCPAdapter>(),
                                     bridgeFolder);
    other.start();
    auto service = makeService();
    auto pane = makePane(*service);
    pane->accessSwitch()->click();
    EXPECT_EQ(pane->statusLabel()->text(),
              "Could not start AI control: A bridge for this app is already running");
    EXPECT_EQ(pane->statusSymbol()->symbol(), "circle");
    ASSERT_TRUE(shown(pane->retryButton(), *pane));
    other.stop();
    pane->retryButton()->click();
    EXPECT_TRUE(service->isRunning());
    EXPECT_FALSE(shown(pane->retryButton(), *pane));
}

TEST_F(AssistantPane, CopiesTheClientTextsAndOpensTheEditorLinks) {
    defaults.set(WharfsideMCPService::kEnabledKey, true);
    auto service = makeService();
    auto pane = makePane(*service);
    // The path of the helper tool sits inside single quotes in the copied command, so a folder
    // name with spaces stays one shell argument. The Codex text is written out in full here, while
    // the other two are compared with what the configuration object produces.
    const std::string tool = (application / "wharfside-mcp").string();
    const bridge::MCPClientConfiguration configuration{bridge::MCPAppIdentity::v4, tool};
    EXPECT_FALSE(shown(pane->copiedLabel(), *pane));

    pane->codexButton()->click();
    EXPECT_EQ(clipboardText(), "codex mcp add wharfside-v4 -- '" + tool + "' --app v4");
    EXPECT_EQ(pane->copiedLabel()->text(), "Copied Codex command.");
    EXPECT_EQ(pane->copiedLabel()->accessibleName(), "Copied Codex command");
    pane->claudeCodeButton()->click();
    EXPECT_EQ(clipboardText(), configuration.claudeCodeCommand());
    EXPECT_EQ(pane->copiedLabel()->text(), "Copied Claude Code command.");
    pane->configurationButton()->click();
    EXPECT_EQ(clipboardText(), configuration.clientJSON());
    EXPECT_EQ(pane->copiedLabel()->text(), "Copied MCP configuration.");
    // Three texts have been copied by now; a pane that appended instead of replacing would leave
    // three entries.
    EXPECT_EQ(clipboard.contents.size(), 1u) << "the whole clipboard is replaced by the text";

    const auto items = pane->editorButton()->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Cursor");
    EXPECT_EQ(items[1]->text(), "Visual Studio Code");
    items[0]->trigger();
    items[1]->trigger();
    EXPECT_EQ(applications.opened(), (std::vector<std::string>{*configuration.cursorInstallURL(),
                                                               *configuration.vsCodeInstallURL()}));
}

TEST_F(AssistantPane, InstallsTheSkillForTheChosenClientAlsoWithAccessOff) {
    auto service = makeService();
    auto pane = makePane(*service);
    EXPECT_EQ(pane->skillPicker()->itemText(0), "Codex");
    EXPECT_EQ(pane->skillPicker()->itemText(1), "Claude Code");
    EXPECT_EQ(pane->destinationLabel()->text().toStdString(),
              (home / ".agents/skills/wharfside-assistant").string());
    pane->skillPicker()->setCurrentIndex(1);
    EXPECT_EQ(pane->destinationLabel()->text().toStdString(),
              (home / ".claude/skills/wharfside-assistant").string());
    EXPECT_FALSE(shown(pane->feedbackLabel(), *pane));

    pane->installButton()->click();
    EXPECT_EQ(pane->feedbackLabel()->text(),
              "Installed Wharfside Assistant. Start a new chat to load the skill.");
    EXPECT_TRUE(shown(pane->feedbackLabel(), *pane));
    EXPECT_TRUE(fs::exists(home / ".claude/skills/wharfside-assistant/SKILL.md"));
    EXPECT_TRUE(fs::exists(home / ".claude/skills/wharfside-assistant/references/workflows.md"));
    // The second install finds the same skill in place and reports that instead of installing
    // again.
    pane->installButton()->click();
    EXPECT_EQ(pane->feedbackLabel()->text(), "Wharfside Assistant is already up to date.");
    EXPECT_FALSE(service->isEnabled());

    // The source is taken away and the picker moved to Codex, where nothing was installed yet.
    // That ".agents" does not appear shows that a missing source is noticed before a destination
    // folder is made.
    fs::remove_all(application / "Resources");
    pane->skillPicker()->setCurrentIndex(0);
    pane->installButton()->click();
    EXPECT_EQ(pane->feedbackLabel()->text(),
              "Wharfside's bundled skill is missing. Reinstall Wharfside and try again.");
    EXPECT_FALSE(fs::exists(home / ".agents"));
}

}  // namespace
}  // namespace wharfside
