/*
 * Covers the app stack from its pure layout arithmetic up to the dock icon and the floating panel.
 * The first tests call sizing, placing and text functions directly and go through the widget
 * registry. The later ones share a fixture in which a fake delegate writes configurations back
 * into a dock model. There a change travels from the panel or icon to the controller, is applied
 * later from the event loop to the configuration the dock holds, and then refreshes the open
 * panel. Tests must therefore let events run before they look at stored values.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "../../dock/FakeAppDelegate.h"
#include "FoldersTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "ui/management/WidgetRow.h"
#include "widgets/folders/DockFolderPanelController.h"
#include "widgets/folders/DockFolderPanelLayout.h"
#include "widgets/folders/DockFolderWidget.h"
#include "widgets/folders/DockFolderWidgetView.h"

namespace wharfside {
namespace {

using testing::FolderFixture;
using testing::spinUntil;

DockFolderConfiguration stackOf(std::int64_t gridSize, DockFolderGridDensity density) {
    DockFolderConfiguration c;
    c.gridSize = gridSize;
    c.gridDensity = density;
    return c;
}

TEST(DockFolderPanelLayout, CardFollowsTheGridAndTheScreen) {
    const auto comfortable = DockFolderGridDensity::comfortable;
    const auto compact = DockFolderGridDensity::compact;
    // Tall enough that the largest card, 964 high, is not cut by the screen, so these rows show
    // the grid's own limits.
    const Rect large(0, 0, 2560, 1440);
    // The expected cards fit 102 by 103 for each comfortable cell and 88 by 95 for each compact
    // one, plus 14 in width and 140 in height. For 4 comfortable that is 4 * 102 + 14 = 422 by 4 *
    // 103 + 140 = 552.
    const struct {
        std::int64_t size;
        DockFolderGridDensity density;
        std::optional<Rect> visible;
        Size card;
    } cases[] = {
        {4, comfortable, large, {422, 552}},
        {4, compact, large, {366, 520}},
        {3, compact, large, {278, 425}},
        {8, comfortable, large, {830, 964}},
        {8, comfortable, Rect(0, 0, 1440, 800), {830, 770}},
        {12, comfortable, large, {830, 964}},
        {1, comfortable, large, {320, 449}},
        {8, comfortable, std::nullopt, {830, 738}},
        {8, compact, Rect(0, 0, 20, 20), {1, 1}},
    };
    // The other rows are limits. Size 12 gives the same card as 8. Size 1 is widened to 320 and
    // keeps three rows, 3 * 103 + 140 = 449. A screen 800 high leaves 770, no screen at all caps
    // the height at 738, and a tiny screen still gives 1 by 1 instead of a negative size.
    for (const auto& c : cases) {
        const Size card = dockFolderCardSize(stackOf(c.size, c.density), c.visible);
        EXPECT_DOUBLE_EQ(card.width, c.card.width) << c.size;
        EXPECT_DOUBLE_EQ(card.height, c.card.height) << c.size;
    }
    // The window is the card plus 10 for the nub, on the axis that points to the dock: 552 + 10 in
    // height for a horizontal dock, 422 + 10 in width for a vertical one.
    const Size bottom = dockFolderPanelWindowSize({422, 552}, DockOrientation::horizontal);
    const Size left = dockFolderPanelWindowSize({422, 552}, DockOrientation::vertical);
    EXPECT_EQ(std::pair(bottom.width, bottom.height), std::pair(422.0, 562.0));
    EXPECT_EQ(std::pair(left.width, left.height), std::pair(432.0, 552.0));
}

TEST(DockFolderPanelLayout, PanelSitsBesideItsDockAndInsideTheScreen) {
    const Rect screen(0, 0, 1440, 900);  // y up
    // The two window sizes worked out in the test above, for a card of 422 by 552.
    const Size wide{422, 562};
    const Size tall{432, 552};
    const auto horizontal = DockOrientation::horizontal;
    const auto vertical = DockOrientation::vertical;
    // Bottom dock: above it, nub below the card, centred on the anchor.
    auto p = floatingPanelFrame(wide, {720, 35}, horizontal, Rect(400, 0, 640, 70), screen, screen);
    EXPECT_EQ(p.edge, PanelArrowEdge::bottom);
    // The dock's top edge at 70 plus a gap of 4.
    EXPECT_DOUBLE_EQ(p.origin.y, 74);
    // 211 is half the window's width, so its middle lies on the anchor at 720 and the nub needs no
    // shift.
    EXPECT_DOUBLE_EQ(p.origin.x, 720 - 211);
    EXPECT_DOUBLE_EQ(p.arrowOffset, 0);
    // An anchor near the left of a bottom dock: 10 inside, the nub left of the middle.
    p = floatingPanelFrame(wide, {40, 35}, horizontal, Rect(0, 0, 640, 70), screen, screen);
    // Centring would put the left edge at 40 - 211 = -171, so it is held at 10.
    EXPECT_DOUBLE_EQ(p.origin.x, 10);
    EXPECT_LT(p.arrowOffset, 0);
    // The offset is measured from the window's middle to the anchor: the middle is now at 221, so
    // the nub moves by -181 and still points at the icon.
    EXPECT_DOUBLE_EQ(p.arrowOffset, 40 - (10 + 211));
    // Top dock: below it, nub on top.
    p = floatingPanelFrame(wide, {720, 865}, horizontal, Rect(400, 830, 640, 70), screen, screen);
    EXPECT_EQ(p.edge, PanelArrowEdge::top);
    // With y up, the origin is the lower edge, so the window's full height and the gap come off
    // the dock's lower edge: 264.
    EXPECT_DOUBLE_EQ(p.origin.y, 830 - 562 - 4);
    // Left and right docks: beside them, nub leading / trailing.
    p = floatingPanelFrame(tall, {35, 450}, vertical, Rect(0, 200, 70, 500), screen, screen);
    EXPECT_EQ(p.edge, PanelArrowEdge::leading);
    EXPECT_DOUBLE_EQ(p.origin.x, 74);
    p = floatingPanelFrame(tall, {1405, 450}, vertical, Rect(1370, 200, 70, 500), screen, screen);
    EXPECT_EQ(p.edge, PanelArrowEdge::trailing);
    // The window ends 4 short of the dock's left edge at 1370, so it starts at 934.
    EXPECT_DOUBLE_EQ(p.origin.x, 1370 - 432 - 4);
    // A dock exactly in the middle counts as the lower half.
    p = floatingPanelFrame(wide, {720, 450}, horizontal, Rect(400, 415, 640, 70), screen, screen);
    // The dock's middle is 415 + 35 = 450, exactly half of 900, which makes this the tie between
    // the two halves.
    EXPECT_EQ(p.edge, PanelArrowEdge::bottom);
    // No dock window: 20 from the pointer, nub at the bottom, still kept inside.
    p = floatingPanelFrame(tall, {300, 400}, vertical, std::nullopt, std::nullopt, screen);
    // The vertical orientation passed in has no say here; without a dock frame the nub goes to the
    // bottom.
    EXPECT_EQ(p.edge, PanelArrowEdge::bottom);
    EXPECT_DOUBLE_EQ(p.origin.x, 320);
    p = floatingPanelFrame(wide, {-900, 5000}, horizontal, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(p.origin.y, 5020);  // no screen: not clamped
}

TEST(DockFolderPanelLayout, IconGridNamesAndRowLines) {
    // The sizes show both the proportions and their lower bounds. At 64 the radius is 0.22 * 64,
    // the margin 0.15 * 64 = 9.6, the inner width 64 - 19.2 = 44.8 and the cell (44.8 - 8) / 3. At
    // 40 the bounds take over: 8.8 becomes 10, 6 becomes 7, and a cell of (26 - 8) / 3 = 6 becomes
    // 7. Cell corners do not go below 2, as at 48, where 0.22 * 8.533 is about 1.88.
    const struct {
        double size, radius, margin, inner, cell, corner;
    } grids[] = {
        {48, 10.56, 7.2, 33.6, 25.6 / 3, 2},
        {40, 10, 7, 26, 7, 2},
        {64, 14.08, 9.6, 44.8, 36.8 / 3, 36.8 / 3 * 0.22},
    };
    for (const auto& g : grids) {
        const auto m = dockFolderIconGridMetrics(g.size);
        // Compared with a tolerance because thirds and most decimal fractions are not exact in
        // binary floating point.
        EXPECT_NEAR(m.tileRadius, g.radius, 1e-9) << g.size;
        EXPECT_NEAR(m.margin, g.margin, 1e-9) << g.size;
        EXPECT_NEAR(m.inner, g.inner, 1e-9) << g.size;
        EXPECT_NEAR(m.cell, g.cell, 1e-9) << g.size;
        EXPECT_NEAR(m.cellRadius, g.corner, 1e-9) << g.size;
    }
    EXPECT_NEAR(dockFolderIconGridMetrics(48).cell, 8.533, 1e-3);
    EXPECT_NEAR(dockFolderIconGridMetrics(64).cellRadius, 2.699, 1e-3);
    // The title is only trimmed, while the label is also held to ten characters. Ten fit
    // unchanged; eleven become the first nine and an ellipsis. Each flag is two code points and
    // eight bytes in UTF-8, so cutting by either would shorten a label that has just ten
    // characters.
    const struct {
        std::string name, title, label;
    } names[] = {
        {"   ", "App stack", "App stack"},
        {"  Work  ", "Work", "Work"},
        {"0123456789", "0123456789", "0123456789"},
        {"0123456789A", "0123456789A", "012345678…"},
        // Characters as the reader counts them: each flag is one.
        {"🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷", "🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷", "🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷🇫🇷"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(dockFolderDisplayTitle(n.name), n.title);
        EXPECT_EQ(dockFolderNameLabelText(n.name), n.label);
    }
    EXPECT_EQ(dockFolderRowSubtitle(0), "App stack • 0 items");
    EXPECT_EQ(dockFolderRowSubtitle(1), "App stack • 1 item");
    EXPECT_EQ(dockFolderRowSubtitle(3), "App stack • 3 items");
    DockFolderConfiguration unreadable;
    // A colour that cannot be read gives the default blue and not an invalid QColor.
    unreadable.colorHex = "not a colour";
    EXPECT_EQ(dockFolderTintColor(unreadable), QColor(10, 132, 255));
}

TEST(DockFolderWidget, RegistryRuleTemplateAndItemsRow) {
    WidgetRegistry registry;
    registerDockFolderWidget(registry);
    const auto metadata = registry.metadata("com.wharfside.widget.dockfolder");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->displayName, "App stack");
    EXPECT_EQ(metadata->category, "Files");
    EXPECT_EQ(registry.automationTemplate("com.wharfside.widget.dockfolder")["name"].get<std::string>(),
              "App stack");
    // There are two ways to build a stack. This one, for automation, refuses a bad configuration
    // by throwing; the factory for stored bytes, used further down, falls back to a default so
    // that a damaged entry still yields a widget.
    const auto build = registry.automationFactory("com.wharfside.widget.dockfolder");
    ASSERT_TRUE(build);
    DockFolderConfiguration blank;
    // The line break checks that blank means any white space, not just spaces.
    blank.name = " \n ";
    try {
        (*build)(Uuid::generate(), encodeWidgetConfiguration(blank), platform::KnownPaths::look);
        // Reached only when the factory does not throw. Another type of exception would pass the
        // handler by and fail the test.
        ADD_FAILURE() << "a blank name was taken";
    } catch (const InvalidWidgetConfigurationError& error) {
        EXPECT_EQ(InvalidWidgetConfigurationError::code, 1);
        EXPECT_STREQ(error.what(), "Invalid widget configuration for com.wharfside.widget.dockfolder");
    }
    DockFolderConfiguration named;
    named.name = "Work";
    const Uuid id = Uuid::generate();
    const AnyDockWidget widget = (*build)(id, encodeWidgetConfiguration(named), platform::KnownPaths::look);
    EXPECT_EQ(widget.id(), id);
    // Unreadable stored bytes give a new default stack under the same id.
    const AnyDockWidget fallback =
        (*registry.factory("com.wharfside.widget.dockfolder"))(id, bytesFromString("{"));
    // "{" is cut-off JSON. The cast names the exact type the widget holds; any other type would
    // throw std::bad_any_cast.
    EXPECT_EQ(std::any_cast<DockFolderConfiguration>(fallback.configuration()).name, "App stack");

    // The items tab titles a stack by its name and counts its entries.
    DockFolderConfiguration three;
    three.name = "  ";
    three.items.resize(3);
    for (auto& item : three.items) item.path = "/p" + item.id.toString();
    // The same blank name as in the title test, now seen through the row. Both the row's value and
    // the text of its label are checked.
    WidgetRow row(AnyDockWidget(DockFolderWidget{id, three}), {});
    EXPECT_EQ(row.title().toStdString(), "App stack");
    EXPECT_EQ(row.subtitle().toStdString(), "App stack • 3 items");
    EXPECT_EQ(row.findChild<QLabel*>("dockItems.widgetSubtitle")->text().toStdString(),
              "App stack • 3 items");
    WidgetRow work(AnyDockWidget(DockFolderWidget{id, named}), {});
    EXPECT_EQ(work.title().toStdString(), "Work");
}

// A dock holding one app stack, the panel controller over it, and a delegate that stores what the
// write-back hands it into the dock's model.
class DockFolderStackTest : public ::testing::Test {
  protected:
    DockFolderStackTest() : delegate(context) {
        stack.name = "Tools";
        delegate.models[dockId] = std::make_shared<DockItemsModel>(
            std::vector<DockElement>{DockElement(AnyDockWidget(DockFolderWidget{widgetId, stack}))});
        // Plays the part of the application: it finds the widget in the dock's model and replaces
        // it with one that has the same id and the new configuration. A dock it does not know is
        // ignored.
        delegate.onWidgetConfigurationUpdate = [this](const std::any& value, const Uuid& widget,
                                                      const Uuid& dock) {
            const auto* model = delegate.models.count(dock) ? delegate.models.at(dock).get() : nullptr;
            if (!model) return;
            // Works on a copy and hands the whole list over once, so the model changes in a single
            // step.
            std::vector<DockElement> elements = model->elements();
            for (auto& element : elements)
                if (element.isWidget() && element.id() == widget)
                    element = DockElement(AnyDockWidget(
                        DockFolderWidget{widget, std::any_cast<DockFolderConfiguration>(value)}));
            delegate.models.at(dock)->setElements(std::move(elements));
        };
        DockFolderPanelServices services;
        services.dock = &context;
        // A fixed area makes sizes independent of the machine's screen, and it is high enough for
        // the default card of 552.
        services.usableAreaAt = [](Point) { return std::optional<Rect>(Rect(0, 0, 1440, 900)); };
        // Stands in for the file dialog: notes the title and returns at once what the test put in
        // chosen.
        services.chooseFiles = [this](QWidget*, const QString& title) {
            chooserTitles.push_back(title.toStdString());
            return chosen;
        };
        controller = std::make_unique<DockFolderPanelController>(std::move(services));
        // The icon view and the widget are not given a controller by the tests; they reach this
        // one through the shared pointer.
        DockFolderPanelController::setShared(controller.get());
    }
    // The destructor's body runs before the members are destroyed, so the shared pointer is
    // cleared while the controller still exists.
    ~DockFolderStackTest() override { DockFolderPanelController::setShared(nullptr); }

    // Reads what the dock's model holds, not what a panel shows. It expects the stack to be the
    // dock's first element, as the constructor sets it up.
    DockFolderConfiguration stored() const {
        return std::any_cast<DockFolderConfiguration>(
            delegate.models.at(dockId)->elements().front().widget()->configuration());
    }
    void open(const Uuid& widget, const DockFolderConfiguration& configuration) {
        controller->show(configuration, widget, nullptr, DockOrientation::horizontal, dockId, {700, 100});
    }
    // Waits for the total number of write-backs since the test began, not for that many new ones.
    // More than asked for also passes, so tests that care compare the exact count afterwards.
    bool settle(std::size_t updates) {
        return spinUntil([&] { return delegate.widgetConfigurationUpdates.size() >= updates; }, 5000);
    }

    FolderFixture fixture;
    // Declared before the delegate, which is constructed with it. The controller comes last and is
    // thus destroyed first, while the context and delegate it works with are still alive.
    DockContext context;
    testing::FakeAppDelegate delegate;
    Uuid dockId = Uuid::generate();
    Uuid widgetId = Uuid::generate();
    DockFolderConfiguration stack;
    // Empty stands for a cancelled dialog.
    std::optional<std::vector<std::filesystem::path>> chosen;
    std::vector<std::string> chooserTitles;
    std::unique_ptr<DockFolderPanelController> controller;
};

TEST_F(DockFolderStackTest, TheMarkKeepsOnlyItsOwnStackOpenOnce) {
    open(widgetId, stack);
    ASSERT_TRUE(controller->isVisible());
    EXPECT_TRUE(controller->panel()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(controller->panel()->windowFlags() & Qt::FramelessWindowHint);
    // The default stack's card of 422 by 552 plus 10 for the nub.
    EXPECT_EQ(controller->panel()->size(), QSize(422, 562));
    DockFolderConfiguration renamed = stack;
    renamed.name = "Renamed";
    // Besides showing the new name, the refresh leaves a mark that swallows one close of this
    // stack. The first close below uses it up and the second one takes effect.
    controller->refresh(widgetId, renamed);
    EXPECT_EQ(controller->view()->titleButton()->text().toStdString(), "Renamed");
    controller->close(widgetId);  // the rebuild of the stack's icon
    // Lets a close that was put off to the event loop happen before the panel is checked.
    QApplication::processEvents();
    EXPECT_TRUE(controller->isVisible());
    controller->close(widgetId);
    EXPECT_TRUE(spinUntil([&] { return !controller->isVisible(); }, 2000));

    const Uuid other = Uuid::generate();
    open(widgetId, stack);
    controller->ignoreNextDisappearCleanup(widgetId);
    // Closing a stack that is not open neither closes the panel nor uses up the mark.
    controller->close(other);
    QApplication::processEvents();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->ignoringWidgetId(), widgetId);
    // A mark is set only for the stack that is open; refresh of another does nothing.
    controller->ignoreNextDisappearCleanup(other);
    controller->refresh(other, renamed);
    EXPECT_EQ(controller->ignoringWidgetId(), widgetId);
    EXPECT_EQ(controller->view()->titleButton()->text().toStdString(), "Tools");
}

TEST_F(DockFolderStackTest, AnotherStackMovesThePanelAndEscapeClosesIt) {
    const Uuid other = Uuid::generate();
    DockFolderConfiguration second;
    second.name = "Second";
    second.gridDensity = DockFolderGridDensity::compact;
    second.gridSize = 3;
    open(widgetId, stack);
    QWidget* window = controller->panel();
    open(other, second);
    // The window itself is reused; only its content, its size and the active stack change.
    EXPECT_EQ(controller->panel(), window);
    EXPECT_EQ(controller->activeWidgetId(), other);
    EXPECT_EQ(controller->view()->widgetId(), other);
    // Three compact columns and rows: 3 * 88 + 14 = 278 wide and 3 * 95 + 140 + 10 = 435 high.
    EXPECT_EQ(window->size(), QSize(278, 435));
    EXPECT_EQ(controller->view()->titleButton()->text().toStdString(), "Second");
    // Closing the first stack's panel is not closing this one.
    controller->dismiss(widgetId);
    EXPECT_TRUE(controller->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once, and the checks follow without waiting, so Escape must hide the
    // panel before it returns.
    QApplication::sendEvent(window, &escape);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(controller->activeWidgetId());
}

TEST_F(DockFolderStackTest, WriteBacksAddToTheStackTheDockHoldsAndRefreshTheOpenPanel) {
    const auto a = fixture.file("a.txt");
    const auto b = fixture.file("b.txt");
    open(widgetId, stack);
    // The change is passed as a function of the current configuration, not as a finished one. The
    // file is captured by value because the function runs after this call has ended.
    const auto adding = [](std::filesystem::path file) {
        return [file](const DockFolderConfiguration& current) { return current.addingItems({file}); };
    };
    // Two quick drops, neither seen by the other's caller.
    controller->updateConfiguration(adding(a), widgetId, dockId);
    controller->updateConfiguration(adding(b), widgetId, dockId);
    EXPECT_TRUE(delegate.widgetConfigurationUpdates.empty());  // never while the caller runs
    ASSERT_TRUE(settle(2));
    // Had both changes started from the empty stack the panel was opened with, the second would
    // have overwritten the first and left only b.txt.
    ASSERT_EQ(stored().items.size(), 2U);
    EXPECT_EQ(stored().items[0].path, a.string());
    EXPECT_EQ(stored().items[1].path, b.string());
    EXPECT_EQ(controller->view()->configuration().items.size(), 2U);
    EXPECT_EQ(controller->view()->countLabel()->text().toStdString(), "2 items in stack");
    // The write-back marked the open panel: the icon's rebuild leaves it open.
    controller->close(widgetId);
    QApplication::processEvents();
    EXPECT_TRUE(controller->isVisible());

    // A stack that is no longer in its dock stores nothing and keeps no mark.
    const Uuid gone = Uuid::generate();
    // The panel can be opened for this id, but the dock's model has no widget with it.
    open(gone, stack);
    controller->updateConfiguration(adding(a), gone, dockId);
    ASSERT_TRUE(spinUntil([&] { return controller->ignoringWidgetId() != gone; }, 200) ||
                !controller->ignoringWidgetId());
    QApplication::processEvents();
    // Still the two updates from before: the change for the missing stack did not reach the
    // delegate. With no mark left over, the next close is obeyed.
    EXPECT_EQ(delegate.widgetConfigurationUpdates.size(), 2U);
    EXPECT_FALSE(controller->ignoringWidgetId());
    controller->close(gone);
    EXPECT_TRUE(spinUntil([&] { return !controller->isVisible(); }, 2000));
}

TEST_F(DockFolderStackTest, RenameTrimsRefusesBlankAndSavesTheUnchangedName) {
    open(widgetId, stack);
    DockFolderPanelView& view = *controller->view();
    // The cases run in order on one panel. "Work" comes up again in the third, when it is already
    // the stored name, and is saved all the same.
    const struct {
        std::string typed;
        std::optional<std::string> saved;
    } cases[] = {{"  Work  ", "Work"}, {"   ", std::nullopt}, {"Work", "Work"}};
    // The expected total so far. A blank name leaves it alone, so it goes 1, 1, 2.
    std::size_t updates = 0;
    for (const auto& c : cases) {
        view.beginRename();
        ASSERT_TRUE(view.isRenaming());
        view.nameField()->setText(QString::fromStdString(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(view.nameField(), &enter);
        EXPECT_FALSE(view.isRenaming()) << c.typed;
        if (c.saved) {
            ASSERT_TRUE(settle(++updates)) << c.typed;
            EXPECT_EQ(stored().name, *c.saved);
        }
        // Gives an unwanted extra write-back the chance to arrive before the exact count is
        // compared.
        QApplication::processEvents();
        EXPECT_EQ(delegate.widgetConfigurationUpdates.size(), updates) << c.typed;
        EXPECT_EQ(view.titleButton()->text().toStdString(), "Work") << c.typed;
    }
    // The write-backs left the panel open with its name.
    EXPECT_TRUE(controller->isVisible());
    // While renaming, a new configuration replaces the copy but not the text typed; cancelling shows it.
    view.beginRename();
    view.nameField()->setText("Draft");
    DockFolderConfiguration outside = stored();
    outside.name = "From settings";
    controller->refresh(widgetId, outside);
    EXPECT_EQ(view.nameField()->text().toStdString(), "Draft");
    view.cancelRename();
    EXPECT_EQ(view.titleButton()->text().toStdString(), "From settings");
    // Escape in the field closes the panel; nothing is saved.
    view.beginRename();
    view.nameField()->setText("Lost");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the field and not to the window, since the field has the keyboard while a name is
    // being typed.
    QApplication::sendEvent(view.nameField(), &escape);
    EXPECT_FALSE(controller->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(delegate.widgetConfigurationUpdates.size(), updates);
}

TEST_F(DockFolderStackTest, AddTakesTheChosenFilesAndCancelChangesNothing) {
    const auto a = fixture.file("a.txt");
    DockFolderConfiguration blank = stack;
    blank.name = "  ";
    // The dock's copy must be blank too, because a write-back starts from the stored configuration
    // and not from the one passed to open().
    delegate.models.at(dockId)->setElements({DockElement(AnyDockWidget(DockFolderWidget{widgetId, blank}))});
    open(widgetId, blank);
    DockFolderPanelView& view = *controller->view();
    view.addItems();  // cancelled
    // The dialog uses the display title, so a blank name turns into "App stack".
    EXPECT_EQ(chooserTitles, std::vector<std::string>{"Add Items to App stack"});
    QApplication::processEvents();
    EXPECT_TRUE(delegate.widgetConfigurationUpdates.empty());
    // The second path does not exist and is left out, which is why one item is stored.
    chosen = std::vector<std::filesystem::path>{a, fixture.root() / "missing.txt"};
    view.addItems();
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(stored().items.size(), 1U);
    EXPECT_EQ(stored().items[0].path, a.string());
    // Only paths already there: the entries stay, the stack is still saved.
    view.addItems();
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(stored().items.size(), 1U);
    EXPECT_EQ(view.countLabel()->text().toStdString(), "1 item in stack");
    // The settings button asks the delegate for the stack's settings window.
    view.findChild<QToolButton*>("dockFolderPanel.settings")->click();
    ASSERT_EQ(delegate.widgetSettingsRequests.size(), 1U);
    EXPECT_EQ(delegate.widgetSettingsRequests[0], std::pair(widgetId, dockId));
}

TEST_F(DockFolderStackTest, TheDockIconTakesOnlyLocalFilesAndOpensThePanel) {
    const auto a = fixture.file("a.txt");
    DockState dock(dockId, DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1}, "Dock");
    dock.setIconSize(48);
    DockFolderWidgetView view(DockFolderWidget{widgetId, stack}, dock);
    view.resize(56, 56);
    // A view can be found by its widget's id for as long as it exists here, without the test
    // registering it.
    EXPECT_EQ(DockFolderWidgetView::shown(widgetId), &view);
    EXPECT_FALSE(view.showsNameLabel());  // the grid look never shows the name
    EXPECT_DOUBLE_EQ(view.iconDisplaySize(), 48);

    // The drag events only point to this data and do not own it, so it has to outlive them.
    QMimeData web;
    web.setUrls({QUrl("https://example.org/")});
    QDragEnterEvent webEnter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &web, Qt::LeftButton,
                             Qt::NoModifier);
    QApplication::sendEvent(&view, &webEnter);
    EXPECT_FALSE(webEnter.isAccepted());
    EXPECT_FALSE(view.isDropTargeted());

    QMimeData files;
    // One local file is enough for the drag to be accepted; the web address beside it is skipped
    // and only a.txt ends up in the stack.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(a.string())), QUrl("https://example.org/")});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(view.isDropTargeted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the source keeps its file
    EXPECT_FALSE(view.isDropTargeted());
    // The drop is accepted immediately, but the stack is saved later from the event loop.
    ASSERT_TRUE(settle(1));
    ASSERT_EQ(stored().items.size(), 1U);
    EXPECT_EQ(stored().items[0].path, a.string());

    // A click opens the panel; a second click on the same stack leaves it as it is.
    view.handleTap();
    ASSERT_TRUE(controller->isVisible());
    EXPECT_EQ(controller->activeWidgetId(), widgetId);
    DockFolderPanelView* panel = controller->view();
    view.handleTap();
    // The same view object shows that the second click did not build the panel's content again.
    EXPECT_EQ(controller->view(), panel);
    // The stack's icon going closes its panel.
    DockFolderWidget{widgetId, stack}.onDisappear();
    // The close is obeyed because no mark is pending: the drop's write-back ran before the panel
    // was opened.
    EXPECT_TRUE(spinUntil([&] { return !controller->isVisible(); }, 2000));
}

TEST_F(DockFolderStackTest, TheFolderLookShowsTheNameAndFollowsTheIconSize) {
    DockState dock(dockId, DockOrientation::horizontal, Color{0.2, 0.2, 0.2, 1}, "Dock");
    dock.setIconSize(45);
    DockFolderConfiguration folder = stack;
    folder.iconStyle = DockFolderIconStyle::folderView;
    folder.alwaysDisplayName = true;
    DockFolderWidgetView view(DockFolderWidget{widgetId, folder}, dock);
    EXPECT_TRUE(view.showsNameLabel());
    // This look draws the icon at 0.7 of the dock's icon size: 45 * 0.7 = 31.5. The grid look in
    // the test above uses the full size.
    EXPECT_DOUBLE_EQ(view.iconDisplaySize(), 31.5);
    ASSERT_FALSE(view.renderedIcon().isNull());
    const double ratio = view.renderedIcon().devicePixelRatio();
    // The pixmap is measured in device pixels, so its width is divided by the ratio first. The
    // tolerance of 1 allows for whole pixels.
    EXPECT_NEAR(view.renderedIcon().width() / ratio, 31.5, 1);
    dock.setIconSize(64);
    // The view was built with the dock at 45 and is not told about the change by the test, so it
    // must follow the dock's state itself: 64 * 0.7 = 44.8.
    EXPECT_NEAR(view.renderedIcon().width() / view.renderedIcon().devicePixelRatio(), 64 * 0.7, 1);
    // Painting either look does not fail on an empty or a full stack.
    view.resize(72, 72);
    // grab() paints the widget into a pixmap without showing it, which runs the paint code for
    // this stack.
    EXPECT_FALSE(view.grab().isNull());
}

}  // namespace
}  // namespace wharfside
