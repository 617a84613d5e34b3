#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <memory>

#include "ShelfTestSupport.h"
#include "controls/SegmentedPicker.h"
#include "dock/views/MenuEntries.h"
#include "model/DockState.h"
#include "platform/NotificationCenter.h"
#include "platform/sim/ManualScheduler.h"
#include "platform/sim/SimPointer.h"
#include "widgets/shelf/ShelfCloudSyncing.h"
#include "widgets/shelf/ShelfConfigView.h"
#include "widgets/shelf/ShelfDataSource.h"
#include "widgets/shelf/ShelfPanel.h"
#include "widgets/shelf/ShelfWidget.h"
#include "widgets/shelf/ShelfWidgetView.h"

namespace wharfside::testing {
namespace {

class ShelfViews : public ::testing::Test {
  protected:
    ShelfViews() : source(ShelfScope{ShelfKind::personal}, collaborators()) {}
    ~ShelfViews() override { ShelfPanelController::shared().close(); }

    ShelfDataSource::Collaborators collaborators() {
        return {folders.files, &scheduler, &alerts, &sync, {}, &notifications};
    }
    // Puts files of these names on the shelf and waits until they are in.
    void fill(const std::vector<std::string>& names) {
        std::vector<fs::path> files;
        for (const auto& name : names) files.push_back(folders.write(fs::path("in") / name, name));
        source.addFiles(files, ShelfAction::copy);
        source.waitForTransfers();
        QCoreApplication::processEvents();
    }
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
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() > strongest.alpha()) strongest = c;
    return strongest;
}

TEST_F(ShelfViews, TheSymbolIsDrawnInTheConfiguredColourAndWhiteWhenItDoesNotRead) {
    ShelfConfiguration red;
    red.iconColorHex = "#FF000080";
    red.showBadge = false;
    auto tinted = view(red);
    const QColor drawn = strongestPixel(*tinted);
    EXPECT_EQ(drawn.red(), 255);
    EXPECT_EQ(drawn.green(), 0);
    EXPECT_NEAR(drawn.alpha(), 128, 2);
    ShelfConfiguration word = red;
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
    EXPECT_TRUE(folders.logged("drop.finish providers=2 fileURLs=1 added=1"));
}

TEST_F(ShelfViews, ADropProposedAsAMoveIsTakenAsACopySoTheSourceKeepsItsFile) {
    auto shown = view();
    const auto file = folders.write("keep.txt");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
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
    EXPECT_FALSE(shown->isDropTargeted());
    source.waitForTransfers();
    QCoreApplication::processEvents();
    EXPECT_EQ(source.items().size(), 1u);
    EXPECT_TRUE(fs::exists(file));
}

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
    panel.show();
    EXPECT_TRUE(panel.emptyLabel()->isVisible());
    EXPECT_TRUE(panel.emptyLabel()->text().startsWith("Shelf is Empty"));
    EXPECT_FALSE(panel.clearButton()->isEnabled());
    EXPECT_FALSE(panel.copyButton()->isVisible());
    EXPECT_FALSE(panel.selectAllButton()->isVisible());
}

TEST_F(ShelfViews, ThePanelsMenusAndQuestionsNameWhatIsSelected) {
    fill({"a.pdf", "b.txt", "c.txt", "d.txt"});
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    panel.resize(280, 330);
    panel.show();
    const auto ids = [&](int i) { return source.items()[i].id; };
    // One unselected entry: its own menu.
    std::vector<std::string> titles;
    for (const auto& entry : panel.itemMenu(ids(0))) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Show in Files", "", "Remove from Shelf"}));
    for (int i : {1, 2, 3}) panel.grid()->item(i)->setSelected(true);
    EXPECT_TRUE(panel.copyButton()->isVisible());
    EXPECT_EQ(panel.copyButton()->text(), QString::fromUtf8("Copy 3 to\u2026"));
    EXPECT_EQ(panel.selectAllButton()->text(), "Select All");
    const auto selectedMenu = panel.itemMenu(ids(2));
    ASSERT_EQ(selectedMenu.size(), 1u);
    EXPECT_EQ(selectedMenu[0].title, "Remove 3 Items from Shelf");
    alerts.answers = {1};
    selectedMenu[0].action();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "Remove 3 Items?");
    EXPECT_EQ(alerts.shown[0].informativeText, "This will permanently remove these items from the Shelf.");
    EXPECT_EQ(source.items().size(), 4u);
    alerts.answers = {0};
    panel.confirmRemove({source.items()[0]});
    EXPECT_EQ(alerts.shown[1].message, "Remove a.pdf?");
    EXPECT_EQ(alerts.shown[1].informativeText, "This will permanently remove this item from the Shelf.");
    EXPECT_EQ(source.items().size(), 3u);
    panel.grid()->clearSelection();
    panel.grid()->item(0)->setSelected(true);
    panel.toggleSelectAll();
    EXPECT_EQ(panel.selectAllButton()->text(), "Deselect All");
}

