/*
 * Checks the diagnostics report, its saving to a file the user picks, and the page that mirrors
 * the coordinator's sign-in state. The report tests use real files in a temporary folder and a
 * fixed present time, because building a report also trims the sync log on disk. The page tests
 * point a coordinator at loopback addresses, sign the kit session in and out directly, and spin
 * the event loop until coordinator and page have caught up. That session and the kit's work pool
 * outlive a single test, so the fixture signs out and drains the pool after each one.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <functional>

#include "../platform/ServiceTestSupport.h"
#include "services/BrindleServicesCoordinator.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/HTTPTransport.h"
#include "services/kit/KitTasks.h"
#include "services/kit/TokenStore.h"
#include "ui/settings/BrindleServicesSettingsView.h"
#include "ui/settings/InfoCard.h"

namespace wharfside {
namespace {

using Status = SettingsStatusPill::Status;

// 2026-05-03T12:00:00Z
const Date kNow = *Date::parseIso8601("2026-05-03T12:00:00Z");

// Gives the time of a log entry a number of hours before kNow. The closing Z is cut off and a
// fraction put in its place, so with iso8601() writing whole seconds stamp(1) is
// 2026-05-03T11:00:00.250Z.
std::string stamp(double hoursBefore) {
    const Date at = kNow.addingSeconds(-hoursBefore * 3600);
    std::string text = at.iso8601();
    return text.substr(0, text.size() - 1) + ".250Z";
}

// The lines of a text; a final line feed would give an empty last line.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    // QString's split() returns copies of the parts, so it does not matter that the temporary
    // QString is gone before the loop body runs.
    for (const QString& line : QString::fromStdString(text).split('\n')) lines.push_back(line.toStdString());
    return lines;
}

TEST(BrindleServicesDiagnostics, TheReportHoldsTheEventsAndTheLast48HoursOfTheSyncLog) {
    testing::TempFolder folder;
    const ShelfCloudSyncLog log(folder.path());
    // Nothing recorded: nine lines, the last one without a line feed.
    const std::string empty = BrindleServicesSettingsView::diagnosticsReport({}, kNow, log);
    EXPECT_EQ(empty,
              "Wharfside Brindle Services Diagnostics\nGenerated: 2026-05-03T12:00:00.000Z\nWindow: Latest "
              "48 hours\n\n"
              "== Brindle Services Auth Events ==\nNo Brindle Services auth events recorded.\n\n"
              "== Shelf Cloud Sync Log ==\nNo Shelf cloud sync log entries recorded in the last 48 hours.");
    EXPECT_EQ(split(empty).size(), 9u);

    // Both files: older entries leave the report and the files, the rest comes in time order, a
    // line without a stamp first.
    const std::string old = stamp(49) + " upload.start hash=aa";
    // The window opens at 2026-05-01T12:00:00Z. The entry 49 hours back, at 11:00:00.250 on that
    // day, misses it by just under an hour and the one 60 hours back by more, while those 1 and 20
    // hours back stay.
    const std::string recentLog = stamp(1) + " upload.done hash=bb";
    const std::string recentRotated = stamp(20) + " list.start";
    // The newer recent entry is in the current file and the older one in the rotated file, so
    // joining the files in this order would not give time order. The blank line is there to be
    // dropped.
    testing::writeText(log.logFile(), old + "\n\nno-stamp line\n" + recentLog + "\n");
    testing::writeText(log.rotatedLogFile(), recentRotated + "\n" + stamp(60) + " gone\n");
    const std::string report =
        BrindleServicesSettingsView::diagnosticsReport({"10:00:00 a b", "10:00:01 c d"}, kNow, log);
    const auto lines = split(report);
    ASSERT_EQ(lines.size(), 12u) << report;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 7),
              (std::vector<std::string>{"10:00:00 a b", "10:00:01 c d"}));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.end()),
              (std::vector<std::string>{"no-stamp line", recentRotated, recentLog}));
    // The trimming works on each file by itself: the entries are merged in the report, but on disk
    // they stay in the file they came from.
    EXPECT_EQ(testing::readText(log.logFile()), "no-stamp line\n" + recentLog + "\n");
    EXPECT_EQ(testing::readText(log.rotatedLogFile()), recentRotated + "\n");

    // A file of nothing but old entries goes; one that is not UTF-8 gives nothing and stays.
    testing::writeText(log.rotatedLogFile(), old + "\n");
    // The bytes ff and fe never occur in UTF-8. The stamp is 70 hours old, so the line would be
    // trimmed if it were read; that the file survives byte for byte shows that undecodable content
    // is not rewritten.
    const std::string broken = stamp(70) + " \xff\xfe broken\n";
    testing::writeText(log.logFile(), broken);
    EXPECT_EQ(split(BrindleServicesSettingsView::diagnosticsReport({}, kNow, log)).back(),
              "No Shelf cloud sync log entries recorded in the last 48 hours.");
    EXPECT_FALSE(std::filesystem::exists(log.rotatedLogFile()));
    EXPECT_EQ(testing::readText(log.logFile()), broken);
}

TEST(BrindleServicesDiagnostics, TheDownloadWritesOnlyWhereTheUserChose) {
    testing::TempFolder folder;
    const std::string old = stamp(49) + " upload.start\n";
    // The callbacks below capture these four by reference, so a test step changes the user's
    // answer by assigning to chosen. An empty value stands for a cancelled dialog.
    std::optional<std::filesystem::path> chosen;
    std::vector<std::string> requests;
    std::vector<std::filesystem::path> revealed;
    std::vector<QString> warnings;
    BrindleServicesDiagnosticsDownload download;
    download.chooser = [&](const DiagnosticsSaveRequest& request) {
        requests.push_back(request.title + "|" + request.proposedName);
        return chosen;
    };
    download.warn = [&](const QString& message, const QString& text) {
        warnings.push_back(message + "|" + text);
    };
    download.reveal = [&](const std::filesystem::path& file) { revealed.push_back(file); };
    // A folder of its own for the log keeps it apart from the report, which is saved one level up.
    download.syncLog = ShelfCloudSyncLog(folder.path() / "state");
    download.now = [] { return kNow; };
    std::filesystem::create_directories(folder.path() / "state");
    testing::writeText(download.syncLog.logFile(), old);

    BrindleServicesCoordinator::Dependencies d;
    d.console = [](const std::string&) {};
    BrindleServicesCoordinator coordinator(std::move(d));
    // Logged before the first download so that the report has an auth event to show.
    coordinator.logAuthEvent("start.request", "server=production");

    // Cancelled: nothing read, trimmed, written or shown.
    BrindleServicesSettingsView::downloadDiagnostics(coordinator, download);
    EXPECT_EQ(requests,
              (std::vector<std::string>{
                  "Download Brindle Services Diagnostics|Wharfside-Brindle-Services-Diagnostics.txt"}));
    // The log's one entry is 49 hours old, so building a report would have removed the file.
    // Finding it untouched proves that the user is asked before the log is looked at.
    EXPECT_EQ(testing::readText(download.syncLog.logFile()), old);
    EXPECT_TRUE(revealed.empty());

    // Chosen: a file already there is replaced whole, then shown in the file manager.
    chosen = folder.path() / "report.txt";
    // Far longer than the report, so a file that was overwritten without being cut would keep a
    // tail of x. The report's own text has no letter x, which is what makes the search for one
    // below conclusive.
    testing::writeText(*chosen, std::string(5000, 'x'));
    BrindleServicesSettingsView::downloadDiagnostics(coordinator, download);
    const std::string written = testing::readText(*chosen);
    EXPECT_EQ(written.rfind("Wharfside Brindle Services Diagnostics\n", 0), 0u);
    // The match starts with the space before the event name, leaving out what stands in front of
    // it, and runs on into the next heading, so it also shows that no further event follows.
    EXPECT_NE(written.find(" start.request server=production\n\n== Shelf Cloud Sync Log =="),
              std::string::npos);
    EXPECT_EQ(written.find('x'), std::string::npos);
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_TRUE(revealed[0] == *chosen);
    // This time the report was built, and the log, left without an entry inside the window, was
    // deleted.
    EXPECT_FALSE(std::filesystem::exists(download.syncLog.logFile()));

    // A folder that does not exist: the warning, nothing shown.
    chosen = folder.path() / "missing" / "report.txt";
    BrindleServicesSettingsView::downloadDiagnostics(coordinator, download);
    ASSERT_EQ(warnings.size(), 1u);
    // Only the message before the bar is compared; the detail after it is left open.
    EXPECT_TRUE(warnings[0].startsWith("Could not save diagnostics|")) << warnings[0].toStdString();
    EXPECT_EQ(revealed.size(), 1u);
}

// The page over a coordinator whose kit session the test signs in and out.
class BrindleServicesPage : public ::testing::Test {
  protected:
    // By default a closed port on the loopback address: whatever is started reaches nothing else.
    BrindleServicesCoordinator::Dependencies dependencies(std::optional<std::string> key,
                                                          std::string base = "http://127.0.0.1:9/api/v1") {
        BrindleServicesCoordinator::Dependencies d;
        // Both servers get the same base address, so switching servers changes the selection but
        // not where requests go. The key and the base are captured by value because this function
        // is called after dependencies() has returned.
        d.configurationValue = [key, base](const std::string& name) -> std::optional<std::string> {
            if (name == "BRINDLE_SERVICES_PRODUCTION_BASE_URL" || name == "BRINDLE_SERVICES_TEST_BASE_URL")
                return base;
            if (name == "BRINDLE_SERVICES_APP_KEY") return key;
            return std::nullopt;
        };
        // A fresh store in memory for each coordinator, so no token passes from one test to the
        // next.
        d.tokenStore = std::make_shared<kit::InMemoryTokenStore>();
        d.console = [](const std::string&) {};
        // Keeps a sign-in from opening a browser on the machine that runs the tests.
        d.openURL = [](const QUrl&) { return false; };
        return d;
    }
    void TearDown() override {
        // Without this the next test would begin signed in. The sign-out comes first, then up to
        // ten seconds are allowed for work still running on the kit's pool.
        kit::BrindleServices::session()->markSignedOut();
        kit::kitPool().waitForDone(10000);
    }
    // Finds a button by its accessible name and skips hidden ones, so null means that the user
    // would not see it. These tests never show the page, which is why isVisibleTo() is used: it
    // tells whether the button would be visible if the page were.
    static QPushButton* button(QWidget& page, const QString& name) {
        for (auto* candidate : page.findChildren<QPushButton*>())
            if (candidate->isVisibleTo(&page) && candidate->accessibleName() == name) return candidate;
        return nullptr;
    }
    // The titles come in the order in which findChildren() walks the widgets, so comparing the
    // list also checks the order of the cards.
    static std::vector<QString> cards(QWidget& page) {
        std::vector<QString> titles;
        for (auto* card : page.findChildren<InfoCard*>())
            if (card->isVisibleTo(&page)) titles.push_back(card->title());
        return titles;
    }
    // An empty result means that the row is hidden or absent, which differs from a visible row
    // with a placeholder text such as "Not set".
    static std::optional<QString> row(QWidget& page, const QString& name) {
        for (auto* label : page.findChildren<QLabel*>("brindle.row." + name))
            if (label->isVisibleTo(&page)) return label->text();
        return std::nullopt;
    }
};

TEST_F(BrindleServicesPage, ShowsTheCoordinatorsStateInEachCase) {
    using Prepare = std::function<void(BrindleServicesCoordinator&)>;
    // Returns a preparation step that goes to the kit session and leaves the coordinator to hear
    // of it from there. The copies in the capture are needed because the step runs long after
    // signIn() has returned.
    const auto signIn = [](std::optional<std::string> accountName, std::optional<kit::AccountTeam> team) {
        return [=](BrindleServicesCoordinator&) {
            kit::BrindleServices::session()->markAuthenticated(
                kit::User{"u1", "user@example.org", "Ann", std::nullopt},
                kit::AccountProfile{"u1", "account@example.org", accountName, std::nullopt, team,
                                    std::nullopt});
        };
    };
    // Each case runs prepare on a freshly configured coordinator, and the remaining fields are
    // what the page must then show.
    const struct {
        const char* name;
        std::optional<std::string> key;
        Prepare prepare;
        Status pill;
        std::vector<QString> cards;
        // The sign-in button's label and whether it is enabled; none when signed in.
        std::optional<std::pair<QString, bool>> signInButton;
        std::optional<QString> email, shownName, team;
        // The last field, with a default, so that only the case of a running sign-in has to spell
        // it out.
        bool cancelOffered = false;
    } cases[] = {
        {"not configured, signed out",
         std::nullopt,
         [](auto&) {},
         Status::warning,
         {"Missing App Key"},
         std::pair<QString, bool>{"Sign in / Create account", true},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"configured, signed out",
         "key",
         [](auto&) {},
         Status::off,
         {},
         std::pair<QString, bool>{"Sign in / Create account", true},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"switching servers, signed out",
         std::nullopt,
         [](BrindleServicesCoordinator& c) { c.selectServer(BrindleServicesServer::test); },
         Status::warning,
         {"Status", "Missing App Key"},
         std::pair<QString, bool>{"Sign in / Create account", false},
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"signing in",
         "key",
         [](BrindleServicesCoordinator& c) { c.startSignIn(); },
         Status::warning,
         {"Status"},
         std::pair<QString, bool>{"Waiting for Browser", false},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         true},
        {"signed in, the account has no name",
         "key",
         signIn(std::nullopt, std::nullopt),
         Status::active,
         {"Storage Opt-in"},
         std::nullopt,
         "account@example.org",
         "Ann",
         std::nullopt},
        {"signed in with a team",
         "key",
         signIn("Acme Account", kit::AccountTeam{7, "Acme", "acme", false}),
         Status::active,
         {"Storage Opt-in"},
         std::nullopt,
         "account@example.org",
         "Acme Account",
         "Acme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrindleServicesCoordinator coordinator(dependencies(c.key));
        coordinator.configure(c.key, BrindleServicesServer::production, false);
        c.prepare(coordinator);
        // Passes at once for the signed-out cases. For the others it waits until the coordinator
        // has taken over the session's sign-in, since a page built earlier could still show the
        // signed-out state.
        testing::spinUntil([&] { return !c.email || coordinator.isAuthenticated(); });
        BrindleServicesSettingsView page(coordinator, {});
        page.render();
        EXPECT_EQ(page.findChild<SettingsStatusPill*>("brindle.pill")->status(), c.pill);
        EXPECT_EQ(cards(page), c.cards);
        // A signed-in case has no label to look for, so the usual sign-in label is tried and must
        // not be found.
        auto* signInButton =
            button(page, c.signInButton ? c.signInButton->first : "Sign in / Create account");
        EXPECT_EQ(bool(signInButton), bool(c.signInButton));
        if (signInButton) {
            EXPECT_EQ(signInButton->isEnabled(), c.signInButton->second);
        }
        // The user and the account carry different addresses, and the account's is expected. For
        // the name, the account without one falls back to the user's "Ann", while the team case
        // shows "Acme Account".
        EXPECT_EQ(row(page, "Email"), c.email);
        EXPECT_EQ(row(page, "Name"), c.shownName);
        EXPECT_EQ(row(page, "Team"), c.team);
        EXPECT_EQ(bool(button(page, "Sign Out")), bool(c.email));
        EXPECT_EQ(bool(button(page, "Cancel")), c.cancelOffered);
        ASSERT_TRUE(button(page, "Download Diagnostics"));
        EXPECT_TRUE(button(page, "Download Diagnostics")->isEnabled());
        // Whatever was started ends before the next case.
        testing::spinUntil(
            [&] { return !coordinator.isAuthenticating() && !coordinator.isSwitchingServer(); }, 20000);
        // The session is shared by the whole loop, so a signed-in case would otherwise carry over
        // into the next coordinator.
        kit::BrindleServices::session()->markSignedOut();
    }
}

TEST_F(BrindleServicesPage, APressedButtonReachesTheCoordinatorAndThePageFollows) {
    BrindleServicesCoordinator coordinator(dependencies(std::nullopt));
    coordinator.configure(std::nullopt, BrindleServicesServer::production, false);
    BrindleServicesSettingsView page(coordinator, {});
    button(page, "Sign in / Create account")->click();
    // The coordinator refuses within the click itself, before the event loop turns. The page's
    // cards come later and are therefore waited for.
    EXPECT_EQ(coordinator.errorMessage(),
              "Brindle Services is missing BRINDLE_SERVICES_APP_KEY in the app configuration.");
    ASSERT_TRUE(testing::spinUntil([&] { return cards(page).size() == 2; }));
    EXPECT_EQ(cards(page), (std::vector<QString>{"Brindle Services Error", "Missing App Key"}));

    // No account is passed, so the e-mail has to come from the user, the missing name becomes "Not
    // set", and the plan cannot be told.
    kit::BrindleServices::session()->markAuthenticated(
        kit::User{"u1", "a@example.org", std::nullopt, std::nullopt}, std::nullopt);
    ASSERT_TRUE(testing::spinUntil([&] { return button(page, "Sign Out") != nullptr; }));
    EXPECT_EQ(row(page, "Email"), "a@example.org");
    EXPECT_EQ(row(page, "Name"), "Not set");
    EXPECT_EQ(row(page, "Status"), "Plan unavailable");
    EXPECT_EQ(row(page, "Active Plan"), "Plan unavailable");
    EXPECT_TRUE(button(page, "Open Storage Packages"));
    EXPECT_EQ(page.findChild<QLabel*>("brindle.connection")->text(), "Brindle Services is connected");
}

// The service takes the sign-in's start and never answers: the page waits until the user cancels.
TEST_F(BrindleServicesPage, CancelGivesTheSignInButtonBackAtOnce) {
    // With no port given the system picks a free one, and the coordinator's base address is built
    // from it. The sockets are never read or answered.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    BrindleServicesCoordinator coordinator(
        dependencies("key", "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/api/v1"));
    coordinator.configure("key", BrindleServicesServer::production, false);
    BrindleServicesSettingsView page(coordinator, {});
    button(page, "Sign in / Create account")->click();
    ASSERT_TRUE(testing::spinUntil([&] { return button(page, "Cancel") != nullptr; }));
    EXPECT_FALSE(button(page, "Waiting for Browser")->isEnabled());
    // waitForNewConnection(0) looks for a connection without blocking, so the event loop keeps
    // turning in between. Once one is there, the start request has left the program and Cancel
    // interrupts work that is truly under way.
    ASSERT_TRUE(testing::spinUntil(
        [&] { return silent.hasPendingConnections() || silent.waitForNewConnection(0); }, 20000));

    // The service will never answer, so a cancel that waited for the request would overrun the
    // second allowed here.
    QElapsedTimer clock;
    clock.start();
    button(page, "Cancel")->click();
    ASSERT_TRUE(testing::spinUntil([&] { return button(page, "Sign in / Create account") != nullptr; }));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(button(page, "Sign in / Create account")->isEnabled());
    EXPECT_FALSE(button(page, "Cancel"));
    // A cancelled sign-in is reported through the same card as an error, told apart only by its
    // text.
    EXPECT_EQ(cards(page), std::vector<QString>{"Brindle Services Error"});
    EXPECT_EQ(coordinator.errorMessage(), "Sign in was cancelled.");
    // The start still under way is given up with the program.
    kit::stopKitWork(std::chrono::milliseconds(5000));
    // Stopping applies to the kit as a whole, so without this the tests that follow in the same
    // process would find it stopped.
    kit::resumeKitWork();
}

}  // namespace
}  // namespace wharfside
