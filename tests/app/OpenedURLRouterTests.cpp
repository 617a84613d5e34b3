// The links the program is asked to open: their order, the companion's settings link, and the
// import of a shared dock from its question to its result.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <deque>

#include "AppTestSupport.h"
#include "app/OpenedURLRouter.h"
#include "platform/Log.h"
#include "platform/ProcessHandle.h"
#include "platform/sim/ManualScheduler.h"
#include "services/BrindleServicesCoordinator.h"

namespace wharfside::testing {
namespace {

class FixedClock final : public platform::Clock {
  public:
    Date now() const override { return Date{1000}; }
};

class RecordingParley final : public ParleyLinkReceiving {
  public:
    void handleIncomingURL(const std::string& url,
                           const std::optional<parley::AuthenticatedAppMessage>& message) override {
        messages.push_back(url);
        senders.push_back(message ? std::optional(message->sender.identity) : std::nullopt);
    }
    void receiveConnectionRequest(const ParleyConnectionRequest& request) override {
        requests.push_back(request);
    }
    std::vector<std::string> messages;
    std::vector<std::optional<parley::AppIdentity>> senders;
    std::vector<ParleyConnectionRequest> requests;
};

// Downloads into the test's folder at once, or fails with a given text.
class FakeDownloader final : public ImportPackageDownloading {
  public:
    explicit FakeDownloader(std::filesystem::path folder) : folder(std::move(folder)) {}
    void download(const QUrl& address, std::function<void(Outcome)> done) override {
        asked.push_back(address);
        if (failure) return done(*failure);
        if (redirect)
            if (auto target = redirect(address)) return done(Redirected{*target});
        const auto file = folder / ("wharfside-import-" + std::to_string(asked.size()) + ".wharfsideshare");
        writeText(file, "package");
        files.push_back(file);
        done(file);
    }
    std::filesystem::path folder;
    std::optional<std::string> failure;
    // Where an address sends the download on to another host, if anywhere.
    std::function<std::optional<QUrl>(const QUrl&)> redirect;
    std::vector<QUrl> asked;
    std::vector<std::filesystem::path> files;
};

class FakeImporter final : public SharedDockImporting {
  public:
    Result importMoorpostPackage(const std::filesystem::path& file) override {
        imported.push_back(file);
        EXPECT_TRUE(std::filesystem::exists(file)) << "the package is there while it is imported";
        if (failure) throw std::runtime_error(*failure);
        return {docks, 5, 0};
    }
    int docks = 1;
    std::optional<std::string> failure;
    std::vector<std::filesystem::path> imported;
};

struct RouterFixture {
    RouterFixture() {
        BrindleServicesCoordinator::Dependencies d;
        d.console = [this](const std::string& line) { signInLines.push_back(line); };
        coordinator.emplace(std::move(d));
    }
    OpenedURLRouter& make(bool withReceivers = true) {
        OpenedURLRouter::Collaborators c{alerts, downloader, scheduler, clock, &*coordinator};
        if (withReceivers) {
            c.parley = &parley;
            c.importer = &importer;
        }
        c.showSettingsWindow = [this](SettingsCategory category) { settingsPages.push_back(category); };
        c.showManagementWindow = [this] { ++managementShown; };
        c.judgeSender = judgeSender;
        router.emplace(std::move(c));
        return *router;
    }
    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        for (const auto& alert : alerts.shown) texts.push_back(alert.message + " / " + alert.informativeText);
        return texts;
    }

