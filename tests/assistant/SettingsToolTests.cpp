/*
 * Exercises the assistant's settings tools and the consent prompts that guard them, with simulated
 * clock, scheduler, accessibility and system dock behind one real adapter. A patch passes value
 * checks first, then for some settings the accessibility permission, then the user's approval; a
 * refusal at one of these gates leaves as an MCPHostError. A confirmation's window appears after
 * the error has gone out, once the scheduler and the Qt event loop have run, so tests open,
 * present, click and then retry or read the status. Confirmations belong to the connection id in
 * the request context, which is why some tests use two contexts.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <filesystem>

#include "assistant/WharfsideMCPAdapter.h"
#include "assistant/WharfsideMCPConsentPrompt.h"
#include "bridge/MCPHostError.h"
#include "model/AppSettings.h"
#include "model/NativeDockManager.h"
#include "model/NotificationSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/RecordingSystemDock.h"
#include "platform/sim/SimAccessibilityManager.h"
#include "platform/sim/SimLoginItems.h"
#include "platform/sim/SimWindowActions.h"

namespace wharfside {
namespace {

using bridge::JSONValue;
using bridge::MCPRequestContext;
using Prompt = WharfsideMCPConsentPrompt;

// Members are built from top to bottom and destroyed in reverse, and several take references to
// earlier ones: settings needs defaults, center, nativeDock and loginItems, and nativeDock needs
// defaults and systemDock. Keep a new member below everything it refers to.
class SettingsTools : public ::testing::Test {
  protected:
    // Runs after the members below are constructed, so their addresses can be handed to the
    // adapter here. The collaborators a settings call does not need, such as the dock context,
    // stay unset.
    SettingsTools() {
        WharfsideMCPAdapter::Collaborators c;
        c.clock = &clock;
        c.scheduler = &scheduler;
        c.appSettings = &settings;
        c.notificationSettings = &badges;
        c.accessibility = &accessibility;
        c.windowActions = &windowActions;
        adapter = std::make_unique<WharfsideMCPAdapter>(c);
        // Records the changes in the order they are announced, so a test can check the write order
        // as well as the absence of writes.
        QObject::connect(&settings, &AppSettings::didChange,
                         [this](AppSettings::Setting setting) { changed.push_back(setting); });
        // Counts the notices posted through the center, separately from the Qt signal above. The
        // registration is a member declared after center, so it goes away before the center does.
        observer = platform::ObserverRegistration(
            center, center.addObserver(AppSettings::kDockHoverPreviewsSettingChanged,
                                       [this](const platform::Notification&) { ++previewNotices; }));
    }

    // The patch is spliced in as text and must itself be a JSON object: {"previewWidth":640} is
    // sent as {"settings":{"previewWidth":640}}. The result is the settings snapshot after the
    // update.
    JSONValue update(const std::string& patch, const MCPRequestContext& on) {
        return adapter->dispatch("wharfside_update_settings",
                                 JSONValue::parse(R"({"settings":)" + patch + "}"), on);
    }
    // The error an update ends with; none when it succeeds.
    std::optional<MCPHostError> refusal(const std::string& patch, const MCPRequestContext& on) {
        try {
            update(patch, on);
        } catch (const MCPHostError& error) {
            // Just MCPHostError is turned into a value; another exception type escapes and fails
            // the test.
            return error;
        }
        return std::nullopt;
    }
    // Shows the prompts of the confirmations just opened.
    void presentPrompts() {
        // Advancing by zero runs what is already due without letting time pass. The clock that
        // ages confirmations is a separate object and does not move here.
        scheduler.advance(0);
        QApplication::processEvents();
    }
    // Gives the single window on screen. The count is a non-fatal expectation, so with no window
    // this returns null and the caller has to assert on the pointer before using it.
    Prompt* onlyPrompt() {
        const auto windows = adapter->consentWindows();
        EXPECT_EQ(windows.size(), 1u);
        return windows.empty() ? nullptr : windows.begin()->second;
    }

    // Holds the files of one test and is removed with the fixture, so stored settings do not leak
    // from one test into the next.
    QTemporaryDir root;
    std::filesystem::path folder = root.path().toStdString();
    platform::UserDefaults defaults{folder / "defaults.json"};
    platform::NotificationCenter center;
    platform::sim::RecordingSystemDock systemDock{folder / "dock.json"};
    // The same recording dock fills both system dock parameters.
    NativeDockManager nativeDock{defaults, systemDock, systemDock};
    platform::SimLoginItems loginItems;
    AppSettings settings{{defaults, center, {}, nativeDock, loginItems}};
    NotificationSettings badges{defaults, center};
    platform::SimAccessibilityManager accessibility;
    platform::SimWindowReader windowReader;
    platform::SimWindowActions windowActions{windowReader};
    // Starts at zero and moves when a test advances it, so expiry does not depend on how long a
    // test takes.
    platform::sim::ManualClock clock{Date{0}};
    platform::sim::ManualScheduler scheduler;
    std::unique_ptr<WharfsideMCPAdapter> adapter;
    std::vector<AppSettings::Setting> changed;
    // Compared with the number of changed settings: two written settings are expected to give two
    // notices.
    int previewNotices = 0;
    platform::ObserverRegistration observer;
    // The connection a test speaks for by default. Approvals and confirmations are tied to its id,
    // so a second assistant is played by a context with another generated id.
    MCPRequestContext context{Uuid::generate()};
};

TEST_F(SettingsTools, ReadingGivesTheWholeSnapshotAndAnEmptyPatchChangesNothing) {
    const JSONValue first = adapter->dispatch("wharfside_get_settings", JSONValue::object({}), context);
    // Pins the number of settings in the snapshot; a setting added to or removed from the tool
    // changes this figure.
    EXPECT_EQ(first.objectValue()->size(), 56u);
    EXPECT_EQ(adapter->dispatch("wharfside_get_settings", JSONValue::object({}), context), first);
    // An empty patch is valid and answers with the same snapshot as a read, without a change
    // signal or a confirmation record.
    EXPECT_EQ(update("{}", context), first);
    EXPECT_TRUE(changed.empty());
    EXPECT_EQ(adapter->consent().recordCount(), 0u);
}

TEST_F(SettingsTools, APatchIsWrittenKeyByKeyInOrderWithoutAsking) {
    const JSONValue result = update(R"({"previewWidth":640,"lockAspectRatio":false})", context);
    // The patch text names previewWidth first, yet lockAspectRatio is written first: the order in
    // which keys are applied does not follow the order in the request.
    EXPECT_EQ(changed,
              (std::vector{AppSettings::Setting::lockAspectRatio, AppSettings::Setting::previewWidth}));
    EXPECT_EQ(previewNotices, 2);
    EXPECT_EQ(*result["previewWidth"], JSONValue::number(640));
    EXPECT_EQ(*result["lockAspectRatio"], JSONValue::boolean(false));
    // Looks past the returned snapshot into the defaults, to prove that the value was stored and
    // not just echoed.
    EXPECT_EQ(defaults.doubleValue("previewWidth"), 640);
    EXPECT_EQ(adapter->consent().recordCount(), 0u);
    EXPECT_TRUE(adapter->consentWindows().empty());

    // The mode is applied a moment later, the snapshot already holds it.
    EXPECT_EQ(*update(R"({"appMode":"dockAppOnly"})", context)["appMode"], JSONValue::string("dockAppOnly"));
}

TEST_F(SettingsTools, ABadValueIsRefusedBeforeThePermissionOrAConfirmationIsLookedAt) {
    // The first field is valid and would run into the missing permission. That the answer is
    // invalid_argument for the second field shows that the whole patch is validated before a gate
    // is consulted, and before a part of it is written.
    const auto error = refusal(R"({"notificationsEnabled":true,"previewHoverDelay":99})", context);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "invalid_argument");
    EXPECT_EQ(error->message(), "arguments.settings.previewHoverDelay exceeds its maximum");
    // Turning badges off is let through although accessibility is not trusted and nobody was
    // asked; the gates apply to turning them on.
    EXPECT_FALSE(refusal(R"({"notificationsEnabled":false})", context));
    EXPECT_EQ(changed.size(), 0u);
    EXPECT_FALSE(badges.globalBadgesEnabled());
    EXPECT_EQ(adapter->consent().recordCount(), 0u);
}

TEST_F(SettingsTools, BadgesNeedThePermissionThenTheUsersApprovalOfThatExactPatch) {
    const std::string patch = R"({"notificationsEnabled":true})";
    // Accessibility is untrusted at the start, so the first gate answers and the user is not asked
    // yet.
    auto error = refusal(patch, context);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "permission_required");
    EXPECT_EQ(error->message(), WharfsideMCPAdapter::kPermissionRequiredMessage);
    // No details means no confirmation id: there is nothing for the assistant to poll, and no
    // prompt follows even after the scheduler and events have run.
    EXPECT_FALSE(error->details());
    presentPrompts();
    EXPECT_TRUE(adapter->consentWindows().empty());
    EXPECT_EQ(adapter->consent().recordCount(), 0u);

    accessibility.trusted = true;
    // With the permission granted the same patch reaches the second gate, which opens a
    // confirmation and still writes nothing.
    error = refusal(patch, context);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "pending_user_confirmation");
    EXPECT_FALSE(badges.globalBadgesEnabled());
    presentPrompts();
    Prompt* prompt = onlyPrompt();
    ASSERT_TRUE(prompt);
    // The click is handled synchronously, so the window is gone without another round of events.
    // It records the approval; the setting changes when the assistant retries.
    prompt->button(Prompt::kAllowOnce)->click();
    EXPECT_TRUE(adapter->consentWindows().empty());

    // Another patch is another question; the approved one runs once.
    EXPECT_EQ(refusal(R"({"notificationsEnabled":true,"showAppName":true})", context)->code(),
              "pending_user_confirmation");
    // The approval is bound to the tool together with its arguments. The differing patch just
    // before neither used it nor cancelled it, so this retry runs.
    EXPECT_EQ(*update(patch, context)["notificationsEnabled"], JSONValue::boolean(true));
    EXPECT_TRUE(badges.userHasOptedIn());
    // The approval was spent by the run above. The same patch asks anew, although the setting
    // already has the requested value.
    EXPECT_EQ(refusal(patch, context)->code(), "pending_user_confirmation");
}

TEST_F(SettingsTools, TheSystemDockIsTheUsersToChangeEitherWay) {
    // False is already the current value, so the first patch would change nothing and must be
    // confirmed all the same.
    for (const char* patch : {R"({"disableNativeMacOSDock":false})", R"({"disableNativeMacOSDock":true})"}) {
        // Accessibility is left untrusted here, and the answer is a confirmation rather than
        // permission_required: this setting does not depend on that permission.
        const auto error = refusal(patch, context);
        ASSERT_TRUE(error) << patch;
        EXPECT_EQ(error->code(), "pending_user_confirmation");
        EXPECT_EQ(*(*error->details())["tool"], JSONValue::string("wharfside_update_settings"));
    }
    EXPECT_TRUE(changed.empty());
    EXPECT_FALSE(settings.disableNativeMacOSDock());
}

// ---- The prompt ----

TEST(ConsentPromptText, NamesTheToolShowsTheArgumentsAndSaysHowMuchIsCut) {
    const std::string closing =
        "\n\nAllow for This Session approves every request from this assistant until it disconnects.";
    const Uuid id = Uuid::generate();
    // Builds the text from a request alone, without a window, a coordinator or an adapter.
    const auto text = [&](const std::string& tool, JSONValue arguments) {
        return Prompt::informativeText({id, tool, std::move(arguments), Date{0}});
    };
    EXPECT_EQ(text("wharfside_remove_item", JSONValue::parse(R"({"dock_id":"D","item_id":"I"})")),
              "An AI assistant requested remove_item.\n\n{\"dock_id\":\"D\",\"item_id\":\"I\"}" + closing);
    // Every "wharfside_" goes, not only the first.
    EXPECT_EQ(text("wharfside_update_wharfside_settings", JSONValue::object({})),
              "An AI assistant requested update_settings.\n\n{}" + closing);
    // Arguments without a JSON text leave their part empty.
    EXPECT_EQ(text("wharfside_delete_dock", JSONValue::object({{"x", JSONValue::number(std::nan(""))}})),
              "An AI assistant requested delete_dock.\n\n" + closing);

    // Past 1600 characters the rest is counted, not silently dropped. "é" is one character of two bytes.
    std::string value;
    // Two-byte characters make a limit counted in bytes give a different cut from one counted in
    // characters.
    for (int i = 0; i < 2000; ++i) value += "\xC3\xA9";
    const JSONValue big = JSONValue::object({{"name", JSONValue::string(value)}});
    const std::string json = big.text();  // {"name":"éé…é"}: 2011 characters
    const std::string shown = text("wharfside_update_dock", big);
    const std::string head = "An AI assistant requested update_dock.\n\n";
    ASSERT_EQ(shown.rfind(head, 0), 0u);
    // The opening {"name":" takes 9 characters, leaving 1591 of the 1600 for "é", and substr
    // counts bytes, hence 2 * 1591. Cut off are 409 more "é" and the closing quote and brace,
    // together 411.
    EXPECT_EQ(shown.substr(head.size()),
              json.substr(0, 9 + 2 * 1591) + "\u2026 (411 more characters)" + closing);
    // Exactly 1600 characters are shown whole.
    const JSONValue fits = JSONValue::object({{"name", JSONValue::string(std::string(1589, 'a'))}});
    // 9 characters of opening, 1589 letters and 2 of closing make exactly 1600, so no remainder is
    // counted.
    EXPECT_EQ(text("wharfside_update_dock", fits), head + fits.text() + closing);
}

// Talks to the consent coordinator directly, so prompts can be opened for destructive tools
// without having a dock to delete or change.
class ConsentPrompts : public SettingsTools {
  protected:
    // Opens a confirmation and returns its id, taken from the details of the refusal that
    // authorize is expected to throw. The counter gives the calls the arguments {"n":1}, {"n":2}
    // and so on, which makes them separate questions even for the same tool.
    std::string open(const std::string& tool, const MCPRequestContext& on) {
        try {
            adapter->consent().authorize(tool, JSONValue::object({{"n", JSONValue::number(++calls)}}), on);
        } catch (const MCPHostError& error) {
            return *(*error.details())["confirmationId"]->stringValue();
        }
        // Reached when authorize lets the call through, for instance because a session approval
        // already covers the connection.
        ADD_FAILURE() << "no confirmation was opened";
        return {};
    }
    // Needs the context that opened the confirmation, and a confirmation the coordinator still
    // remembers; otherwise status throws.
    std::string status(const std::string& id, const MCPRequestContext& on) {
        return *adapter->consent().status(*Uuid::parse(id), on)["status"]->stringValue();
    }
    // Null means that this confirmation has no window at the moment, because it is waiting its
    // turn, was answered or has not been presented yet.
    Prompt* prompt(const std::string& id) {
        const auto windows = adapter->consentWindows();
        const auto found = windows.find(*Uuid::parse(id));
        return found == windows.end() ? nullptr : found->second;
    }

    int calls = 0;
};

TEST_F(ConsentPrompts, AFixedWindowWithoutCloseControlsWhoseDefaultIsCancel) {
    const std::string id = open("wharfside_remove_item", context);
    EXPECT_FALSE(prompt(id)) << "shown before the refusal went out";
    presentPrompts();
    Prompt* window = prompt(id);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Wharfside AI Request");
    // Equal minimum and maximum sizes are what make the window fixed.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->width(), 440);
    EXPECT_GE(window->height(), 100);
    const auto flags = window->windowFlags();
    for (const auto control :
         {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint})
        EXPECT_FALSE(flags.testFlag(control));
    EXPECT_TRUE(window->findChild<QLabel*>("assistant.consentPrompt.message"));
    EXPECT_EQ(window->findChild<QLabel*>("assistant.consentPrompt.message")->text(),
              "Allow this AI request?");
    // The number is 1 because this is the first call to open in the test.
    EXPECT_TRUE(
        window->informativeTextShown().startsWith("An AI assistant requested remove_item.\n\n{\"n\":1}"));
    // The default button is the one Return triggers, so a stray key press must land on the
    // refusal.
    EXPECT_TRUE(window->button(Prompt::kCancel)->isDefault());
    EXPECT_FALSE(window->button(Prompt::kAllowOnce)->isDefault());

    // A close asked by other means is refused.
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(status(id, context), "pending_user_confirmation");

    // Return chooses "Cancel".
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    EXPECT_FALSE(prompt(id));
    EXPECT_EQ(status(id, context), "denied");
}

TEST_F(ConsentPrompts, ASessionApprovalClosesTheOtherPromptsOfItsConnectionOnly) {
    const MCPRequestContext other{Uuid::generate()};
    // Three questions from two connections, where the first two differ in tool as well as in
    // arguments.
    const std::string first = open("wharfside_delete_dock", context);
    const std::string second = open("wharfside_remove_item", context);
    const std::string elsewhere = open("wharfside_delete_dock", other);
    presentPrompts();
    // One at a time, the oldest first, counting the others.
    ASSERT_EQ(adapter->consentWindows().size(), 1u);
    ASSERT_TRUE(prompt(first));
    // The count runs over both connections: two questions of this one and one of the other.
    EXPECT_EQ(prompt(first)->pendingCountShown(), "1 of 3");

    prompt(first)->button(Prompt::kAllowForSession)->click();
    EXPECT_FALSE(prompt(first));
    // The second question never had a window; it was settled while waiting, as its status below
    // shows.
    EXPECT_FALSE(prompt(second));
    ASSERT_TRUE(prompt(elsewhere)) << "the other assistant's prompt comes next";
    EXPECT_TRUE(prompt(elsewhere)->isVisible());
    // With a single question left there is nothing to count, and the text is empty rather than "1
    // of 1".
    EXPECT_EQ(prompt(elsewhere)->pendingCountShown(), "");
    EXPECT_EQ(adapter->pendingConsentCount(), 1u);
    EXPECT_EQ(status(first, context), "approved");
    EXPECT_EQ(status(second, context), "approved");
    EXPECT_EQ(status(elsewhere, other), "pending_user_confirmation");
    // Later calls of that connection pass unasked.
    EXPECT_NO_THROW(adapter->consent().authorize("wharfside_delete_dock", JSONValue::object({}), context));

    // An answer after the confirmation expired changes nothing.
    clock.advance(300);
    // The window is still there after its confirmation ran out. The click closes it, but the
    // status stays expired instead of turning to approved.
    prompt(elsewhere)->button(Prompt::kAllowOnce)->click();
    EXPECT_TRUE(adapter->consentWindows().empty());
    EXPECT_EQ(status(elsewhere, other), "expired");
}

TEST_F(ConsentPrompts, AnAnswerBringsTheNextPromptAndAClosedConnectionTakesItsPromptsAway) {
    const MCPRequestContext other{Uuid::generate()};
    std::vector<std::string> mine;
    // The other connection's question is placed between these three and a fourth, so closing this
    // connection has to pick its questions out from around it.
    for (int i = 0; i < 3; ++i) mine.push_back(open("wharfside_delete_dock", context));
    const std::string elsewhere = open("wharfside_delete_dock", other);
    mine.push_back(open("wharfside_delete_dock", context));
    presentPrompts();
    ASSERT_TRUE(prompt(mine[0]));
    EXPECT_EQ(prompt(mine[0])->pendingCountShown(), "1 of 5");
    const auto flags = prompt(mine[0])->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // Before it was shown, the window manager was asked to offer no minimising for it.
    EXPECT_EQ(
        windowActions.keptFromMinimizing,
        std::vector<platform::WindowHandle>{static_cast<platform::WindowHandle>(prompt(mine[0])->winId())});

    // A refusal settles just this question. The next one of the same connection takes its place,
    // and the total drops from 5 to 4.
    prompt(mine[0])->button(Prompt::kCancel)->click();
    EXPECT_EQ(status(mine[0], context), "denied");
    ASSERT_TRUE(prompt(mine[1]));
    EXPECT_EQ(prompt(mine[1])->pendingCountShown(), "1 of 4");

    // The assistant goes away: its prompts close, shown or waiting; the other's stays.
    adapter->connectionClosed(*context.connectionID);
    QApplication::processEvents();
    // Of the four questions still open, three belonged to the closed connection.
    EXPECT_EQ(adapter->pendingConsentCount(), 1u);
    ASSERT_TRUE(prompt(elsewhere));
    EXPECT_TRUE(prompt(elsewhere)->isVisible());
    EXPECT_EQ(status(elsewhere, other), "pending_user_confirmation");
    // The closed connection's confirmations are forgotten rather than marked denied, so asking for
    // one is an error.
    EXPECT_THROW(adapter->consent().status(*Uuid::parse(mine[1]), context), MCPHostError);
}

TEST_F(ConsentPrompts, APromptOutlivingTheCoordinatorsMemoryChangesNothingWhenAnswered) {
    const std::string id = open("wharfside_delete_dock", context);
    presentPrompts();
    // The pointer is used again after the reset below, which works because the reset leaves the
    // window open.
    Prompt* window = prompt(id);
    ASSERT_TRUE(window);
    // AI control switched off and on: the coordinator forgets, the prompt stays.
    adapter->consent().reset();
    EXPECT_TRUE(window->isVisible());
    window->button(Prompt::kAllowForSession)->click();
    EXPECT_TRUE(adapter->consentWindows().empty());
    // The late answer must not bring the forgotten confirmation back into memory.
    EXPECT_THROW(adapter->consent().status(*Uuid::parse(id), context), MCPHostError);
    // No session approval was granted: the identical retry asks again with a new prompt.
    calls = 0;
    // With the counter back at zero the arguments are {"n":1} again. A session approval granted by
    // the late click would let this call pass, and open would report a failure.
    const std::string again = open("wharfside_delete_dock", context);
    EXPECT_NE(again, id);
    presentPrompts();
    EXPECT_TRUE(prompt(again));
}

}  // namespace
}  // namespace wharfside
