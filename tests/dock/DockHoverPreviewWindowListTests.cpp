// Which windows of an application become hover preview cards, titled, pictured and ordered how.
#include <gtest/gtest.h>

#include "WindowServiceTestSupport.h"
#include "dock/previews/DockHoverPreviewWindowList.h"
#include "dock/previews/WindowImageCapture.h"
#include "platform/sim/SimWindowCapture.h"

namespace wharfside {
namespace {

using namespace window_service_testing;

// Without a frame the descriptor leaves the window's position and size to the window list.
PreviewWindowDescriptor descriptor(std::uint32_t id, std::string title,
                                   std::optional<Rect> frame = std::nullopt, PreviewWindowState state = {}) {
    PreviewWindowDescriptor d;
    d.windowID = id;
    d.title = std::move(title);
    d.frame = frame;
    d.state = state;
    return d;
}

// Keeps the order of the cards, so that comparing ids also checks the sorting.
std::vector<std::uint32_t> ids(const std::vector<DockHoverPreviewWindow>& cards) {
    std::vector<std::uint32_t> result;
    for (const auto& card : cards) result.push_back(card.id);
    return result;
}

QImage picture(QColor color) {
    QImage image(200, 150, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Runs the list builder against simulated windows, pictures and trust. Tests change settings,
// application or the simulated windows between builds, and the next build picks the changes up.
class PreviewWindowListTest : public WindowServiceTest {
  protected:
    // The capture object points at pictures and at the base class's windows, so both have to
    // outlive it. Pictures is declared before capture and is therefore destroyed after it.
    PreviewWindowListTest() {
        capture =
            std::make_unique<WindowImageCapture>(WindowImageCapture::Collaborators{&pictures, &windows, {}});
        // Lists are built on workers, which read the window list afresh.
        onMain = false;
    }

    // Built on first use, so a test can arrange its windows first, and then kept for the whole
    // test: pictures stored by one build are still there for the next.
    DockHoverPreviewWindowList& list() {
        if (!list_)
            list_ = std::make_unique<DockHoverPreviewWindowList>(
                DockHoverPreviewWindowList::Collaborators{service(), capture.get(), &accessibility});
        return *list_;
    }
    // Descriptors as given; the window list read afresh.
    std::vector<DockHoverPreviewWindow> build(std::optional<std::vector<PreviewWindowDescriptor>> descriptors,
                                              bool images = false, bool fresh = false) {
        // Time moves on before every build, so that the window list is not taken from the previous
        // one.
        clock.advance(1);
        DockHoverPreviewWindowList::Request request;
        request.application = application;
        request.displayName = application.name;
        request.descriptors = std::move(descriptors);
        // The two flags give three modes: no pictures, kept pictures only, or fresh captures with
        // the kept ones as a fallback. Fresh capture is requested here only together with images.
        request.includeImages = images;
        request.captureFreshImages = fresh;
        request.settings = settings;
        return list().buildPreviewWindows(request);
    }
    // Adds a record to the window manager's list only. A descriptor has to be passed to build
    // separately, which lets tests have one without the other. Using an id again replaces its
    // record.
    void addWindow(std::uint32_t id, Rect frame, std::optional<std::string> title = "Window") {
        windows.windowsByHandle[id] = window(kPid, frame, std::move(title));
    }

    platform::SimWindowCapture pictures;
    std::unique_ptr<WindowImageCapture> capture;
    PreviewListSettings settings;

  private:
    // Declared last and so destroyed first, before the capture object it points to.
    std::unique_ptr<DockHoverPreviewWindowList> list_;
};

// The count is rows times columns with a floor of 8: 2 x 2 gives 4 and is raised to 8, 3 x 3 gives
// 9 and stays. A zero setting also ends at the floor.
TEST(PreviewWindowCount, TheGridBoundsTheCardsButNeverBelowEight) {
    const struct {
        std::int64_t rows, columns;
        std::size_t count;
    } cases[] = {{2, 2, 8}, {3, 4, 12}, {3, 3, 9}, {1, 1, 8}, {0, 5, 8}, {4, 4, 16}};
    for (const auto& c : cases) {
        PreviewListSettings settings;
        settings.maxRows = c.rows;
        settings.maxColumns = c.columns;
        EXPECT_EQ(maxPreviewWindowCount(settings), c.count) << c.rows << " x " << c.columns;
    }
}

// Most recent first leaves the built order as it is. By creation time puts the highest id first.
// By position goes from the top down, with y growing downwards here: 3 at 40, then 2 and 1 around
// 100, then 4 at 600.
TEST(PreviewWindowSort, EachOrderAsTheSettingNamesIt) {
    const auto card = [](std::uint32_t id, std::string title, double x, double y) {
        DockHoverPreviewWindow w;
        w.id = id;
        w.title = std::move(title);
        w.frame = Rect(x, y, 400, 300);
        return w;
    };
    // Built in this order: tops 100.5 and 100 differ by half a point, so 2 (further left) goes first.
    const std::vector<DockHoverPreviewWindow> built = {card(1, "beta", 500, 100.5), card(2, "Alpha", 20, 100),
                                                       card(3, "alpha", 900, 40), card(4, "Gamma", 10, 600)};
    const struct {
        PreviewSortOrder order;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {PreviewSortOrder::mostRecentFirst, {1, 2, 3, 4}},
        // "Alpha" and "alpha" are equal without case: they keep their built order.
        {PreviewSortOrder::alphabetical, {2, 3, 1, 4}},
        {PreviewSortOrder::byCreationTime, {4, 3, 2, 1}},
        {PreviewSortOrder::byScreenPosition, {3, 2, 1, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(sortPreviewWindows(built, c.order)), c.expected) << static_cast<int>(c.order);

    // Tops 2 points apart: the higher one first, wherever it lies.
    EXPECT_EQ(ids(sortPreviewWindows({card(1, "a", 10, 102), card(2, "b", 500, 100)},
                                     PreviewSortOrder::byScreenPosition)),
              (std::vector<std::uint32_t>{2, 1}));
}

// Both sides must measure at least 100, so 99.5 x 200 is dropped while 100 x 100 stays.
// Descriptors 3 and 4 carry no frame, so their position comes from the window list.
TEST_F(PreviewWindowListTest, WindowsQualifyFromAHundredPointsOnAndFarOffScreenOnesAreMinimised) {
    addWindow(1, Rect(0, 0, 100, 100), "Square");
    addWindow(2, Rect(0, 0, 99.5, 200), "Narrow");
    addWindow(3, Rect(-10001, 50, 800, 600), "Parked");
    addWindow(4, Rect(200, 200, 800, 600), "Plain");
    const auto cards = build(std::vector{descriptor(1, "Square", Rect(0, 0, 100, 100)),
                                         descriptor(2, "Narrow", Rect(0, 0, 99.5, 200)),
                                         descriptor(3, "Parked"), descriptor(4, "Plain")});
    ASSERT_EQ(ids(cards), (std::vector<std::uint32_t>{1, 3, 4}));
    EXPECT_FALSE(cards[0].isMinimized);
    EXPECT_TRUE(cards[1].isMinimized) << "x = -10001 counts as minimised although the state says otherwise";
    EXPECT_FALSE(cards[2].isMinimized);

    // The setting works on the derived state: window 3 is left out because of its position,
    // although its descriptor does not call it minimised.
    settings.includeMinimizedWindows = false;
    EXPECT_EQ(
        ids(build(std::vector{descriptor(1, "Square"), descriptor(3, "Parked"), descriptor(4, "Plain")})),
        (std::vector<std::uint32_t>{1, 4}));
}

// The name is compared without regard to case. An excluded application ends the build with no
// cards, but the pictures kept earlier are neither used nor dropped.
TEST_F(PreviewWindowListTest, AnExcludedApplicationInAnyLetterCaseGetsNothingAndKeepsItsPictures) {
    addWindow(1, Rect(0, 0, 800, 600));
    pictures.images[1] = picture(Qt::red);
    ASSERT_EQ(build(std::vector{descriptor(1, "One")}, true, true).size(), 1u);
    ASSERT_EQ(list().cachedPreviewWindowIDs(kPid), (std::set<std::uint32_t>{1}));

    // Only the second entry matches, so the whole list has to be searched.
    settings.excludedAppNames = {"Mail", "tERMINAL"};
    EXPECT_TRUE(build(std::vector{descriptor(1, "One")}, true, true).empty());
    EXPECT_EQ(list().cachedPreviewWindowIDs(kPid), (std::set<std::uint32_t>{1}));
}

// Three things have to come together before a window is dropped as a tab strip: the application is
// a browser, the window is wide and low, and a far larger window of the same application overlaps
// it. Here the two share the range from y = 60 to 150, which is 90 of the strip's 150. The two
// later builds each take one condition away.
TEST_F(PreviewWindowListTest, ABrowsersTabStripOverItsLargerWindowGetsNoCardButAloneItDoes) {
    application.desktopId = "org.mozilla.firefox.desktop";
    // On the 1920 x 1080 screen: 1600 x 150 is a strip; the window it lies across is far larger.
    const Rect strip(100, 0, 1600, 150), page(100, 60, 1600, 900);
    addWindow(1, strip, "Tabs");
    addWindow(2, page, "Page");
    const std::vector both{descriptor(1, "Tabs", strip), descriptor(2, "Page", page)};
    EXPECT_EQ(ids(build(both)), (std::vector<std::uint32_t>{2}));

    // Not a browser: the strip is an ordinary window.
    const auto browser = application.desktopId;
    application.desktopId = "org.example.Terminal.desktop";
    EXPECT_EQ(ids(build(both)), (std::vector<std::uint32_t>{1, 2}));

    application.desktopId = browser;
    // With the page gone nothing larger lies under the strip, so it is treated as a window in its
    // own right and the application is not left without a card.
    windows.windowsByHandle.erase(2);
    EXPECT_EQ(ids(build(std::vector{descriptor(1, "Tabs", strip)})), (std::vector<std::uint32_t>{1}));
}

// With trust, window 2 gets no card because no descriptor names it, although the window list has
// it. Without trust the roles are swapped: the descriptor of window 1 no longer counts, and its
// record has no title, so only window 2 is left.
TEST_F(PreviewWindowListTest, WithTrustTheDescriptorsChooseTheWindowsAndTitlesFallBackToTheApplication) {
    addWindow(1, Rect(0, 0, 800, 600), std::nullopt);
    addWindow(2, Rect(50, 50, 800, 600), "Only the window manager knows me");
    // A descriptor of a window that is nowhere (no record, no desktop) is skipped.
    const auto cards = build(std::vector{descriptor(1, "  "), descriptor(9, "Gone")});
    ASSERT_EQ(ids(cards), (std::vector<std::uint32_t>{1}));
    // The descriptor's title is only spaces and the record has none, so the title is made from the
    // application's name.
    EXPECT_EQ(cards[0].title, "Terminal Window");
    EXPECT_TRUE(cards[0].isOnScreen);

    // Without trust only the window manager's titled windows are listed.
    accessibility.trusted = false;
    const auto untrusted = build(std::vector{descriptor(1, "Described")});
    ASSERT_EQ(ids(untrusted), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(untrusted[0].title, "Only the window manager knows me");
    EXPECT_FALSE(untrusted[0].canClose) << "a window without a descriptor has no buttons";
}

TEST_F(PreviewWindowListTest, FiltersForTitlesHiddenWindowsAndTheCurrentDesktop) {
    windows.desktopCount = 2;
    addWindow(1, Rect(0, 0, 800, 600), "Build log");
    addWindow(2, Rect(0, 0, 800, 600), "Notes");
    addWindow(3, Rect(0, 0, 800, 600), "Elsewhere");
    windows.windowsByHandle[3].desktop = 1;
    PreviewWindowState hiddenState;
    hiddenState.isHidden = true;
    // Window 2 is hidden by its descriptor and window 3 lies on another desktop by its record, so
    // each filter below has one window of its own to remove.
    const std::vector all{descriptor(1, "Build log"), descriptor(2, "Notes", std::nullopt, hiddenState),
                          descriptor(3, "Elsewhere")};

    EXPECT_EQ(ids(build(all)), (std::vector<std::uint32_t>{1, 2, 3}));
    settings.windowTitleFilters = {"", "BUILD"};
    // A filter matches part of a title in any letter case: "BUILD" removes "Build log".
    EXPECT_EQ(ids(build(all)), (std::vector<std::uint32_t>{2, 3}));
    settings.includeHiddenWindows = false;
    EXPECT_EQ(ids(build(all)), (std::vector<std::uint32_t>{3}));
    // Clears the title and hidden filters from the steps above, so that the desktop filter is
    // tested alone.
    settings = {};
    settings.showCurrentSpaceOnly = true;
    // The hidden window stays: only shown windows are held to the current desktop.
    EXPECT_EQ(ids(build(all)), (std::vector<std::uint32_t>{1, 2}));
}

// Follows the kept pictures through a window's life: stored by a fresh build, reused by a quick
// one, used as a fallback when a capture fails, and dropped once the window no longer qualifies.
TEST_F(PreviewWindowListTest, FreshPicturesAreKeptAndServeTheNextQuickBuildUntilTheWindowGoes) {
    for (std::uint32_t id = 1; id <= 3; ++id) {
        addWindow(id, Rect(0, 0, 800, 600), "W" + std::to_string(id));
        pictures.images[id] = picture(Qt::blue);
    }
    const std::vector all{descriptor(1, "W1"), descriptor(2, "W2"), descriptor(3, "W3")};
    settings.captureQuality = WindowImageCaptureQuality::best;
    const auto fresh = build(all, true, true);
    ASSERT_EQ(fresh.size(), 3u);
    for (const auto& card : fresh) {
        ASSERT_TRUE(card.image) << card.id;
        // A picture captured in this build is not marked as cached, even though it is also stored
        // for later ones.
        EXPECT_FALSE(card.isUsingCachedSnapshot);
    }
    // The best quality setting has to reach the capture request itself.
    EXPECT_TRUE(pictures.captures.back().highQuality);

    // The quick pass captures nothing and shows the kept pictures.
    pictures.captures.clear();
    const auto quick = build(all, true, false);
    EXPECT_TRUE(pictures.captures.empty());
    for (const auto& card : quick) {
        EXPECT_TRUE(card.image) << card.id;
        EXPECT_TRUE(card.isUsingCachedSnapshot);
    }

    // A failed capture falls back to the kept picture; no pictures wanted, none given.
    pictures.images.erase(1);
    const auto fallback = build(all, true, true);
    EXPECT_TRUE(fallback[0].image && fallback[0].isUsingCachedSnapshot);
    EXPECT_FALSE(fallback[1].isUsingCachedSnapshot);
    EXPECT_FALSE(build(all, false, false)[0].image);

    // Window 2 no longer qualifies: its picture goes, the others stay.
    windows.windowsByHandle.erase(2);
    build(std::vector{descriptor(1, "W1"), descriptor(3, "W3")}, true, false);
    EXPECT_EQ(list().cachedPreviewWindowIDs(kPid), (std::set<std::uint32_t>{1, 3}));
    // A build in which nothing qualifies leaves them alone.
    windows.windowsByHandle.clear();
    EXPECT_TRUE(build(std::vector{descriptor(1, "W1")}, true, false).empty());
    EXPECT_EQ(list().cachedPreviewWindowIDs(kPid), (std::set<std::uint32_t>{1, 3}));
    // Dropping the pictures for good takes this explicit call with the process's id.
    list().removeCachedPreviewImages(kPid);
    EXPECT_TRUE(list().cachedPreviewWindowIDs(kPid).empty());
}

// The bound limits cards and captures, while pruning goes by the windows that qualify. With a grid
// of 2 x 2 the floor of 8 applies, so 8 of the 10 windows are captured and all 10 stored pictures
// remain.
TEST_F(PreviewWindowListTest, BeyondTheBoundWindowsGetNoCardAndNoCaptureButKeepTheirPictures) {
    settings.maxRows = 2;
    settings.maxColumns = 2;
    std::vector<PreviewWindowDescriptor> all;
    for (std::uint32_t id = 1; id <= 10; ++id) {
        addWindow(id, Rect(0, 0, 800, 600), "W");
        all.push_back(descriptor(id, "W" + std::to_string(id)));
        list().storeCachedPreviewImage(picture(Qt::green), id, kPid);
    }
    const auto cards = build(all, true, true);
    EXPECT_EQ(cards.size(), 8u);
    EXPECT_EQ(pictures.captures.size(), 8u);
    EXPECT_EQ(list().cachedPreviewWindowIDs(kPid).size(), 10u) << "windows past the bound still qualify";
}

// Processes belong together by their desktop entry, not by process id. The stranger has an entry
// of its own, so window 3 must not appear in any of the lists.
TEST_F(PreviewWindowListTest, TheWindowsOfEveryProcessOfTheApplicationAreItsCardsAndItsMenusWindows) {
    // Two terminal processes of one desktop entry; a third process of another entry.
    constexpr int kSecondPid = 4200, kStrangerPid = 4300;
    const platform::RunningApplication second = startSecondProcess(kSecondPid);
    platform::RunningApplication stranger;
    stranger.pid = kStrangerPid;
    stranger.desktopId = "org.example.Editor.desktop";
    applications.startRunning(stranger);
    addWindow(1, Rect(0, 0, 800, 600), "First");
    windows.windowsByHandle[2] = window(kSecondPid, Rect(100, 100, 800, 600), "Second");
    windows.windowsByHandle[3] = window(kStrangerPid, Rect(200, 200, 800, 600), "Editor");

    // The second process's record reaches the same application, kept under the first.
    const auto descriptors = service().refreshPreviewDescriptors(second);
    std::vector<std::uint32_t> described;
    for (const auto& d : descriptors) described.push_back(d.windowID);
    std::sort(described.begin(), described.end());
    EXPECT_EQ(described, (std::vector<std::uint32_t>{1, 2}));
    // Asking through either process gives the same stored list, so there is one list for the
    // application and not one for each process.
    EXPECT_EQ(service().cachedPreviewWindows(application), service().cachedPreviewWindows(second));
    EXPECT_EQ(service().cachedPreviewWindows(application).size(), 2u);

    // No descriptors are handed in this time, so the builder has to get them itself.
    auto cards = ids(build(std::nullopt));
    // The test is about which windows are found, not their order, so the ids are sorted before
    // they are compared.
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<std::uint32_t>{1, 2}));
    accessibility.trusted = false;
    cards = ids(build(std::vector<PreviewWindowDescriptor>{}));
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<std::uint32_t>{1, 2})) << "from the window list alone as well";
}

}  // namespace
}  // namespace wharfside