    TempFolder folder;
    platform::LogCapture log;
    RecordingAlertPresenter alerts;
    FakeDownloader downloader{folder.path()};
    platform::sim::ManualScheduler scheduler;
    FixedClock clock;
    std::vector<std::string> signInLines;
    std::optional<BrindleServicesCoordinator> coordinator;
    RecordingParley parley;
    FakeImporter importer;
    std::vector<SettingsCategory> settingsPages;
    int managementShown = 0;
    std::function<platform::ForeignCode(const platform::ProcessHandle&)> judgeSender;
    std::optional<OpenedURLRouter> router;
};

// Whether the sign-in was given a callback (it logs every one it is given).
bool signInTaken(const RouterFixture& f) {
    for (const auto& line : f.signInLines)
        if (line.rfind("[WHARFSIDE_BRINDLE_AUTH] callback.", 0) == 0) return true;
    return false;
}

TEST(OpenedURLRouter, TakesLinksInTheirOrderOfPrecedence) {
    const std::string signIn("wharfside://auth/callback?status=success&flow_id=F1&code=C1");
    const std::string settings("wharfside://settings/parley?scopes=observe");
    const std::string import("wharfside://import?url=https%3A%2F%2Fshare.example%2Fp.wharfsideshare");
    // Its host in capitals: the message readers compare it as written.
    const std::string parleyLink("parley-spike-provider://Message?payload=x");

    {  // A sign-in callback ends the routing: the import link beside it is not looked at.
        RouterFixture f;
        f.make().routeOpenedURLs({import, signIn});
        f.scheduler.advance(1);
        EXPECT_TRUE(signInTaken(f));
        EXPECT_TRUE(f.alerts.shown.empty());
    }
    {  // A Parley message goes to the provider, and the settings link beside it is handled as well.
        RouterFixture f;
        f.make().routeOpenedURLs({parleyLink, settings, import});
        f.scheduler.advance(1);
        EXPECT_EQ(f.parley.messages, std::vector{parleyLink});
        EXPECT_EQ(f.parley.senders, std::vector<std::optional<parley::AppIdentity>>{std::nullopt})
            << "a link the desktop opened has no proved sender";
        ASSERT_EQ(f.parley.requests.size(), 1u);
        EXPECT_FALSE(f.parley.requests[0].allowControl);
        EXPECT_TRUE(f.parley.requests[0].allowObserve);
        EXPECT_EQ(f.settingsPages, std::vector{SettingsCategory::integrations});
        EXPECT_TRUE(f.log.contains("Parley settings link received (control: 0, observe: 1)", "AppDelegate"));
        EXPECT_TRUE(f.alerts.shown.empty()) << "the import link after the settings link is not taken";
        EXPECT_FALSE(signInTaken(f));
    }
    {  // A message written into the inbox goes on with its sender.
        RouterFixture f;
        parley::AuthenticatedAppMessage message{
            parleyLink, {{"com.example.Peer", "TEAM1"}, "/apps/peer.desktop", 42, nullptr}};
        f.make().routeParleyMessage(parleyLink, message);
        EXPECT_EQ(f.parley.messages, std::vector{parleyLink});
        EXPECT_EQ(f.parley.senders, std::vector<std::optional<parley::AppIdentity>>{message.sender.identity});
    }
    {  // Without the provider its links are logged and consumed.
        RouterFixture f;
        f.make(false).routeOpenedURLs({parleyLink, settings});
        EXPECT_EQ(f.settingsPages, std::vector{SettingsCategory::integrations});
        EXPECT_TRUE(f.log.mentions("A Parley message arrived before the provider runs"));
    }
    {  // Links of no form are ignored without a word.
        RouterFixture f;
        f.make().routeOpenedURLs({"wharfside://Import?url=https%3A%2F%2Fa.example%2Fp", "https://a.example/",
                                  "WHARFSIDE://auth/callback?code=1", "wharfside://settings/other",
                                  "Parley-Spike-Provider://m"});
        f.scheduler.advance(1);
        EXPECT_TRUE(f.alerts.shown.empty());
        EXPECT_TRUE(f.parley.requests.empty());
        EXPECT_TRUE(f.parley.messages.empty());
        EXPECT_FALSE(signInTaken(f));
        EXPECT_TRUE(f.log.messages("AppDelegate").empty());
    }
    // Only links are taken from a start's arguments.
    EXPECT_EQ(OpenedURLRouter::links({"wharfside", "--recover-docks", "wharfside://import?url=x",
                                      "https://a.example/", "parley-spike-provider://m", "--list-docks"}),
              (std::vector<std::string>{"wharfside://import?url=x", "parley-spike-provider://m"}));
    // A scheme in capitals is the same scheme; a settings link written so opens the Parley page.
    const std::string loud("WHARFSIDE://SETTINGS/PARLEY/?SCOPES=Observe");
    EXPECT_EQ(OpenedURLRouter::links(
                  {"wharfside", loud, "Parley-Spike-Provider://m", "wharfsidex://a", "wharfside"}),
              (std::vector<std::string>{loud, "Parley-Spike-Provider://m"}));
    {
        RouterFixture f;
        f.make().routeOpenedURLs(OpenedURLRouter::links({"wharfside", loud}));
        ASSERT_EQ(f.parley.requests.size(), 1u);
        EXPECT_FALSE(f.parley.requests[0].allowControl);
        EXPECT_TRUE(f.parley.requests[0].allowObserve);
        EXPECT_EQ(f.settingsPages, std::vector{SettingsCategory::integrations});
    }
    // Schemes and hosts as written, whatever address parsing makes of them.
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(OpenedURLRouter::writtenSchemeAndHost("wharfside://Import?url=x"),
              (Pair{"wharfside", "Import"}));
    EXPECT_EQ(OpenedURLRouter::writtenSchemeAndHost("wharfside://user@auth:80/callback"),
              (Pair{"wharfside", "auth"}));
    EXPECT_EQ(OpenedURLRouter::writtenSchemeAndHost("wharfside:import"), (Pair{"wharfside", ""}));
    EXPECT_EQ(OpenedURLRouter::writtenSchemeAndHost("no link"), (Pair{}));
}

TEST(OpenedURLRouter, ASenderThatCannotBeProvedIsLoggedOncePerProcessWithWhy) {
    RouterFixture f;
    // Started with a plugin folder anyone can write to, which the line names.
    QTemporaryDir plugins;
    ASSERT_TRUE(plugins.isValid());
    ASSERT_EQ(::chmod(plugins.path().toLocal8Bit().constData(), 0777), 0);
    QProcess preloaded;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_PLUGIN_PATH", plugins.path());
    preloaded.setProcessEnvironment(environment);
    preloaded.start("sleep", {"30"});
    ASSERT_TRUE(preloaded.waitForStarted(10000));
    // The other one is judged, as its proof judged it, to run code of no file not known to be its own.
    f.judgeSender = [pid = static_cast<int>(preloaded.processId())](const platform::ProcessHandle& sender) {
        return sender.pid() == pid ? platform::ForeignCode::compiledCode : sender.foreignCode();
    };
    auto& router = f.make();
    const auto self = platform::ProcessHandle::open(::getpid());
    ASSERT_TRUE(self);
    const auto other = platform::ProcessHandle::open(static_cast<int>(preloaded.processId()));
    ASSERT_TRUE(other);
    for (int i = 0; i < 3; ++i) {
        router.noteRefusedParleySender(*self);
        router.noteRefusedParleySender(*other);
    }
    const auto refusals = [&](const std::string& line) {
        const auto lines = f.log.messages("Parley");
        return std::count(lines.begin(), lines.end(), line);
    };
    EXPECT_EQ(refusals("parley.inbox.senderRefused pid=" + std::to_string(::getpid()) + " reason=unsigned"),
              1);
    EXPECT_EQ(refusals("parley.inbox.senderRefused pid=" + std::to_string(preloaded.processId()) +
                       " reason=compiledCode variables=QT_PLUGIN_PATH"),
              1);
    EXPECT_EQ(f.log.messages("Parley").size(), 2u);
    preloaded.kill();
    preloaded.waitForFinished();
    EXPECT_EQ(OpenedURLRouter::refusalReason(platform::ForeignCode::tracer), "traced");
    EXPECT_EQ(OpenedURLRouter::refusalReason(platform::ForeignCode::unknown), "unreadable");
}

TEST(OpenedURLRouter, ImportLinksNameAnHttpsPackageOrAreConsumedWithAnError) {
    struct Row {
        const char* link;
        std::optional<const char*> package;  // none: refused with the missing-package error
    };
    const std::vector<Row> rows = {
        {"wharfside://import?url=https%3A%2F%2Fshare.example%2Fa%2Fp.wharfsideshare",
         "https://share.example/a/p.wharfsideshare"},
        {"wharfside://import?url=https://127.0.0.1:8443/p.wharfsideshare",
         "https://127.0.0.1:8443/p.wharfsideshare"},
        {"wharfside://import", std::nullopt},
        {"wharfside://import?url=", std::nullopt},
        {"wharfside://import?other=https%3A%2F%2Fa.example%2Fp", std::nullopt},
        {"wharfside://import?url=http%3A%2F%2Fshare.example%2Fp", std::nullopt},
        {"wharfside://import?url=file%3A%2F%2F%2Fetc%2Fpasswd", std::nullopt},
        {"wharfside://import?url=https%3A%2F%2F%2Fp", std::nullopt},
    };
    for (const auto& row : rows) {
        RouterFixture f;
        auto& router = f.make();
        EXPECT_TRUE(router.handleImportDeepLink(row.link)) << row.link;
        f.scheduler.advance(1);
        if (!row.package) {
            EXPECT_TRUE(f.log.contains("Wharfside import deep link missing package URL", "AppDelegate"))
                << row.link;
            EXPECT_TRUE(f.alerts.shown.empty()) << row.link;
            continue;
        }
        ASSERT_EQ(f.alerts.shown.size(), 1u) << row.link;
        const auto& question = f.alerts.shown[0];
        EXPECT_EQ(question.message, "Import this dock into Wharfside?");
        EXPECT_EQ(question.buttons, (std::vector<std::string>{"Import to Wharfside", "Cancel"}));
        EXPECT_NE(question.informativeText.find(QUrl(*row.package).host().toStdString()), std::string::npos)
            << "the question names where the package comes from";
        EXPECT_TRUE(f.downloader.asked.empty()) << "Cancel downloads nothing";
    }
}

TEST(OpenedURLRouter, TheImportQuestionShowsAnInternationalisedHostBesideItsAsciiForm) {
    const struct {
        const char* address;
        const char* shown;
    } rows[] = {
        {"https://share.example/p", "share.example"},
        {"https://b\u00fccher.example/p", "b\u00fccher.example (xn--bcher-kva.example)"},
        {"https://xn--bcher-kva.example/p", "b\u00fccher.example (xn--bcher-kva.example)"},
        // Latin and Cyrillic letters that look alike read apart.
        {"https://\u0440\u0430ypal.example/p", "\u0440\u0430ypal.example (xn--ypal-43d9g.example)"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OpenedURLRouter::shownHost(QUrl(QString::fromUtf8(row.address))), row.shown) << row.address;
}

TEST(OpenedURLRouter, ImportAsksDownloadsImportsTellsAndRemovesTheFile) {
    const std::string link("wharfside://import?url=https%3A%2F%2Fshare.example%2Fp.wharfsideshare");
    struct Row {
        int docks;
        std::optional<std::string> downloadFailure, importFailure;
        std::string alert;
        bool withImporter = true;
    };
    const std::vector<Row> rows = {
        {1, {}, {}, "Dock imported / The shared dock was added to Wharfside."},
        {3, {}, {}, "Dock imported / 3 shared docks were added to Wharfside."},
        {1, "Host share.example not found", {}, "Import failed / Host share.example not found"},
        {1, {}, "The package holds no dock.", "Import failed / The package holds no dock."},
        {1, {}, {}, "Import failed / This version of Wharfside cannot import shared docks yet.", false},
    };
    for (const auto& row : rows) {
        RouterFixture f;
        f.importer.docks = row.docks;
        f.downloader.failure = row.downloadFailure;
        f.importer.failure = row.importFailure;
        auto& router = f.make(row.withImporter);
        f.alerts.answers = {0};
        router.routeOpenedURLs({link});
        EXPECT_TRUE(f.alerts.shown.empty()) << "the question comes on a later turn";
        f.scheduler.advance(0.1);
        ASSERT_EQ(f.alerts.shown.size(), 2u) << row.alert;
        EXPECT_EQ(f.alertTexts()[1], row.alert);
        const bool failed = row.alert.starts_with("Import failed");
        EXPECT_EQ(f.alerts.shown[1].style,
                  failed ? DockAlert::Style::warning : DockAlert::Style::informational);
        EXPECT_EQ(f.alerts.shown[1].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(f.managementShown, failed ? 0 : 1);
        for (const auto& file : f.downloader.files) EXPECT_FALSE(std::filesystem::exists(file)) << row.alert;
        if (!failed)
            EXPECT_TRUE(f.log.contains("Imported Moorpost package from deep link: docks=" +
                                       std::to_string(row.docks) + " elements=5"));
        else
            EXPECT_TRUE(f.log.mentions("Failed to import Moorpost package from deep link: "));
    }
}

TEST(OpenedURLRouter, ADownloadSentToAnotherHostIsAskedAboutAgainWithThatHost) {
    const std::string link("wharfside://import?url=https%3A%2F%2Fshare.example%2Fp.wharfsideshare");
    const auto question = [](const std::string& host) {
        return "Import this dock into Wharfside? / Wharfside will download the shared Moorpost package "
               "from " +
               host + " and add it to your docks.";
    };
    const std::string first = question("share.example"), second = question("cdn.other.example");
    const struct {
        const char* name;
        std::vector<int> answers;  // to each question in turn
        bool endless;              // every address sends the download on
        std::vector<std::string> alerts;
        std::size_t downloads;
    } cases[] = {
        {"agreed again",
         {0, 0},
         false,
         {first, second, "Dock imported / The shared dock was added to Wharfside."},
         2},
        {"declined the second time", {0, 1}, false, {first, second}, 1},
        {"sent on without end", {0, 0, 0, 0, 0, 0}, true, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RouterFixture f;
        f.downloader.redirect = [&](const QUrl& address) -> std::optional<QUrl> {
            if (c.endless) return QUrl(QString("https://hop%1.example/p").arg(f.downloader.asked.size()));
            if (address.host() == "share.example") return QUrl("https://cdn.other.example/p.wharfsideshare");
            return std::nullopt;
        };
        f.alerts.answers = std::deque<int>(c.answers.begin(), c.answers.end());
        f.make().routeOpenedURLs({link});
        f.scheduler.advance(0.1);
        EXPECT_EQ(f.downloader.asked.size(), c.downloads);
        if (!c.endless) {
            EXPECT_EQ(f.alertTexts(), c.alerts);
            EXPECT_EQ(f.importer.imported.size(), c.alerts.size() == 3 ? 1u : 0u);
            continue;
        }
        // One question for the link and one for each of three redirects, then the failure.
        ASSERT_EQ(f.alerts.shown.size(), 5u);
        EXPECT_EQ(f.alertTexts().back(),
                  "Import failed / The shared package's address sends the download on too many times.");
        EXPECT_TRUE(f.importer.imported.empty());
    }
}

TEST(ParleyConnectionRequest, ReadsTheSettingsLink) {
    struct Row {
        const char* link;
        bool request;
        bool control = false, observe = false;
        std::optional<std::string> requester = std::nullopt;
    };
    const std::string seventy(70, 'x');
    const std::vector<Row> rows = {
        {"wharfside://settings/parley", true, true, true},
        {"WHARFSIDE://SETTINGS/PARLEY/?SCOPES=Observe", true, false, true},
        {"wharfside://settings//parley//?scopes=", true, true, true},
        {"wharfside://settings/parley?scopes=%20", true, true, true},
        {"wharfside://settings/parley?scopes=read", true, false, false},
        {"wharfside://settings/parley?scopes=control,,control", true, true, false},
        {"wharfside://settings/parley?scopes=observe&scopes=control&requestedBy=Ann&RequestedBy=Bob", true,
         false, true, "Ann"},
        {"wharfside://settings/parley?requestedBy=%20%20", true, true, true},
        {"wharfside://settings/parley?requestedBy=%07%1B%E2%80%8B", true, true, true},
        {"wharfside://settings/parley?requestedBy=%20Tide%0Awalk%E2%80%AE%20", true, true, true, "Tidewalk"},
        {"wharfside://settings/other", false},
        {"wharfside://settings/parley/more", false},
        {"wharfside://settings", false},
        {"wharfside://auth/callback?code=1", false},
        {"https://settings/parley", false},
        {"wharfside:settings/parley", false},
    };
    for (const auto& row : rows) {
        const auto request = ParleyConnectionRequest::fromURL(QUrl(row.link), Date{42});
        ASSERT_EQ(request.has_value(), row.request) << row.link;
        if (!request) continue;
        EXPECT_EQ(request->allowControl, row.control) << row.link;
        EXPECT_EQ(request->allowObserve, row.observe) << row.link;
        EXPECT_EQ(request->requestedBy, row.requester) << row.link;
        EXPECT_EQ(request->receivedAt.secondsSinceReferenceDate, 42);
    }
    EXPECT_NE(ParleyConnectionRequest::fromURL(QUrl("wharfside://settings/parley"), {})->id,
              ParleyConnectionRequest::fromURL(QUrl("wharfside://settings/parley"), {})->id);
    // Names are cut to 64 user-perceived characters, then trimmed again.
    EXPECT_EQ(sanitizedRequester(seventy), std::string(64, 'x'));
    EXPECT_EQ(sanitizedRequester(std::string(63, 'y') + " tail"), std::string(63, 'y'));
    std::string accented;
    for (int i = 0; i < 70; ++i) accented += "e\u0301";
    std::string expected;
    for (int i = 0; i < 64; ++i) expected += "e\u0301";
    EXPECT_EQ(sanitizedRequester(accented), expected);
    EXPECT_EQ(sanitizedRequester(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace wharfside::testing
