/*
 * Drives the shelf's widget view, panel, cells and settings page with sent Qt events, clicks and
 * menu actions, and checks what they draw, ask, log and change. The ShelfViews tests share a
 * fixture with one data source; fill() puts files into it, and a view or panel is then built on
 * top. Results of worker threads arrive through the event loop, so a test waits for transfers and
 * processes events, or spins, before it looks. Pixel checks render onto a transparent image, where
 * alpha shows what was drawn. The settings tests keep their configuration in a ShelfPage, and the
 * cloud card tests sign a shared kit session in and out.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <future>
#include <memory>

#include "../../support/Locales.h"
#include "../../support/Spin.h"
#include "../../support/StallingFileIcons.h"
#include "ShelfTestSupport.h"
#include "controls/SegmentedPicker.h"
#include "dock/views/MenuEntries.h"
#include "dock/views/SymbolPainter.h"
#include "model/DockState.h"
#include "platform/FileIcons.h"
#include "platform/FileReaders.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimPointer.h"
#include "services/BrindleServicesCoordinator.h"
#include "services/kit/BrindleServices.h"
#include "services/kit/KitTasks.h"
#include "services/kit/TokenStore.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/shelf/ShelfCloudSyncing.h"
#include "widgets/shelf/ShelfConfigView.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfItemCell.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfWidget.h"
#include "widgets/shelf/ShelfWidgetView.h"

namespace wharfside::testing {
namespace {

// The source is given the addresses of the scheduler, alerts, sync recorder and notifications
// declared before it. Members are built in the order of declaration and destroyed in reverse, so
// the source has to stay last: it then starts after them and ends before them.
class ShelfViews : public ::testing::Test {
  protected:
    ShelfViews() : source(ShelfScope{ShelfKind::personal}, collaborators()) {}
    // The panel controller is shared by the whole process and may still show this fixture's
    // source. The destructor's body runs before the members go, so the panel is closed while the
    // source still exists.
    ~ShelfViews() override { ShelfPanelController::shared().close(); }

    // Filled by position, so the order must match the fields of Collaborators. The empty braces
    // leave the fifth one at its default.
    ShelfDataSource::Collaborators collaborators() {
        return {folders.files, &scheduler, &alerts, &sync, {}, &notifications};
    }
    // Puts files of these names on the shelf and waits until they are in.
    void fill(const std::vector<std::string>& names) {
        std::vector<fs::path> files;
        // Each file's contents are its own name, so a test can tell from what it reads which file
        // arrived.
        for (const auto& name : names) files.push_back(folders.write(fs::path("in") / name, name));
        dropNow(source, files, ShelfAction::copy);
        // First the transfers end, then the event loop delivers what they sent to this thread.
        // Without the second step the list might still lack the new entries.
        source.waitForTransfers();
        QCoreApplication::processEvents();
    }
    // The view is given a size but is not shown. Rendering and sent events work all the same.
    std::unique_ptr<ShelfWidgetView> view(ShelfConfiguration configuration = {}) {
        auto shown = std::make_unique<ShelfWidgetView>(Uuid::generate(), ShelfKind::personal,
                                                       std::move(configuration), dock, source);
        shown->resize(48, 48);
        return shown;
    }

    ShelfFolders folders;
    platform::sim::ManualScheduler scheduler;
    ScriptedShelfAlerts alerts;
    RecordingShelfCloudSync sync{scheduler};
    platform::NotificationCenter notifications;
    DockState dock{Uuid::generate(), DockOrientation::horizontal, Color::black(), "Dock"};
    ShelfDataSource source;
};

TEST_F(ShelfViews, TheSymbolAndTheBadgeFollowTheKindTheCountAndTheSetting) {
    EXPECT_EQ(ShelfWidgetView::iconName(ShelfKind::personal, false), "tray");
    EXPECT_EQ(ShelfWidgetView::iconName(ShelfKind::personal, true), "tray.full");
    EXPECT_EQ(ShelfWidgetView::iconName(ShelfKind::cloud, false), "icloud");
    EXPECT_EQ(ShelfWidgetView::iconName(ShelfKind::cloud, true), "icloud.fill");
    ShelfConfiguration badge, noBadge;
    noBadge.showBadge = false;
    // The table refers to the two configurations above instead of copying them. An empty shelf has
    // no badge, 150 entries show as "99", and with the setting off 5 entries show nothing.
    const struct {
        const ShelfConfiguration& configuration;
        std::size_t count;
        std::optional<std::string> text;
    } cases[] = {{badge, 0, std::nullopt},
                 {badge, 1, "1"},
                 {badge, 99, "99"},
                 {badge, 150, "99"},
                 {noBadge, 5, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ShelfWidgetView::badgeText(c.configuration, c.count), c.text) << c.count;
}

// The most opaque pixel the view draws on a clear ground.
QColor strongestPixel(QWidget& widget) {
    // Looks for the pixel with the highest alpha, which lies inside the symbol and not on its
    // softened edge. On a tie the first one wins, row by row from the top; a view that draws
    // nothing gives transparent black.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // With DrawChildren as the only flag the window's background is left out, so the ground stays
    // clear and only the view's own drawing counts.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > strongest.alpha()) strongest = c;
    return strongest;
}

TEST_F(ShelfViews, TheSymbolIsDrawnInTheConfiguredColourAndWhiteWhenItDoesNotRead) {
    // A pale red at 80 %, which stands out from a near-black plate as it is.
    dock.setBackgroundColor({0.1, 0.1, 0.1, 1});
    dock.setBackgroundOpacity(1);
    dock.setBlurEnabled(false);
    ShelfConfiguration red;
    // Two hex digits each for red, green, blue and alpha: FF is 255, C0 is 192 and CC is 204,
    // which is 80 % of 255. These are the values expected below, with a little room for rounding
    // in alpha.
    red.iconColorHex = "#FFC0C0CC";
    red.showBadge = false;
    auto tinted = view(red);
    const QColor drawn = strongestPixel(*tinted);
    EXPECT_EQ(drawn.red(), 255);
    EXPECT_EQ(drawn.green(), 192);
    EXPECT_NEAR(drawn.alpha(), 204, 2);
    ShelfConfiguration word = red;
    // Text that cannot be read as a colour gives opaque white instead of an invisible symbol.
    word.iconColorHex = "not a colour";
    auto white = view(word);
    const QColor plain = strongestPixel(*white);
    EXPECT_EQ(plain.alpha(), 255);
    EXPECT_EQ(plain.green(), 255);
    EXPECT_EQ(plain.blue(), 255);
}

TEST_F(ShelfViews, AWebLinkAloneAddsNothingAndAFileBesideItIsAdded) {
    auto shown = view();
    shown->handleDrop({"https://example.com/page"});
    // logged() compares whole entries apart from the time stamp, so the reasons and counts are
    // pinned exactly as spelled.
    EXPECT_TRUE(folders.logged("drop.provider.skip reason=missing_or_non_file_url"));
    EXPECT_TRUE(folders.logged("drop.finish reason=no_file_urls providers=1"));
    EXPECT_TRUE(source.items().empty());
    const auto file = folders.write("report.pdf");
    shown->handleDrop({"https://example.com/page",
                       QUrl::fromLocalFile(QString::fromStdString(file.string())).toString().toStdString()});
    source.waitForTransfers();
    QCoreApplication::processEvents();
    ASSERT_EQ(source.items().size(), 1u);
    EXPECT_EQ(source.items().front().originalName, "report.pdf");
    // "providers" counts everything that was dropped and "fileURLs" only the local files among it,
    // here 2 and 1. The link did not stop the file beside it.
    EXPECT_TRUE(folders.logged("drop.finish providers=2 fileURLs=1 added=1"));
}

TEST_F(ShelfViews, ADropProposedAsAMoveIsTakenAsACopySoTheSourceKeepsItsFile) {
    auto shown = view();
    const auto file = folders.write("keep.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    // Both actions are allowed and a move is proposed. A drag source that is told "move" removes
    // its own file afterwards, so the view has to answer with a copy at the enter and again at the
    // drop.
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(shown.get(), &enter);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(shown->isDropTargeted());
    EXPECT_TRUE(source.isDragHovering());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(shown.get(), &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // The drop ends the hover as a leave would, so the highlight goes before the transfer is done.
    EXPECT_FALSE(shown->isDropTargeted());
    source.waitForTransfers();
    QCoreApplication::processEvents();
    EXPECT_EQ(source.items().size(), 1u);
    EXPECT_TRUE(fs::exists(file));
}

// How wide the drawing on a clear ground is.
int drawnWidth(QWidget& widget) {
    // Measures from the leftmost to the rightmost pixel with any alpha. The bounds start crossed,
    // so a blank 48 pixel image gives -1 - 48 + 1 = -48, less than anything drawn.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) left = std::min(left, x), right = std::max(right, x);
    return right - left + 1;
}

// Goes through 1.0, 1.1, 1.15, 1.1 and 1.0. When the drag leaves, the pointer still counts as over
// the icon, so the scale falls back to the hover size first and to rest only after the leave
// event.
TEST_F(ShelfViews, TheIconSpringsLargerUnderThePointerAndLargerStillUnderADrag) {
    ShelfConfiguration plain;
    plain.showBadge = false;
    auto shown = view(plain);
    const int resting = drawnWidth(*shown);
    // Compared without a tolerance, so the spring has to end exactly on its target and not merely
    // come close to it.
    const auto settlesAt = [&](double scale) {
        return spinUntil([&] { return shown->spring().scale() == scale; });
    };
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(shown.get(), &enter);
    EXPECT_TRUE(settlesAt(1.1));
    const int hovered = drawnWidth(*shown);
    // Checks the drawing as well as the number: a scale that changed without a repaint at the new
    // size would fail here.
    EXPECT_GT(hovered, resting);
    const auto file = folders.write("over.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent dragEnter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown.get(), &dragEnter);
    EXPECT_TRUE(settlesAt(1.15));
    EXPECT_GT(drawnWidth(*shown), hovered);
    QDragLeaveEvent dragLeave;
    QCoreApplication::sendEvent(shown.get(), &dragLeave);
    EXPECT_TRUE(settlesAt(1.1));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(shown.get(), &leave);
    EXPECT_TRUE(settlesAt(1.0));
    EXPECT_EQ(drawnWidth(*shown), resting);
}

// An empty title is a separator, which puts "Clear Shelf" at index 2 and the count at index 4. On
// an empty shelf neither can be chosen.
TEST_F(ShelfViews, TheMenuOffersTheShelfThenItsCountAndClearsOnlyAfterClear) {
    auto shown = view();
    auto entries = shown->menuEntries();
    EXPECT_EQ(menuTitles(entries),
              (std::vector<std::string>{"Show Shelf", "", "Clear Shelf", "", "0 item(s)"}));
    EXPECT_FALSE(entries[2].enabled);
    EXPECT_FALSE(entries[4].enabled);
    fill({"a.txt", "b.txt"});
    entries = shown->menuEntries();
    EXPECT_TRUE(entries[2].enabled);
    EXPECT_EQ(entries[4].title, "2 item(s)");
    // The script answers with button indexes. The buttons are "Clear" and "Cancel", so 1 leaves
    // both entries on the shelf and 0 then removes them. The same menu entry is used twice and
    // asks each time.
    alerts.answers = {1, 0};
    entries[2].action();
    EXPECT_EQ(source.items().size(), 2u);
    entries[2].action();
    EXPECT_TRUE(source.items().empty());
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[0].message, "Clear All Items?");
    EXPECT_EQ(alerts.shown[0].buttons, (std::vector<std::string>{"Clear", "Cancel"}));
}

TEST_F(ShelfViews, AnEmptyPanelOffersNeitherClearNorCopyNorSelection) {
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    panel.resize(280, 330);
    // Children of a hidden window report themselves as not visible, so the panel must be shown
    // before the visibility checks mean anything.
    panel.show();
    EXPECT_TRUE(panel.emptyLabel()->isVisible());
    EXPECT_TRUE(panel.emptyLabel()->text().startsWith("Shelf is Empty"));
    EXPECT_FALSE(panel.clearButton()->isEnabled());
    EXPECT_FALSE(panel.copyButton()->isVisible());
    EXPECT_FALSE(panel.selectAllButton()->isVisible());
}

TEST_F(ShelfViews, TheCardIsTranslucentOnlyWithACompositorAndItsEmptyBorderTurnsBlueUnderADrag) {
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    panel.resize(280, 330);
    panel.show();
    // Renders the whole panel anew at each call, so every comparison sees the state at that
    // moment.
    const auto snapshot = [&] {
        QImage image(panel.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        panel.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    // The dashed border's top edge, 8 inside the empty state: some of its dashes in blue.
    const auto borderHasBlue = [&](const QImage& image) {
        // Looks along one row of pixels and leaves out 10 at each end, where the border bends. The
        // line is dashed, so a single blue pixel is enough.
        const QRect border = panel.emptyState()->geometry().adjusted(8, 8, -8, -8);
        for (int x = border.left() + 10; x < border.right() - 10; ++x) {
            const QColor c = image.pixelColor(x, border.top());
            if (c.blue() > 200 && c.red() < 90) return true;
        }
        return false;
    };
    const QPoint inside(30, 50);
    EXPECT_LT(snapshot().pixelColor(inside).alpha(), 255);
    EXPECT_EQ(snapshot().pixelColor(QPoint(1, 1)).alpha(), 0) << "the rounded corner is left clear";
    // Without a compositor a window cannot be seen through, so the same point has to become fully
    // opaque.
    panel.setComposited(false);
    EXPECT_EQ(snapshot().pixelColor(inside).alpha(), 255);
    EXPECT_FALSE(borderHasBlue(snapshot()));
    const auto file = folders.write("over.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(140, 160), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &enter);
    EXPECT_TRUE(borderHasBlue(snapshot()));
    // Outside the outline nothing is drawn, which is where the window's shape cuts it.
    EXPECT_FALSE(panel.outline().contains(QPointF(1, 1)));
    // The panel is 330 high, so this point is 5 from the bottom edge, in the middle of its width,
    // and still within the outline.
    EXPECT_TRUE(panel.outline().contains(QPointF(140, 325)));
}

TEST_F(ShelfViews, ThePanelsMenusAndQuestionsNameWhatIsSelected) {
    fill({"a.pdf", "b.txt", "c.txt", "d.txt"});
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    panel.resize(280, 330);
    panel.show();
    // Entries are addressed by their position in the source, which is the order they were filled
    // in: 0 is a.pdf and 3 is d.txt.
    const auto ids = [&](int i) { return source.items()[i].id; };
    // One unselected entry: its own menu.
    std::vector<std::string> titles;
    for (const auto& entry : panel.itemMenu(ids(0))) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Show in Files", "", "Remove from Shelf"}));
    for (int i : {1, 2, 3}) panel.grid()->item(i)->setSelected(true);
    EXPECT_TRUE(panel.copyButton()->isVisible());
    EXPECT_EQ(panel.copyButton()->text(), QString::fromUtf8("Copy 3 to\u2026"));
    EXPECT_EQ(panel.selectAllButton()->text(), "Select All");
    // Entry 2 is one of the three selected, so its menu speaks for the whole selection. For the
    // unselected entry 0 above, the menu was about that entry alone.
    const auto selectedMenu = panel.itemMenu(ids(2));
    ASSERT_EQ(selectedMenu.size(), 1u);
    EXPECT_EQ(selectedMenu[0].title, "Remove 3 Items from Shelf");
    // Index 1 turns the question down, so all four entries stay. The 0 given further down agrees
    // and removes one.
    alerts.answers = {1};
    selectedMenu[0].action();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Remove 3 Items?");
    EXPECT_EQ(alerts.shown[0].informativeText, "This will permanently remove these items from the Shelf.");
    EXPECT_EQ(source.items().size(), 4u);
    alerts.answers = {0};
    // With a single entry the question names the file and speaks of "this item", where several are
    // only counted.
    panel.confirmRemove({source.items()[0]});
    EXPECT_EQ(alerts.shown[1].message, "Remove a.pdf?");
    EXPECT_EQ(alerts.shown[1].informativeText, "This will permanently remove this item from the Shelf.");
    EXPECT_EQ(source.items().size(), 3u);
    panel.grid()->clearSelection();
    panel.grid()->item(0)->setSelected(true);
    // One of the three remaining entries is selected. From a part selection the toggle selects the
    // rest, and the button then offers the opposite.
    panel.toggleSelectAll();
    EXPECT_EQ(panel.selectAllButton()->text(), "Deselect All");
}

TEST_F(ShelfViews, ACellsBadgeFollowsItsCloudStateAndASyncedEntryWithoutARemoteFileHasNone) {
    const auto badgeOf = [](ShelfCloudSyncStatus status, std::optional<std::string> remote) {
        ShelfItem item;
        item.cloudSyncStatus = status;
        item.cloudFileID = std::move(remote);
        return shelfStatusBadge(item);
    };
    // The remote id matters for "synced" alone, which shows its mark only with one. A local entry
    // has no badge even with an id, and a failed one shows its badge although it has one.
    const struct {
        ShelfCloudSyncStatus status;
        std::optional<std::string> remote;
        ShelfStatusBadge badge;
    } cases[] = {{ShelfCloudSyncStatus::localOnly, "f1", ShelfStatusBadge::none},
                 {ShelfCloudSyncStatus::syncing, std::nullopt, ShelfStatusBadge::spinner},
                 {ShelfCloudSyncStatus::synced, "f1", ShelfStatusBadge::synced},
                 {ShelfCloudSyncStatus::synced, std::nullopt, ShelfStatusBadge::none},
                 {ShelfCloudSyncStatus::disconnected, std::nullopt, ShelfStatusBadge::disconnected},
                 {ShelfCloudSyncStatus::failed, "f1", ShelfStatusBadge::failed}};
    for (const auto& c : cases)
        EXPECT_EQ(badgeOf(c.status, c.remote), c.badge) << toRaw(c.status) << " " << c.remote.value_or("-");
}

TEST_F(ShelfViews, TheFilledCloudSymbolsAreSolidWhereTheirBumpsOverlap) {
    // Where shapes overlap in one path, the odd-even fill rule leaves a hole. The pixel checked
    // below lies in such an overlap, so it is opaque only if the bumps are filled as one area.
    for (const Symbol symbol : {Symbol::icloudFill, Symbol::icloudSlashFill}) {
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintSymbol(painter, symbol, QRectF(0, 0, 100, 100), Qt::white);
        painter.end();
        // Inside the right and the middle bump at once, away from the slash.
        EXPECT_EQ(image.pixelColor(76, 50).alpha(), 255) << symbolName(symbol);
    }
}

// The colour of a cell's badge below its symbol, just left of the icon's lower right corner; and
// a pixel just right of the icon, which only a badge covers.
QColor shelfBadgePixel(const QImage& image, const QRect& cellRect, bool outsideIcon = false) {
    // Follows the cell's layout: 4 of margin, then the icon's lower right corner 22 right of the
    // centre and 40 below the top. For a cell 80 wide at (0, 0) the corner is (62, 44), the badge
    // pixel (56, 42) and the one outside the icon (63, 37). If the layout moves, these numbers
    // must follow.
    const QRectF cell = QRectF(cellRect).adjusted(4, 4, -4, -4);
    const QPointF corner(cell.center().x() + 22, cell.top() + 40);
    return image.pixelColor((corner + (outsideIcon ? QPointF(0.5, -7.5) : QPointF(-6.5, -2.5))).toPoint());
}

// Allows a difference of up to 11 in each colour channel for blending. The alpha limit keeps a
// blank or half drawn pixel from passing as a dark colour.
bool nearColour(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12 && a.alpha() > 240;
}

// Pictures by file name extension, so that a test sees which path a cell asked for.
struct ExtensionIcons final : platform::FileIcons {
    using platform::FileIcons::FileIcons;
    // The requested paths in order. They show where a cell looked when the colour alone cannot
    // tell.
    std::vector<std::string> asked;
    QImage loadIcon(const std::string& path) override {
        asked.push_back(path);
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(path.ends_with(".png") ? Qt::green : Qt::red);
        return image;
    }
};

TEST_F(ShelfViews, ACellShowsTheDesktopsPictureOfItsStoredFileElseOfWhereItCameFrom) {
    ExtensionIcons icons(scheduler);
    // Set before the panel is built, as the cells look up the shared icons. It is reset before the
    // checks so that no later code reaches this local object; the cells already hold their
    // pictures.
    platform::FileIcons::setShared(&icons);
    fill({"photo.png", "notes.txt"});
    // With its stored file gone, the second entry has only the path it came from.
    fs::remove(*source.storage().fileURL(source.items()[1]));
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    platform::FileIcons::setShared(nullptr);
    const auto colour = [&](int row) {
        return panel.grid()->item(row)->icon().pixmap(40, 40).toImage().pixelColor(20, 20);
    };
    EXPECT_EQ(colour(0), QColor(Qt::green));
    EXPECT_EQ(colour(1), QColor(Qt::red));
    // The colour alone would not prove the fallback, since the stored name ends in ".txt" as well
    // and would be red too. The recorded paths must include the original one.
    EXPECT_NE(std::find(icons.asked.begin(), icons.asked.end(), source.items()[1].originalPath),
              icons.asked.end());
}

// A cell's picture is never read on the main thread: a generic one stands in until a worker has read
// the file, and a file on a disk that does not answer keeps it while the panel goes on being rebuilt.
TEST_F(ShelfViews, ACellShowsAGenericPictureUntilAWorkerHasReadItsFileAndAHungFileHoldsNothing) {
    StallingFileIcons icons(scheduler);
    platform::FileIcons::setShared(&icons);
    fill({"photo.png", "stalled-notes.txt"});
    // Without its stored file the second entry is looked up by its original path, and that is the
    // read that hangs.
    fs::remove(*source.storage().fileURL(source.items()[1]));
    QElapsedTimer clock;
    clock.start();
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    EXPECT_LT(clock.elapsed(), 1000) << "nothing waits on a file";
    const auto shows = [&](int row) {
        const QImage shown = panel.grid()->item(row)->icon().pixmap(40, 40).toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2) == icons.picture().pixelColor(0, 0);
    };
    EXPECT_FALSE(shows(0)) << "a stand-in until the worker has read it";
    EXPECT_TRUE(spinUntil([&] { return shows(0); }, 3000)) << "the picture follows";
    EXPECT_FALSE(shows(1));

    // A change rebuilds the cells: the kept picture at once, the hung file still a stand-in, past the
    // readers' deadline as well.
    fill({"more.txt"});
    EXPECT_TRUE(shows(0));
    // Waits 200 ms beyond the readers' deadline in real time. Giving up on the read must not put a
    // wrong picture in the cell.
    spinFor(platform::FileIcons::kReadDeadlineMilliseconds + 200);
    EXPECT_FALSE(shows(1));
    StallingFileIcons::release();
    EXPECT_TRUE(spinUntil([&] { return shows(1); }, 3000)) << "the hung file's picture once its disk answers";
    EXPECT_EQ(icons.callingThreadReads(), 0) << "no file read on the main thread";
    // Reset only at the end, because the late answer of the hung file still has to go through
    // these icons.
    platform::FileIcons::setShared(nullptr);
}

TEST_F(ShelfViews, TheCellsDrawEachBadgeAndSpinOnlyWhileAnEntrySyncs) {
    fill({"local.txt", "spin.txt", "up.txt", "off.txt", "bad.txt"});
    const auto ids = [&](int i) { return source.items()[i].id; };
    // Each entry from 1 to 4 gets another state. Entry 0 is left as it was added and serves as the
    // case without a badge.
    source.markCloudSyncing(ids(1));
    source.markCloudSynced(ids(2), "remote-2");
    source.markCloudDisconnected(ids(3));
    source.markCloudFailed(ids(4), std::runtime_error("quota"));
    ShelfPanelView panel(source, ShelfKind::cloud, 0, nullptr);
    panel.resize(280, 330);
    panel.show();
    QListWidget* grid = panel.grid();
    ASSERT_EQ(grid->count(), 5);
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Empty render flags leave out the background and the child widgets, so a clear pixel beside
    // an icon means that no badge was drawn there.
    grid->viewport()->render(&image, {}, {}, QWidget::RenderFlags());
    const auto at = [&](int row, bool outside = false) {
        return shelfBadgePixel(image, grid->visualItemRect(grid->item(row)), outside);
    };
    // The pixel just outside the icon is covered only by a badge: clear for the local entry, drawn
    // for the one that is syncing. The spinner is checked for presence alone, as its picture
    // changes while it turns.
    EXPECT_EQ(at(0, true).alpha(), 0);
    EXPECT_GT(at(1, true).alpha(), 0);
    EXPECT_TRUE(nearColour(at(2), grid->palette().color(QPalette::Highlight))) << at(2).name().toStdString();
    EXPECT_TRUE(nearColour(at(3), QColor(255, 59, 48))) << at(3).name().toStdString();
    EXPECT_TRUE(nearColour(at(4), QColor(255, 149, 0))) << at(4).name().toStdString();
    EXPECT_TRUE(static_cast<ShelfItemGrid*>(grid)->isSpinning());
    source.markCloudSynced(ids(1), "remote-1");
    QCoreApplication::processEvents();
    EXPECT_FALSE(static_cast<ShelfItemGrid*>(panel.grid())->isSpinning());
    source.markCloudSyncing(ids(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(static_cast<ShelfItemGrid*>(panel.grid())->isSpinning());
    // The entry is still syncing here, so it is the hiding that has to stop the animation.
    panel.hide();
    EXPECT_FALSE(static_cast<ShelfItemGrid*>(panel.grid())->isSpinning());
}

TEST_F(ShelfViews, CopyingOutNeverReplacesAndCountsWhatArrivedAndSaysWhyTheRestDidNot) {
    // The second name contains a line break. It has to arrive unchanged as a file name, but must
    // not break the lines of the message further down.
    fill({"one.txt", "two\nlines.txt"});
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    const fs::path target = folders.root / "target";
    folders.write(target / "one.txt", "already here");
    // Copied on a file reader: the press returns before the copy begins (both readers busy here).
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    QThreadPool& readers = platform::fileReaders(target.string());
    // Takes up every thread of the pool that serves the target folder with a job that waits. The
    // copy can then only queue, which proves that the call returns before any file is copied.
    for (int reader = 0; reader < readers.maxThreadCount(); ++reader)
        readers.start([released] { released.wait(); });
    int copied = -1;
    ::testing::internal::CaptureStdout();
    panel.copyItemsTo(source.items(), target, [&](int count) { copied = count; });
    EXPECT_FALSE(fs::exists(target / "two\nlines.txt"));
    // Has to come before the wait: until the readers are let go the copy cannot start, and the
    // spin would run its full 20 seconds.
    release.set_value();
    ASSERT_TRUE(spinUntil([&] { return copied >= 0; }, 20000));
    const std::string out = ::testing::internal::GetCapturedStdout();
    // One of two arrived. The file that was already in the target is not counted and keeps its
    // contents.
    EXPECT_EQ(copied, 1);
    EXPECT_NE(out.find("[ShelfPanel] Copied 1/2 files to " + target.string()), std::string::npos) << out;
    EXPECT_EQ(ShelfFolders::read(target / "one.txt"), "already here");
    EXPECT_EQ(ShelfFolders::read(target / "two\nlines.txt"), "two\nlines.txt");

    // What did not arrive is told where the user asked, each with why, and names stay on one line.
    const fs::path unwritable = folders.root / "read only";
    fs::create_directories(unwritable);
    fs::permissions(unwritable, fs::perms::owner_read | fs::perms::owner_exec);
    // The permission bits do not hold back root, so the read-only case is skipped when the folder
    // can be written to after all.
    const bool enforced = ::access(unwritable.c_str(), W_OK) != 0;  // root writes anywhere
    const struct {
        fs::path folder;
        std::string said;
    } cases[] = {
        {target,
         "In \"" + target.string() +
             "\":\n\"one.txt\" was not copied: an item of that name is there already.\n\"two\\nlines.txt\" "
             "was not copied: an item of that name is there already."},
        {folders.root / "gone", "In \"" + (folders.root / "gone").string() +
                                    "\":\n\"one.txt\" was not copied: " + systemText(ENOENT) + "."},
        {unwritable,
         "In \"" + unwritable.string() + "\":\n\"one.txt\" was not copied: " + systemText(EACCES) + "."},
    };
    for (const auto& c : cases) {
        if (c.folder == unwritable && !enforced) continue;
        // Cleared for each case, so that entry 0 below is the alert of this copy.
        alerts.shown.clear();
        ::testing::internal::CaptureStdout();
        copiedOut(panel, source.items(), c.folder);
        (void)::testing::internal::GetCapturedStdout();
        ASSERT_EQ(alerts.shown.size(), 1u) << c.folder;
        EXPECT_EQ(alerts.shown[0].message, "Cannot Copy Here");
        // Only the beginning is compared, over the length of the expected text. Two of the cases
        // spell out just the first file's line, and more may follow it.
        EXPECT_EQ(alerts.shown[0].informativeText.substr(0, c.said.size()), c.said)
            << alerts.shown[0].informativeText;
        EXPECT_EQ(alerts.shown[0].buttons, std::vector<std::string>{"OK"});
    }
    fs::permissions(unwritable, fs::perms::owner_all);
    // All arrived: nothing to say.
    alerts.shown.clear();
    fs::create_directories(folders.root / "fresh");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(copiedOut(panel, source.items(), folders.root / "fresh"), 2);
    (void)::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ShelfViews, ADragOutIsStagedAwayFromTheMainThreadAndSaysWhatCannotBeDragged) {
    fill({"kept.txt", "gone.txt"});
    ASSERT_EQ(source.items().size(), 2u);
    fs::remove(*source.storage().fileURL(source.items()[1]));
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    panel.resize(300, 300);
    panel.show();
    QListWidget* grid = panel.grid();
    // Both entries are selected and the press lands on the second, so the drag is about both: one
    // with a stored file and one without.
    for (int row : {0, 1}) grid->item(row)->setSelected(true);
    const QPoint at = grid->visualItemRect(grid->item(1)).center();
    // The fourth argument is the button that the event is about, the fifth those held afterwards.
    // A release therefore passes NoButton.
    const auto mouse = [&](QEvent::Type type, QPoint where, Qt::MouseButtons buttons) {
        QMouseEvent event(type, where, grid->viewport()->mapToGlobal(where), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &event);
    };
    // Pressed, moved past the threshold and let go before the staging is back: no drag begins.
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // Two beyond the threshold, so that this single move already counts as the start of a drag.
    mouse(QEvent::MouseMove, at + QPoint(ShelfDragStaging::kDragThreshold + 2, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at + QPoint(ShelfDragStaging::kDragThreshold + 2, 0), Qt::NoButton);
    EXPECT_TRUE(alerts.shown.empty()) << "nothing was staged on the main thread";
    // The result of the staging comes back through the event loop, which runs only from here on.
    // The missing file is reported although the button was let go long before.
    ASSERT_TRUE(testing::spinUntil([&] { return !alerts.shown.empty(); }));
    EXPECT_EQ(alerts.shown[0].message, "An item cannot be dragged out of the Shelf.");
    EXPECT_EQ(alerts.shown[0].informativeText, "gone.txt: " + systemText(ENOENT));
    // A drag that could not be carried out removes nothing, not even the entry whose file is gone.
    EXPECT_EQ(source.items().size(), 2u);
}

TEST_F(ShelfViews, ADragOutStagesEachEntryApartAndAMoveRemovesOnlyWhatWasStaged) {
    // Kept to be put back at the end, as the environment belongs to the whole process. The
    // variable points to a private folder meanwhile, so the test can show that staging does not go
    // there.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const fs::path private_ = folders.root / "run";
    fs::create_directories(private_);
    fs::permissions(private_, fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(private_.string()));
    fill({"same.txt", "other.txt"});
    // A second entry of the same name (kept both), and one whose file went.
    alerts.answers = {1};
    dropNow(source, {folders.write(fs::path("again") / "same.txt", "second")}, ShelfAction::copy);
    source.waitForTransfers();
    QCoreApplication::processEvents();
    ASSERT_EQ(source.items().size(), 3u);
    // A copy, because the source's own list shrinks below while items[1] is still needed to name
    // the entry that must remain.
    std::vector<ShelfItem> items = source.items();
    fs::remove(*source.storage().fileURL(items[1]));
    fs::path stagingRoot;
    {
        // Lives to the end of this block. What it staged has to outlast it, which is checked after
        // the block.
        const ShelfDragStaging staging(source, items);
        ASSERT_EQ(staging.staged().size(), 2u);
        EXPECT_EQ(staging.failures(), std::vector<std::string>{"other.txt: " + systemText(ENOENT)});
        // Each entry has a folder of its own under the staging root, so the root is two levels
        // above a staged file. That is how two files called "same.txt" can keep their name side by
        // side.
        stagingRoot = staging.staged()[0].path.parent_path().parent_path();
        const auto& first = staging.staged()[0].path;
        const auto& second = staging.staged()[1].path;
        EXPECT_NE(first, second);
        EXPECT_EQ(ShelfFolders::read(first), "same.txt");
        EXPECT_EQ(ShelfFolders::read(second), "second");
        // Offered where the shelf keeps it, under its own name: the stored file itself, nothing
        // copied, beside the store rather than in the runtime folder, however small that is.
        struct stat offered {
        }, stored{};
        ASSERT_EQ(::stat(first.c_str(), &offered), 0);
        ASSERT_EQ(::stat(source.storage().fileURL(items[0])->c_str(), &stored), 0);
        // The same inode number means one file under two names, a hard link. The staging root lies
        // beside the store's folder because a hard link cannot cross file systems.
        EXPECT_EQ(offered.st_ino, stored.st_ino);
        EXPECT_EQ(stagingRoot.parent_path(), source.storage().filesDirectory().parent_path());
        struct stat info {};
        ASSERT_EQ(::stat(first.parent_path().parent_path().c_str(), &info), 0);
        // Only the owner may enter the folder. The mask takes the file type out of the mode before
        // the comparison.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ShelfItemGrid::finishDragOut(source, staging.staged(), Qt::CopyAction);
        EXPECT_EQ(source.items().size(), 3u);
        // The Copy action keeps the entries whatever the target did; Move drops them once the target
        // took the copies, as a copy too, but not when it refused them.
        ShelfItemGrid::finishDragOut(source, staging.staged(), Qt::MoveAction);
        EXPECT_EQ(source.items().size(), 3u);
        // From here on the shelf's own action is "move". A refused drop still keeps all three
        // entries; an accepted one removes the two that were staged, even though the target
        // reports a copy.
        source.setCurrentDefaultAction(ShelfAction::move);
        ShelfItemGrid::finishDragOut(source, staging.staged(), Qt::IgnoreAction);
        EXPECT_EQ(source.items().size(), 3u);
        ShelfItemGrid::finishDragOut(source, staging.staged(), Qt::CopyAction);
    }
    // Of three entries two were staged and taken. The one whose file was missing was never handed
    // over, so it stays listed.
    ASSERT_EQ(source.items().size(), 1u);
    EXPECT_EQ(source.items().front().id, items[1].id);
    // The copies wait a while for a late reader, but never outlive the program.
    EXPECT_TRUE(fs::exists(stagingRoot));
    QCoreApplication::processEvents();
    // Calls the application's quit signal by name, without ending the test program. The direct
    // connection emits it within this call, before the next line looks at the folder.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_FALSE(fs::exists(stagingRoot));
    // A null value means that the variable was not set at all, which is not the same as set but
    // empty, so it is removed again.
    if (runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST_F(ShelfViews, ThePanelIsOneFixedWindowThatAClickClosesAndThePointerKeepsOpenForHalfASecond) {
    platform::SimPointer pointer;
    auto& controller = ShelfPanelController::shared();
    ShelfPanelController::Anchor anchor;
    anchor.location = Point{400, 100};
    anchor.pointer = &pointer;
    pointer.moveTo(anchor.location);
    controller.show(source, ShelfKind::personal, anchor);
    ASSERT_TRUE(controller.isVisible());
    QWidget* window = controller.panel();
    EXPECT_EQ(window->size(), QSize(280, 330));
    // These two settings keep the panel from taking the keyboard focus away from the window the
    // user is working in.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    // Showing another kind of shelf uses the same window again, so the pointer taken above stays
    // valid to the end of the test.
    controller.show(source, ShelfKind::cloud, anchor);
    EXPECT_EQ(controller.panel(), window);
    // Out for one check and back: open. Out for two: closed.
    pointer.moveTo(Point{5000, 5000});
    // Each call stands for one turn of the regular check. Out and back in starts the count again,
    // so the next time out needs two checks in a row: open after the first, closed after the
    // second.
    controller.checkPointer();
    pointer.moveTo(anchor.location);
    controller.checkPointer();
    EXPECT_TRUE(controller.isVisible());
    pointer.moveTo(Point{5000, 5000});
    controller.checkPointer();
    EXPECT_TRUE(controller.isVisible());
    controller.checkPointer();
    EXPECT_FALSE(controller.isVisible());
    controller.toggle(source, ShelfKind::personal, anchor);
    EXPECT_TRUE(controller.isVisible());
    controller.toggle(source, ShelfKind::personal, anchor);
    EXPECT_FALSE(controller.isVisible());
    // Closing hides the window but does not destroy it, which is why it can still be asked here.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ShelfViews, ThePanelFollowsTheDesktopsMovementsAndPressesInsteadOfAPoll) {
    platform::SimPointer pointer;
    auto& controller = ShelfPanelController::shared();
    ShelfPanelController::Anchor anchor;
    anchor.location = Point{400, 100};
    anchor.pointer = &pointer;
    pointer.moveTo(anchor.location);
    // Keeps the event loop turning in real time until the condition holds or the time is up, and
    // returns its last state. A false result can therefore be the one wanted: the panel is still
    // open.
    const auto waitFor = [](const std::function<bool()>& done, int milliseconds) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < milliseconds) QCoreApplication::processEvents();
        return done();
    };
    // The pointer moves away and back within half a second: open; away for good: closed half a
    // second after it left, with no poll running meanwhile.
    controller.show(source, ShelfKind::personal, anchor);
    ASSERT_TRUE(controller.isVisible());
    EXPECT_FALSE(controller.isPolling());
    pointer.moveTo(Point{5000, 5000});
    pointer.simEvents().reportMovement();
    // The reports of the desktop run on a simulated scheduler that moves only by this call, while
    // the panel's grace period is waited for in real time.
    pointer.simEvents().scheduler().advance(0.02);
    pointer.moveTo(anchor.location);
    // 700 ms is longer than the half second of grace, so a closing that was not called off on the
    // pointer's return would show up here.
    EXPECT_FALSE(waitFor([&] { return !controller.isVisible(); }, 700));
    pointer.moveTo(Point{5000, 5000});
    // A press while the pointer is away starts the grace period without closing the panel at once.
    // It is still open on the next line and has to close within the wait after that.
    pointer.simEvents().press(platform::kLeftMouseButton);
    EXPECT_TRUE(controller.isVisible()) << "half a second's grace";
    EXPECT_TRUE(waitFor([&] { return !controller.isVisible(); }, 1500));
    // Where the desktop reports no movements, the panel checks the pointer every half second.
    pointer.simEvents().setReportsMotion(false);
    controller.show(source, ShelfKind::personal, anchor);
    EXPECT_TRUE(controller.isPolling());
    // Closing has to stop the poll too, or it would go on for a panel that nobody sees.
    controller.close();
    EXPECT_FALSE(controller.isPolling());
}

}  // namespace
}  // namespace wharfside::testing

namespace wharfside::testing {
namespace {

// Holds the configuration that a settings page edits. The binding and the change callback both
// keep the page's address, so it must not be copied or moved and must outlive the views it makes.
struct ShelfPage {
    ShelfConfiguration stored;
    // Counts the reports of a change. The value itself goes through the binding into "stored", so
    // the two can be checked apart.
    int changes = 0;
    ConfigurationBinding<ShelfConfiguration> binding{[this] { return stored; },
                                                     [this](const ShelfConfiguration& c) { stored = c; }};
    // Without an account the page gets a null coordinator, which a cloud page has to show as
    // signed out.
    std::unique_ptr<ShelfConfigView> make(
        ShelfKind kind, BrindleServicesCoordinator* account = nullptr,
        std::function<void()> openAccount = [] {}) {
        return std::make_unique<ShelfConfigView>(
            binding, kind, [this](const ShelfConfiguration&) { ++changes; }, account, std::move(openAccount));
    }
};

// A coordinator on a closed loopback port whose kit session the test signs in and out.
class ShelfCloudCard : public ::testing::Test {
  protected:
    ShelfCloudCard() {
        BrindleServicesCoordinator::Dependencies d;
        // Both base addresses point to the local machine, where the test expects nobody to answer.
        // Every other name counts as not configured, so no setting of the real environment gets
        // in.
        d.configurationValue = [](const std::string& name) -> std::optional<std::string> {
            if (name == "BRINDLE_SERVICES_PRODUCTION_BASE_URL" || name == "BRINDLE_SERVICES_TEST_BASE_URL")
                return "http://127.0.0.1:9/api/v1";
            return std::nullopt;
        };
        // Tokens are kept in memory, console lines are dropped and no address is opened, so a run
        // leaves nothing outside the test.
        d.tokenStore = std::make_shared<kit::InMemoryTokenStore>();
        d.console = [](const std::string&) {};
        d.openURL = [](const QUrl&) { return false; };
        coordinator = std::make_unique<BrindleServicesCoordinator>(std::move(d));
        coordinator->configureServices();
    }
    void TearDown() override {
        // The session is shared by the whole process, so it is signed out for the next test. The
        // kit's workers are then given up to 10 seconds to finish while the coordinator still
        // exists; it goes with the fixture after this.
        kit::BrindleServices::session()->markSignedOut();
        kit::kitPool().waitForDone(10000);
    }
    // Signs in with an account whose storage plan has this name; none: no plan is known.
    void signIn(std::optional<std::string> plan) {
        // Only the plan's name varies. Without one the storage service is still active but has no
        // plan, a state the card has to put into words.
        kit::AccountServiceState storage;
        storage.status = "active";
        if (plan) storage.plan = kit::AccountServicePlan{"storage", "pro", *plan, 0, "", "", {}, {}};
        const kit::AccountProfile account{"u1",         "a@example.org", std::nullopt,
                                          std::nullopt, std::nullopt,    kit::AccountServices{storage}};
        kit::BrindleServices::session()->markAuthenticated(
            kit::User{"u1", "a@example.org", std::nullopt, std::nullopt}, account);
        // Waits for the account as well as the sign-in. On a second call the coordinator is
        // already authenticated, and the first condition alone would be met with the old plan
        // still in place.
        ASSERT_TRUE(
            spinUntil([&] { return coordinator->isAuthenticated() && coordinator->account() == account; }));
    }
    std::unique_ptr<BrindleServicesCoordinator> coordinator;
};

TEST_F(ShelfCloudCard, TheCardFollowsTheSignInWhileThePageIsOpenAndNamesAPlanItCannotRead) {
    ShelfPage page;
    int opened = 0;
    auto view = page.make(ShelfKind::cloud, coordinator.get(), [&] { ++opened; });
    // The page itself is not shown, so isVisible() would be false for all its parts. isVisibleTo()
    // asks whether a part would appear if the page did.
    const auto showsSignedIn = [&](bool signedIn) {
        EXPECT_EQ(view->cloudTitle()->text(),
                  signedIn ? "Brindle Services Storage" : "Connect Brindle Services");
        EXPECT_EQ(view->cloudSymbol()->name(), signedIn ? "icloud.fill" : "icloud");
        EXPECT_EQ(view->loginButton()->isVisibleTo(view.get()), !signedIn);
        EXPECT_EQ(view->signedInMark()->isVisibleTo(view.get()), signedIn);
        EXPECT_EQ(view->cloudNote()->isVisibleTo(view.get()), signedIn);
    };
    showsSignedIn(false);
    EXPECT_EQ(view->cloudDetail()->text(), "Files remain local until this computer is signed in.");
    view->loginButton()->click();
    EXPECT_EQ(opened, 1);
    signIn(std::nullopt);
    showsSignedIn(true);
    EXPECT_EQ(view->cloudDetail()->text(), "Active plan: Plan unavailable");
    // Signs in again without signing out first: the card has to follow a changed account and not
    // only the change between signed in and signed out.
    signIn("Pro");
    EXPECT_EQ(view->cloudDetail()->text(), "Active plan: Pro");
    kit::BrindleServices::session()->markSignedOut();
    ASSERT_TRUE(spinUntil([&] { return !coordinator->isAuthenticated(); }));
    showsSignedIn(false);
    // Signing in and out is not an edit of the widget's settings, so no change may be reported for
    // it.
    EXPECT_EQ(page.changes, 0);
}

TEST(ShelfSettings, TheActionPickerChangesTheCaptionAndReportsOnlyRealChanges) {
    ShelfPage page;
    auto view = page.make(ShelfKind::personal);
    EXPECT_EQ(view->actionCaption()->text(), "Copy files to shelf (keep originals)");
    // A personal shelf's page has no cloud card at all, so its parts are null and must not be used
    // without a check.
    EXPECT_EQ(view->cloudTitle(), nullptr);
    view->actionPicker()->option(1)->click();
    EXPECT_EQ(view->actionPicker()->current(), 1);
    EXPECT_EQ(view->actionCaption()->text(), "Move files to shelf (remove originals)");
    EXPECT_EQ(page.stored.defaultAction, ShelfAction::move);
    EXPECT_EQ(page.changes, 1);
    // A click on the option that is already chosen is not a change, so the count stays at 1.
    view->actionPicker()->option(1)->click();
    EXPECT_EQ(page.changes, 1);
    QSpinBox* stepper = view->maxItemsStepper();
    EXPECT_EQ(stepper->value(), 50);
    // The value is held between 10 and 100 and moves in tens: 5 becomes 10, one step up gives 20,
    // and 1000 becomes 100.
    stepper->setValue(5);
    EXPECT_EQ(stepper->value(), 10);
    stepper->stepUp();
    EXPECT_EQ(page.stored.maxItems, 20);
    stepper->setValue(1000);
    EXPECT_EQ(page.stored.maxItems, 100);
}

TEST(ShelfSettings, ACloudShelfOffersTheAccountAndSaveStoresSyncByTheWidgetType) {
    ShelfPage page;
    auto view = page.make(ShelfKind::cloud);
    ASSERT_NE(view->cloudTitle(), nullptr);
    EXPECT_EQ(view->cloudTitle()->text(), "Connect Brindle Services");
    EXPECT_TRUE(view->loginButton()->isVisibleTo(view.get()));
    // Fills the shared table of widget families, so it has to come before the lookups by
    // identifier.
    registerShelfWidgetViews();
    const auto& families = WidgetConfigFamilies::shared();
    // Each widget type is saved once with the flag off and once with it on. The result must follow
    // the type alone, so a stored value that does not fit is put right on saving.
    for (const auto& [identifier, syncs] : {std::pair{std::string("com.wharfside.widget.shelf.cloud"), true},
                                            std::pair{std::string("com.wharfside.widget.shelf"), false}}) {
        const auto row = families.find(identifier);
        // Stops the test if the type is unknown, because the row is used as an index below.
        ASSERT_TRUE(row) << identifier;
        for (const bool stored : {false, true}) {
            ShelfConfiguration configuration;
            configuration.cloudSyncEnabled = stored;
            const std::any saved = families.rows()[*row].prepareSave(configuration, identifier);
            // The cast throws if prepareSave returns another type than ShelfConfiguration, so it
            // checks the type along with the flag.
            EXPECT_EQ(std::any_cast<const ShelfConfiguration&>(saved).cloudSyncEnabled, syncs) << identifier;
        }
    }
}

}  // namespace
}  // namespace wharfside::testing