TEST_F(ShelfViews, CopyingOutNeverReplacesAndCountsWhatArrived) {
    fill({"one.txt", "two.txt"});
    ShelfPanelView panel(source, ShelfKind::personal, 0, nullptr);
    const fs::path target = folders.root / "target";
    folders.write(target / "one.txt", "already here");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(panel.copyItemsTo(source.items(), target), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ShelfPanel] Copied 1/2 files to " + target.string()), std::string::npos) << out;
    EXPECT_EQ(ShelfFolders::read(target / "one.txt"), "already here");
    EXPECT_EQ(ShelfFolders::read(target / "two.txt"), "two.txt");
}

TEST_F(ShelfViews, ADragOutStagesEachEntryApartAndAMoveRemovesOnlyWhatWasStaged) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const fs::path private_ = folders.root / "run";
    fs::create_directories(private_);
    fs::permissions(private_, fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(private_.string()));
    fill({"same.txt", "other.txt"});
    // A second entry of the same name (kept both), and one whose file went.
    alerts.answers = {1};
    source.addFiles({folders.write(fs::path("again") / "same.txt", "second")}, ShelfAction::copy);
    source.waitForTransfers();
    QCoreApplication::processEvents();
    ASSERT_EQ(source.items().size(), 3u);
    std::vector<ShelfItem> items = source.items();
    fs::remove(*source.storage().fileURL(items[1]));
    {
        const ShelfDragStaging staging(source, items);
        ASSERT_EQ(staging.staged().size(), 2u);
        const auto& first = staging.staged()[0].path;
        const auto& second = staging.staged()[1].path;
        EXPECT_NE(first, second);
        EXPECT_EQ(ShelfFolders::read(first), "same.txt");
        EXPECT_EQ(ShelfFolders::read(second), "second");
        struct stat info {};
        ASSERT_EQ(::stat(first.parent_path().parent_path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        ShelfItemGrid::finishDragOut(source, staging.staged(), Qt::CopyAction);
        EXPECT_EQ(source.items().size(), 3u);
        ShelfItemGrid::finishDragOut(source, staging.staged(), Qt::MoveAction);
    }
    ASSERT_EQ(source.items().size(), 1u);
    EXPECT_EQ(source.items().front().id, items[1].id);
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
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    controller.show(source, ShelfKind::cloud, anchor);
    EXPECT_EQ(controller.panel(), window);
    // Out for one check and back: open. Out for two: closed.
    pointer.moveTo(Point{5000, 5000});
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
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace wharfside::testing

namespace wharfside::testing {
namespace {

struct ShelfPage {
    ShelfConfiguration stored;
    int changes = 0;
    ConfigurationBinding<ShelfConfiguration> binding{[this] { return stored; },
                                                     [this](const ShelfConfiguration& c) { stored = c; }};
    std::unique_ptr<ShelfConfigView> make(ShelfKind kind) {
        return std::make_unique<ShelfConfigView>(
            binding, kind, [this](const ShelfConfiguration&) { ++changes; }, nullptr, [] {});
    }
};

TEST(ShelfSettings, TheActionPickerChangesTheCaptionAndReportsOnlyRealChanges) {
    ShelfPage page;
    auto view = page.make(ShelfKind::personal);
    EXPECT_EQ(view->actionCaption()->text(), "Copy files to shelf (keep originals)");
    EXPECT_EQ(view->cloudTitle(), nullptr);
    view->actionPicker()->option(1)->click();
    EXPECT_EQ(view->actionCaption()->text(), "Move files to shelf (remove originals)");
    EXPECT_EQ(page.stored.defaultAction, ShelfAction::move);
    EXPECT_EQ(page.changes, 1);
    view->actionPicker()->option(1)->click();
    EXPECT_EQ(page.changes, 1);
    QSpinBox* stepper = view->maxItemsStepper();
    EXPECT_EQ(stepper->value(), 50);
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
    registerShelfWidgetViews();
    const auto& families = WidgetConfigFamilies::shared();
    for (const auto& [identifier, syncs] : {std::pair{std::string("com.wharfside.widget.shelf.cloud"), true},
                                            std::pair{std::string("com.wharfside.widget.shelf"), false}}) {
        const auto row = families.find(identifier);
        ASSERT_TRUE(row) << identifier;
        for (const bool stored : {false, true}) {
            ShelfConfiguration configuration;
            configuration.cloudSyncEnabled = stored;
            const std::any saved = families.rows()[*row].prepareSave(configuration, identifier);
            EXPECT_EQ(std::any_cast<const ShelfConfiguration&>(saved).cloudSyncEnabled, syncs) << identifier;
        }
    }
}

}  // namespace
}  // namespace wharfside::testing
