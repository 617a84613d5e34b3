/*
 * Runs the favicon code from address building up to the widget and its settings page, against a
 * local TLS server. The network given to the code records each address asked for and then sends
 * the request to that server, so a test can compare what was asked with what was served. Views
 * find their network, clipboard and icon library in a shared environment that a scope object
 * replaces and later restores. Replies come through the event loop, so tests start a load, spin
 * until it ends and then check the result.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "../../platform/TestSupport.h"
#include "URLTestSupport.h"
#include "model/CustomIconManager.h"
#include "model/DockState.h"
#include "platform/UserDefaults.h"
#include "platform/sim/ManualClock.h"
#include "platform/sim/ManualScheduler.h"
#include "widgets/url/FaviconChain.h"
#include "widgets/url/URLConfigView.h"
#include "widgets/url/URLWidgetView.h"

namespace wharfside {
namespace {

using kit::kittest::Answer;
using kit::kittest::KitServer;
using testing::LoopbackNetwork;
using testing::URLEnvironmentScope;

// One flat colour in a lossless format, so a test can compare a pixel exactly, even after the
// picture has been scaled.
QByteArray redPNG() {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The status is set apart from the body, so a real picture can also be served as an error answer.
Answer picture(int status = 200) {
    return Answer{status, {}, {{"Content-Type", "image/png"}}, "normal", redPNG()};
}

// One local TLS server for the whole suite; each test sets its routes.
class FaviconWorld : public ::testing::Test {
  protected:
    // The server is created before the first test object, so the network member below can read its
    // address and certificates while a test is being constructed.
    static void SetUpTestSuite() { server = new KitServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // A fatal failure here makes the test framework skip the test body, while TearDown still
        // runs.
        ASSERT_TRUE(server->isRunning()) << "the local TLS server did not start";
        // The server outlives each test, so requests and routes left by the one before are dropped
        // first.
        server->clearRequests();
        server->setRoutes({});
        platform::UserDefaults::standard().set("faviconServiceBaseURL",
                                               server->url().toString().toStdString());
    }
    void TearDown() override { platform::UserDefaults::standard().remove("faviconServiceBaseURL"); }

    // These are the paths and queries that reached the server, after the network rewrote them. The
    // network's askedTexts gives the addresses as the code asked for them.
    std::vector<std::string> targets() const {
        std::vector<std::string> seen;
        for (const auto& request : server->requests()) seen.push_back(request.target);
        return seen;
    }

    static inline KitServer* server = nullptr;
    LoopbackNetwork network{server ? server->url() : QUrl(),
                            server ? server->certificates() : QList<QSslCertificate>{}};
};

TEST(FaviconAddresses, TheHostCannotAddParametersToTheServiceQuery) {
    EXPECT_EQ(faviconServiceURL("https://icons.test", "example.org").toString(QUrl::FullyEncoded),
              "https://icons.test/s2/favicons?domain=example.org&sz=128");
    // The "&" and "=" in the host are escaped to %26 and %3D, so the whole text stays the value of
    // domain and the query keeps its single sz=128.
    EXPECT_EQ(faviconServiceURL("https://icons.test", "a&sz=1=b.example").toString(QUrl::FullyEncoded),
              "https://icons.test/s2/favicons?domain=a%26sz%3D1%3Db.example&sz=128");
    const auto candidates = faviconCandidates("https://icons.test", "example.org");
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[1].toString(), "https://example.org/favicon.ico");
    EXPECT_EQ(candidates[2].toString(), "https://example.org/apple-touch-icon.png");

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    for (const auto& [setting, base] : std::vector<std::pair<std::string, std::string>>{
             {"https://icons.test/", "https://icons.test"},
             {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
             {"http://icons.test", kDefaultFaviconServiceBaseURL},
             {"file:///tmp", kDefaultFaviconServiceBaseURL}}) {
        defaults.set("faviconServiceBaseURL", setting);
        EXPECT_EQ(faviconServiceBaseURL(), base) << setting;
    }
    // The defaults are shared by the whole process, so the setting must not stay behind for later
    // tests. Removing it also covers the case where nothing is set.
    defaults.remove("faviconServiceBaseURL");
    EXPECT_EQ(faviconServiceBaseURL(), kDefaultFaviconServiceBaseURL);
}

TEST_F(FaviconWorld, TheServicesImageIsTheOnlyRequestAndASecondLoadIsDropped) {
    server->setRoutes({{"GET /s2/favicons", picture()}});
    FaviconChain chain([this]() -> QNetworkAccessManager& { return network; });
    EXPECT_TRUE(chain.load("example.org", faviconServiceBaseURL()));
    // The event loop has not run since the first call, so that load is still going. The second is
    // refused, not queued: only one address has been asked for by the end.
    EXPECT_FALSE(chain.load("other.example", faviconServiceBaseURL())) << "one chain at a time";
    ASSERT_TRUE(testing::spinUntil([&] { return !chain.isLoading(); }, 30000));
    ASSERT_FALSE(chain.image().isNull());
    EXPECT_EQ(chain.image().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(network.askedTexts().size(), 1u);
    EXPECT_EQ(targets(), std::vector<std::string>{"/s2/favicons?domain=example.org&sz=128"});
}

TEST_F(FaviconWorld, APageIsSkippedAndAPictureIsTakenWhateverItsStatus) {
    // The first answer has a good status but is a page, the second has a bad status but is a
    // picture. The chain goes by the content, so it passes over the first, takes the second and
    // never asks for the third candidate.
    server->setRoutes(
        {{"GET /s2/favicons", Answer{200, "<html>no icon</html>", {{"Content-Type", "text/html"}}}},
         {"GET /favicon.ico", picture(404)}});
    FaviconChain chain([this]() -> QNetworkAccessManager& { return network; });
    chain.load("example.org", faviconServiceBaseURL());
    ASSERT_TRUE(testing::spinUntil([&] { return !chain.isLoading(); }, 30000));
    EXPECT_FALSE(chain.image().isNull());
    const auto asked = network.askedTexts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "https://example.org/favicon.ico");
}

TEST_F(FaviconWorld, WhenEveryCandidateFailsThePlaceholderStays) {
    // Too large a body, an error page, and nothing at all.
    Answer huge{200, {}, {{"Content-Type", "image/png"}}, "stream"};
    huge.size = 3 * 1024 * 1024;
    // There is no route for the third candidate, /apple-touch-icon.png, so it brings no picture
    // either.
    server->setRoutes({{"GET /s2/favicons", huge}, {"GET /favicon.ico", Answer{500, "broken"}}});
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    // Declared before the views, so they are destroyed while the test's environment is still in
    // place.
    URLEnvironmentScope scope(&network);
    URLWidgetView view(URLWidget{Uuid::generate(), URLWidgetConfiguration{}}, dock);
    URLWidgetConfiguration link;
    // An address without a scheme is enough for the favicon: its host is still found and asked
    // over https.
    link.url = "example.org";
    URLWidgetView shown(URLWidget{Uuid::generate(), link}, dock);
    shown.show();
    EXPECT_TRUE(shown.isLoadingFavicon());
    ASSERT_TRUE(testing::spinUntil([&] { return !shown.isLoadingFavicon(); }, 30000));
    EXPECT_TRUE(shown.faviconImage().isNull());
    // The order is the service first, then the two addresses on the site itself. The site's own
    // host appears here because addresses are recorded before they are redirected to the local
    // server.
    EXPECT_EQ(network.askedTexts(),
              (std::vector<std::string>{"https://127.0.0.1:" + std::to_string(server->url().port()) +
                                            "/s2/favicons?domain=example.org&sz=128",
                                        "https://example.org/favicon.ico",
                                        "https://example.org/apple-touch-icon.png"}));
    view.show();
    EXPECT_FALSE(view.isLoadingFavicon()) << "no address, no chain";
}

TEST_F(FaviconWorld, AShownViewGetsItsSiteIcon) {
    server->setRoutes({{"GET /s2/favicons", picture()}});
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    URLEnvironmentScope scope(&network);
    URLWidgetConfiguration link;
    link.url = "https://example.org";
    URLWidgetView view(URLWidget{Uuid::generate(), link}, dock);
    view.resize(view.sizeHint());
    view.show();
    ASSERT_TRUE(testing::spinUntil([&] { return !view.faviconImage().isNull(); }, 30000));
    const QImage drawn = view.grab().toImage();
    // The sample is taken a little above the middle because a default tile also holds a title,
    // which leaves the icon 0.7 of the side.
    EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, static_cast<int>(drawn.height() * 0.4)), QColor(Qt::red));
}

TEST(URLWidgetView, SizesTitlesAndTheMenuFollowTheDockAndTheAddress) {
    DockState dock(Uuid::generate(), DockOrientation::horizontal, Color{}, "Dock");
    dock.setIconSize(48);
    URLEnvironmentScope scope;
    URLWidgetConfiguration c;
    c.url = "not an address";
    c.iconSource = URLWidgetIconSource::sfSymbol;
    URLWidgetView view(URLWidget{Uuid::generate(), c}, dock);
    EXPECT_DOUBLE_EQ(view.iconSide(), 48 * 0.7);
    // The title is 0.18 of the icon size but at least 9: 48 would give 8.64 and is raised to 9,
    // while 64 gives 11.52. The view follows the dock's new size without being rebuilt.
    EXPECT_DOUBLE_EQ(view.titleFontSize(), 9);
    dock.setIconSize(64);
    EXPECT_DOUBLE_EQ(view.titleFontSize(), 64 * 0.18);
    // The empty string is the separator. Text that is no address gets no "Copy URL" entry.
    EXPECT_EQ(menuTitles(view.menuEntries()), (std::vector<std::string>{"Open URL", "", "not an address"}));

    // Ten characters fit; a longer title is cut to nine and three dots. The last title has 11
    // characters but 21 bytes in UTF-8, so it shows that characters are counted and that no letter
    // is split.
    for (const auto& [title, shown] :
         std::vector<std::pair<std::string, std::string>>{{"abcdefghij", "abcdefghij"},
                                                          {"abcdefghijk", "abcdefghi..."},
                                                          {"äöüßéèêëïî-", "äöüßéèêëï..."}}) {
        c.title = title;
        EXPECT_EQ(URLWidgetView(URLWidget{Uuid::generate(), c}, dock).shownTitle().toStdString(), shown);
    }
    c.showTitle = false;
    c.url = "https://example.org/a?b=c";
    // Five digits make no colour, so the background falls back to the system blue. The eight
    // digits of the glyph colour end in the alpha: 80 in hexadecimal is 128, so 128/255.
    c.backgroundColorHex = "#12345";
    c.iconColorHex = "#00FF0080";
    URLWidgetView link(URLWidget{Uuid::generate(), c}, dock);
    // Without a title the icon takes the whole 64 of the dock's icon size.
    EXPECT_DOUBLE_EQ(link.iconSide(), 64);
    EXPECT_EQ(link.backgroundColor(), *Color::systemColor("blue")) << "a colour that does not read";
    EXPECT_EQ(link.glyphColor(), (Color{0, 1, 0, 128 / 255.0}));
    const auto entries = link.menuEntries();
    EXPECT_EQ(menuTitles(entries), (std::vector<std::string>{"Open URL", "Copy URL", "", c.url}));
    EXPECT_FALSE(entries[3].enabled) << "the address is shown, not chosen";
    entries[1].action();
    EXPECT_EQ(scope.clipboard.text(), "https://example.org/a?b=c");
    entries[0].action();
    EXPECT_EQ(scope.applications.opened(), std::vector<std::string>{"https://example.org/a?b=c"});
}

// The settings page over a sheet's working copy.
struct URLPage {
    explicit URLPage(URLWidgetConfiguration start) : stored(std::move(start)) {}
    URLWidgetConfiguration stored;
    std::vector<URLWidgetConfiguration> changes;
    // Both functions, like the one from onChange, hold a pointer to this page, so the page must
    // outlive the view and must not be moved. Storing a value is kept apart from reporting it,
    // which lets tests count the reports.
    ConfigurationBinding<URLWidgetConfiguration> binding() {
        return {[this] { return stored; }, [this](const URLWidgetConfiguration& c) { stored = c; }};
    }
    URLConfigView::OnChange onChange() {
        return [this](const URLWidgetConfiguration& c) { changes.push_back(c); };
    }
};

TEST(URLConfigView, OpeningAWidgetWithAnotherSourceReportsItOnce) {
    URLEnvironmentScope scope;
    URLWidgetConfiguration symbol;
    // The two settings contradict each other: a symbol is the source, yet the favicon is switched
    // on. Opening the page keeps the source, turns the favicon off and reports that correction
    // once.
    symbol.iconSource = URLWidgetIconSource::sfSymbol;
    symbol.useFavicon = true;
    URLPage page(symbol);
    URLConfigView view(page.binding(), page.onChange());
    view.show();
    ASSERT_EQ(page.changes.size(), 1u);
    EXPECT_FALSE(page.changes[0].useFavicon);
    EXPECT_EQ(page.changes[0].iconSource, URLWidgetIconSource::sfSymbol);
    EXPECT_EQ(view.selectedIconSource(), URLWidgetIconSource::sfSymbol);

    URLPage favicon{URLWidgetConfiguration{}};
    URLConfigView plain(favicon.binding(), favicon.onChange());
    plain.show();
    EXPECT_TRUE(favicon.changes.empty());
    // Asked relative to the page, so the answer depends on the row's own state and not on whether
    // the window is on screen.
    EXPECT_FALSE(plain.warningRow()->isVisibleTo(&plain)) << "no warning for an empty address";
    EXPECT_FALSE(plain.openButton()->isEnabled());
    EXPECT_EQ(plain.previewStatus()->text(), "Enter a valid URL");
    // Qt sends textEdited only for typing, not for setText, so the test emits it by hand. The text
    // is stored even though it lacks a scheme; the page warns about it and keeps the open button
    // disabled.
    emit plain.addressField()->textEdited("example.org");
    EXPECT_EQ(favicon.stored.url, "example.org");
    EXPECT_TRUE(plain.warningRow()->isVisibleTo(&plain));
    EXPECT_FALSE(plain.openButton()->isEnabled());
}

TEST(URLConfigView, PresetsAndWellsStoreTheirColoursWithOneReportEach) {
    URLEnvironmentScope scope;
    URLWidgetConfiguration start;
    start.iconSource = URLWidgetIconSource::sfSymbol;
    start.useFavicon = false;
    URLPage page(start);
    URLConfigView view(page.binding(), page.onChange());
    EXPECT_EQ(view.iconColorLabel()->text(), "#FFFFFF");
    EXPECT_EQ(view.backgroundColorLabel()->text(), "#007AFF");
    // Two colours change but one report is made, so a listener does not see a half-applied preset.
    view.applyColorPreset("#000000", "#FFFFFF");
    ASSERT_EQ(page.changes.size(), 1u);
    EXPECT_EQ(page.stored.iconColorHex, "#000000");
    EXPECT_EQ(page.stored.backgroundColorHex, "#FFFFFF");
    view.findChild<QToolButton*>("url.preset.Light")->click();
    EXPECT_EQ(page.changes.size(), 2u) << "a preset already in place is reported again";
    view.findChild<QToolButton*>("url.preset.Dark")->click();
    EXPECT_EQ(page.stored.backgroundColorHex, "#1C1C1E");

    // Written past the view, so it makes no report. The binding reads the stored text at each call
    // and gives white for one it cannot read.
    page.stored.iconColorHex = "#12345";
    EXPECT_EQ(view.iconColorBinding().get(), Color::white());
    // A colour set through the binding is stored with its alpha, in eight digits, unlike the six
    // of the presets.
    view.iconColorBinding().set(Color{1, 0, 0, 1});
    EXPECT_EQ(page.stored.iconColorHex, "#FF0000FF");
    EXPECT_EQ(view.iconColorLabel()->text(), "#FF0000FF");
    // One report each for the preset call, the Light button, the Dark button and the colour set
    // through the binding.
    EXPECT_EQ(page.changes.size(), 4u);
}

TEST_F(FaviconWorld, OnlyThePreviewForTheCurrentAddressCounts) {
    // The first address answers late with a picture; the second at once without one.
    Answer late = picture();
    late.mode = "delay";
    late.seconds = 1;
    server->setRoutes({{"GET /slow", late}});
    // The service address carries the site's host in its query, which is how the two previews are
    // told apart. An address without that host goes to /none, which has no route.
    network.pathFor = [](const QUrl& url) {
        return url.query().contains("first.example") ? QString("/slow") : QString("/none");
    };
    URLEnvironmentScope scope(&network);
    URLPage page{URLWidgetConfiguration{}};
    URLConfigView view(page.binding(), page.onChange());
    view.show();
    emit view.addressField()->textEdited("https://first.example");
    EXPECT_TRUE(view.isLoadingFavicon());
    emit view.addressField()->textEdited("https://second.example");
    // Both replies must have ended before the checks, or the late picture could still arrive after
    // them. The events handled next finish what those replies left queued.
    ASSERT_TRUE(testing::spinUntil([&] { return network.finished == 2; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.isLoadingFavicon());
    EXPECT_TRUE(view.faviconPreview().isNull()) << "the earlier address's picture arrived last";
    EXPECT_EQ(view.previewStatus()->text(), "Enter a valid URL to preview");
    // One report for each edited address; the previews add none.
    EXPECT_EQ(page.changes.size(), 2u);
}

TEST(URLConfigView, ALibraryIconIsImportedOrItsFailureShown) {
    testing::TempFolder folder;
    platform::sim::ManualClock clock{Date{0}};
    CustomIconManager icons(folder / "icons", clock);
    URLEnvironmentScope scope;
    // Set after the scope has saved the old environment, so the scope also takes this pointer
    // back. The icon manager is declared before the scope and therefore outlives that restore.
    URLWidgetEnvironment::shared().icons = &icons;
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::green);
    image.save(QString::fromStdString((folder / "icon.png").string()));
    std::optional<std::filesystem::path> chosen = folder / "icon.png";
    platform::sim::ManualScheduler scheduler;
    URLWidgetConfiguration start;
    start.iconSource = URLWidgetIconSource::customIconURL;
    start.useFavicon = false;
    URLPage page(start);
    // The file panel is replaced by a function that reads chosen by reference, so the test picks a
    // file, or cancels, by assigning to it. The scheduler moves only when the test advances it.
    URLConfigView view(page.binding(), page.onChange(), {nullptr, [&] { return chosen; }, &scheduler});
    view.show();
    // Reports made while opening are dropped, so the counts below cover only the imports.
    page.changes.clear();

    EXPECT_FALSE(view.downloadButton()->isEnabled());
    view.iconURLField()->setText("not a url");
    // Any text enables the button; whether it is a valid address is checked on the click.
    EXPECT_TRUE(view.downloadButton()->isEnabled());
    view.downloadButton()->click();
    EXPECT_EQ(view.iconImportError(), "Invalid URL format");
    EXPECT_EQ(view.customIconStatus(), "Invalid URL format");
    EXPECT_EQ(view.iconURLField()->text(), "not a url") << "a failure keeps the address";
    EXPECT_TRUE(page.changes.empty());

    view.selectIconFile();
    // The import ends later, through the event loop. The new icon's id, the source changed from
    // address to file and the favicon switched off are then stored with one report.
    ASSERT_TRUE(testing::spinUntil([&] { return page.stored.customIconId.has_value(); }));
    EXPECT_EQ(page.stored.iconSource, URLWidgetIconSource::customIconFile);
    EXPECT_FALSE(page.stored.useFavicon);
    EXPECT_EQ(page.changes.size(), 1u);
    EXPECT_EQ(view.selectedIconSource(), URLWidgetIconSource::customIconFile);
    EXPECT_EQ(view.customIconStatus(), "Icon imported successfully");
    EXPECT_EQ(icons.library().items.at(0).associatedAppName, "URLWidget");
    ASSERT_TRUE(view.customIconPreview());
    // The success message is temporary: once the test's time has moved on by 3 seconds, the
    // lasting status takes its place.
    scheduler.advance(3.0);
    EXPECT_EQ(view.customIconStatus(), "Custom icon loaded");

    chosen = std::nullopt;
    view.selectIconFile();
    EXPECT_EQ(page.changes.size(), 1u) << "a cancelled panel changes nothing";
    // A failed import shows its reason but reports no change, so the icon imported before stays
    // the chosen one.
    chosen = folder / "missing.png";
    view.selectIconFile();
    EXPECT_TRUE(testing::spinUntil([&] {
        return view.customIconStatus() == "The file does not contain a valid image";
    })) << view.customIconStatus().toStdString();
    EXPECT_EQ(page.changes.size(), 1u);
}

}  // namespace
}  // namespace wharfside
