#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "DockViewTestSupport.h"
#include "dock/context/DockEnvironment.h"
#include "dock/items/DockItemsModel.h"
#include "dock/layout/DockStackLayout.h"
#include "dock/magnification/MagnifiedViews.h"
#include "dock/views/CollapseControls.h"
#include "dock/views/ContentView.h"
#include "dock/views/EmptyDockPlate.h"
#include "dock/views/IconView.h"
#include "dock/views/WidgetView.h"
#include "platform/JsonCoding.h"
#include "platform/Log.h"
#include "platform/Notification.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {

// A widget that counts its appearances.
struct CountingConfiguration {
    Uuid id = Uuid::generate();
};
template <>
struct Coder<CountingConfiguration> {
    // The input is ignored: decoding gives a default configuration with a newly generated id, so
    // an id that was encoded does not come back.
    static CountingConfiguration decode(JsonView, const CodingPath&) { return {}; }
    static Json encode(const CountingConfiguration& c) { return Json{{"id", encodeJson(c.id)}}; }
};
struct CountingWidget {
    using Configuration = CountingConfiguration;
    Uuid id = Uuid::generate();
    Configuration configuration;
    // Counts appearances first and disappearances second. It is held by a shared pointer, so that
    // copies of the widget, such as the one inside AnyDockWidget, add to the same pair the test
    // reads.
    std::shared_ptr<std::pair<int, int>> counts = std::make_shared<std::pair<int, int>>();
    std::shared_ptr<std::string> order = std::make_shared<std::string>();
    // A function-local static, so that every call returns the same object and the returned
    // reference stays valid.
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.counting", "Counting", "", "", "", "1"};
        return m;
    }
    void onAppear() {
        ++counts->first;
        *order += "+";
    }
    void onDisappear() {
        ++counts->second;
        *order += "-";
    }
};

// A widget whose length follows its data: one icon per cell.
struct GrowingWidget {
    using Configuration = CountingConfiguration;
    Uuid id = Uuid::generate();
    Configuration configuration;
    // Shared among copies like the counts above: the test changes the number through its own
    // pointer and the widget inside the dock sees it at the next renderSize.
    std::shared_ptr<int> cells = std::make_shared<int>(1);
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.growing", "Growing", "", "", "", "1"};
        return m;
    }
    // The length along the dock, whichever way it runs: with icons of 48, one cell gives 48 and
    // two give 96.
    double renderSize(double iconSize, DockOrientation) const { return iconSize * *cells; }
};

namespace {

using testing::application;
using testing::pumpEvents;

// A root view on the services of its own dock context, or of the one given.
struct ContentFixture {
    // Members are built in the order they are declared, not the order listed here, so the
    // services, state and model exist before the view that refers to them. The view is then given
    // its preferred size, shown and pumped, so that a test starts with a finished layout.
    explicit ContentFixture(std::vector<DockElement> elements, DockContext* context = nullptr)
        : f(context),
          state(sizedState()),
          model(std::make_shared<DockItemsModel>(std::move(elements))),
          view(*model, *state, f.context) {
        delegate.models[state->id()] = model;
        // Counts the model's change callbacks. It captures the fixture's address, so the fixture
        // must stay where it was built.
        model->itemsDidChange = [this] { ++callbacks; };
        view.resize(view.sizeHint());
        view.show();
        pumpEvents();
    }
    // Not done by the constructor: until a test calls this, the dock has no window, and some
    // steps, such as writing a removal back to the application, do not happen.
    void attachWindow() { state->window = window; }
    // A fixed icon size of 48, which the widths and lengths expected in the tests are worked out
    // from.
    static std::unique_ptr<DockState> sizedState() {
        auto state = testing::makeViewDockState();
        state->setIconSize(48);
        return state;
    }

    // The order of these members is also the order of their lifetimes, reversed: the view goes
    // first, while the window, model, state, delegate and services it refers to are still there.
    // Moving the view further up would break that.
    testing::ServicesFixture f;
    testing::FakeAppDelegate delegate{f.context};
    std::unique_ptr<DockState> state;
    std::shared_ptr<DockItemsModel> model;
    std::shared_ptr<testing::FakeDockStateWindow> window = std::make_shared<testing::FakeDockStateWindow>();
    ContentView view;
    int callbacks = 0;
};

TEST(ContentView, ItemViewsAreKeptUntilTheirIdentityChanges) {
    const DockItem mail = application("mail", "org.example.Mail");
    const DockItem files = application("files");
    ContentFixture c({mail, files});
    // A QPointer turns null once its object is deleted, so it tells a view kept in place from a
    // rebuilt one even if the new view landed at the same address.
    QPointer<IconView> mailView = c.view.itemView(mail.id);
    ASSERT_TRUE(mailView);
    const int renders = mailView->iconRenderCount();

    DockItem running = mail;
    running.isRunning = true;
    running.notificationCount = 4;
    c.model->setElements({running, files});
    pumpEvents();
    EXPECT_EQ(c.view.itemView(mail.id), mailView.data())
        << "running state and badge update the view in place";
    EXPECT_TRUE(mailView->item().isRunning);
    EXPECT_EQ(mailView->item().notificationCount, 4);
    EXPECT_EQ(mailView->iconRenderCount(), renders) << "the rendered icon is reused";

    // Both the icon's id and its image change, while the item keeps its own id. The old view must
    // be gone, and the same item id must lead to a new one.
    DockItem custom = running;
    custom.customIconId = Uuid::generate();
    custom.icon = QImage(16, 16, QImage::Format_ARGB32);
    c.model->setElements({custom, files});
    pumpEvents();
    EXPECT_FALSE(mailView) << "a new custom icon rebuilds the view";
    ASSERT_TRUE(c.view.itemView(mail.id));
    // Qt gives an empty image or pixmap the cache key 0, so any other value shows that the new
    // view already holds a rendered icon.
    EXPECT_NE(c.view.itemView(mail.id)->cachedDisplayIcon().cacheKey(), 0);
}

TEST(ContentView, WidgetViewsFollowIdentityAndAppearOncePerShowing) {
    CountingWidget counting;
    // Taken before the widget is wrapped, because the test has no direct access to the copy inside
    // the dock afterwards.
    const auto counts = counting.counts;
    const AnyDockWidget widget(counting);
    const DockItem mail = application("mail");
    ContentFixture c({mail, widget});
    QPointer<WidgetView> host = c.view.widgetView(widget.id());
    ASSERT_TRUE(host);
    EXPECT_EQ(*counts, std::make_pair(1, 0));

    // Sizes are compared after the fraction is cut off, so 48.7 is no change and the host stays.
    // At 49 the host is replaced, which must count as one more appearance but no disappearance.
    c.state->setIconSize(48.7);
    pumpEvents();
    EXPECT_EQ(c.view.widgetView(widget.id()), host.data()) << "48.7 cuts to 48 like 48.0";
    c.state->setIconSize(49);
    pumpEvents();
    EXPECT_FALSE(host);
    EXPECT_EQ(*counts, std::make_pair(2, 0))
        << "the new content came before the old one left: the widget never left the screen";

    // Moved to another parent and shown there at once, as the magnification stage floats a view in
    // and out of the bar, the widget stays on screen.
    WidgetView* moved = c.view.widgetView(widget.id());
    ASSERT_TRUE(moved);
    QWidget* bar = moved->parentWidget();
    QWidget stage;
    stage.show();
    // Goes to the stage and then back to the bar. Ending on the bar matters: the stage is
    // destroyed before the fixture and would delete a view that was still its child.
    for (QWidget* parent : {&stage, bar}) {
        moved->setParent(parent);
        moved->show();
        pumpEvents();
    }
    EXPECT_EQ(*counts, std::make_pair(2, 0));

    c.model->setElements({mail});
    pumpEvents();
    EXPECT_EQ(*counts, std::make_pair(2, 1)) << "removal ends the appearance once";
    // The same widget put back is a new showing: the third appearance, with the count of
    // disappearances still at one.
    c.model->setElements({mail, widget});
    pumpEvents();
    EXPECT_EQ(*counts, std::make_pair(3, 1));
}

TEST(ContentView, AWidgetWhoseContentAsksForMoreRoomIsLaidOutAgainAlongEitherAxis) {
    // Makers are registered per widget identifier and are not tied to one view, so this one must
    // be in place before the fixture builds its views. A bare QWidget will do, as the length comes
    // from renderSize.
    WidgetView::registerViewMaker(
        GrowingWidget::metadata().identifier,
        [](const AnyDockWidget&, DockState&, QWidget* parent) { return new QWidget(parent); });
    for (const DockOrientation orientation : {DockOrientation::horizontal, DockOrientation::vertical}) {
        SCOPED_TRACE(orientation == DockOrientation::horizontal ? "horizontal" : "vertical");
        GrowingWidget growing;
        const auto cells = growing.cells;
        const AnyDockWidget widget(growing);
        const DockItem mail = application("mail");
        ContentFixture c({mail, widget});
        c.state->setOrientation(orientation);
        pumpEvents();
        const auto along = [orientation](QSize size) {
            return orientation == DockOrientation::horizontal ? size.width() : size.height();
        };
        WidgetView* host = c.view.widgetView(widget.id());
        ASSERT_TRUE(host);
        // The slot is kept and read again after the widget has grown, so the new layout has to
        // resize this same slot rather than put another in its place.
        const MagnificationSlot* slot = magnificationSlotOf(host);
        ASSERT_TRUE(slot);
        EXPECT_EQ(along(slot->size()), 48);
        const int bar = along(c.view.restingBarSize());
        const QPoint mailAt = magnificationSlotOf(c.view.itemView(mail.id))->pos();

        // A second cell: the content asks for a new geometry, as a view whose data grew does.
        *cells = 2;
        // Changing the number alone tells no one. updateGeometry is how Qt content reports a new
        // size, and the pump lets the resulting layout take place.
        host->content()->updateGeometry();
        pumpEvents();
        EXPECT_EQ(along(slot->size()), 96) << "the slot takes the widget's new length";
        EXPECT_EQ(along(c.view.restingBarSize()), bar + 48) << "the bar grows by the cell";
        EXPECT_EQ(magnificationSlotOf(c.view.itemView(mail.id))->pos(), mailAt) << "the item before it stays";
    }
}

// A part of a widget's content that reaches the dock through its host, as the widget families' views
// do (a hover that ends, the dock's context asked for as it goes), and notes whether the host was
// whole each time.
class HostReachingPart final : public QWidget {
  public:
    // The part is a child of the content, so Qt deletes it along with the content. The host is
    // stored apart from the parent, because by then the question is what state the host itself is
    // in.
    HostReachingPart(QObject* host, QWidget* parent, std::vector<std::string>& seen)
        : QWidget(parent), host_(host), seen_(seen) {}
    ~HostReachingPart() override { note("gone"); }

  protected:
    void leaveEvent(QEvent*) override { note("left"); }

  private:
    // While an object is being destroyed, its meta-object becomes that of the base class whose
    // destructor is running. Once the WidgetView part of the host is gone, the cast gives null,
    // and the entry says half gone.
    void note(const std::string& what) {
        // Asked of its meta-object, which names the class whose destructor runs: defined at any time.
        seen_.push_back(
            what + (qobject_cast<WidgetView*>(host_) ? " with its host whole" : " with its host half gone"));
    }
    QObject* host_;
    std::vector<std::string>& seen_;
};

// However a widget leaves (taken out of its dock, or with its dock's view), its content and every part
// of it go while their host is still whole, and so does a pointer leaving them.
TEST(ContentView, AWidgetsContentGoesWhileItsHostIsWhole) {
    std::vector<std::string> seen;
    // Replaces any earlier maker for this identifier. The parent passed in is the host, which is
    // handed to the part as the object to watch.
    WidgetView::registerViewMaker(GrowingWidget::metadata().identifier,
                                  [&seen](const AnyDockWidget&, DockState&, QWidget* parent) {
                                      auto* content = new QWidget(parent);
                                      new HostReachingPart(parent, content, seen);
                                      return content;
                                  });
    // The two ways to leave take different paths: the first removes the element from a living
    // view, the second destroys the whole fixture with the widget still in it.
    const struct {
        const char* name;
        bool withItsDock;
    } cases[] = {{"taken out of its dock", false}, {"with its dock's view", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        const AnyDockWidget widget{GrowingWidget{}};
        {
            ContentFixture f({application("mail"), widget});
            WidgetView* host = f.view.widgetView(widget.id());
            ASSERT_TRUE(host);
            auto* part = host->content()->findChild<HostReachingPart*>();
            ASSERT_TRUE(part);
            // Puts the part under the pointer as far as Qt is concerned, so that its removal may
            // also bring a leave event, which reaches for the host as well.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), part->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(part, &enter);
            if (!c.withItsDock) {
                f.model->setElements({application("mail")});
                pumpEvents();
            }
        }
        // Runs what is still queued once the fixture is gone, so that the list is complete before
        // it is read.
        pumpEvents();
        ASSERT_FALSE(seen.empty());
        // The destructor's note must come last, and the loop then holds every earlier entry to the
        // same rule. A leave event is not required, but if one came, the host had to be whole for
        // it too.
        EXPECT_EQ(seen.back(), "gone with its host whole");
        for (const std::string& event : seen)
            EXPECT_NE(event.find("with its host whole"), std::string::npos) << event;
    }
    // Puts back a maker that captures nothing. The one above refers to this test's local list, and
    // a widget built with it after the test had returned would write to a list that no longer
    // exists.
    WidgetView::registerViewMaker(
        GrowingWidget::metadata().identifier,
        [](const AnyDockWidget&, DockState&, QWidget* parent) { return new QWidget(parent); });
}

TEST(ContentView, EverySlotIsCentredAcrossTheBarAlongEitherAxis) {
    const DockItem a = application("a"), b = application("b");
    const struct {
        DockOrientation orientation;
        CollapseMode collapse;  // a collapse mode makes a vertical bar thinner than its icons are wide
    } cases[] = {{DockOrientation::horizontal, CollapseMode::none},
                 {DockOrientation::horizontal, CollapseMode::leftToRight},
                 {DockOrientation::vertical, CollapseMode::none},
                 {DockOrientation::vertical, CollapseMode::topToBottom}};
    for (const auto& test : cases) {
        const bool horizontal = test.orientation == DockOrientation::horizontal;
        SCOPED_TRACE(std::string(horizontal ? "horizontal" : "vertical") +
                     (test.collapse == CollapseMode::none ? "" : ", with a collapse button"));
        ContentFixture c({a, b});
        c.state->setOrientation(test.orientation);
        c.state->setCollapseMode(test.collapse);
        pumpEvents();
        const DockStackLayout* bar = c.view.stackLayout();
        ASSERT_TRUE(bar);
        // The thickness is measured across the bar: its height when the dock is horizontal, its
        // width when vertical. The middle of each slot is taken along the same axis.
        const double thickness = horizontal ? bar->height() : bar->width();
        const auto widgets = c.view.slotWidgets();
        // The collapse button takes a slot of its own beside the two items, so it is held to the
        // same centring.
        ASSERT_EQ(widgets.size(), test.collapse == CollapseMode::none ? 2u : 3u);
        for (QWidget* w : widgets) {
            const QPoint at = w->mapTo(bar, QPoint(0, 0));
            const double middle = horizontal ? at.y() + w->height() / 2.0 : at.x() + w->width() / 2.0;
            // Widgets sit on whole pixels, so an odd difference cannot be split evenly. A slot of
            // 48 in a bar of 57 has 4.5 to spare on each side; placed at 4, its middle is 28
            // against 28.5, just within the half pixel allowed.
            EXPECT_NEAR(middle, thickness / 2, 0.5) << w->metaObject()->className();
        }
    }
}

TEST(ContentView, SlotsFollowTheCollapseButtonAndHandle) {
    const DockItem a = application("a"), b = application("b");
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
    ContentFixture c({a, spacer, b});
    c.state->setCollapseMode(CollapseMode::leftToRight);
    c.state->setShowDragIcon(true);
    pumpEvents();
    const auto widgets = c.view.slotWidgets();
    // Five slots: the button, the three elements in the model's order, and the drag handle at the
    // end.
    ASSERT_EQ(widgets.size(), 5u);
    EXPECT_EQ(widgets[0], c.view.collapseButton());
    EXPECT_EQ(widgets[1], c.view.itemView(a.id));
    EXPECT_EQ(widgets[2], c.view.widgetView(spacer.id()));
    EXPECT_EQ(widgets[4], c.view.dragHandle());
    EXPECT_TRUE(c.view.showDragHandle());
    // Laid out along the row in that order.
    const auto x = [&c](QWidget* w) { return w->mapTo(&c.view, QPoint(0, 0)).x(); };
    for (std::size_t i = 1; i < widgets.size(); ++i) EXPECT_LT(x(widgets[i - 1]), x(widgets[i]));

    // Each slot is a participant of the dock's magnification under its id and role.
    const auto participant = [](QWidget* view) { return ContentView::participant(view); };
    ASSERT_TRUE(participant(widgets[0]) && participant(widgets[1]) && participant(widgets[2]));
    EXPECT_EQ(participant(widgets[0])->id(), "collapse");
    EXPECT_EQ(participant(widgets[0])->role(), DockMagnificationRole::fixed);
    EXPECT_EQ(participant(widgets[1])->id(), QString::fromStdString(a.id.toString()));
    EXPECT_EQ(participant(widgets[1])->role(), DockMagnificationRole::icon);
    EXPECT_EQ(participant(widgets[2])->role(), DockMagnificationRole::fixed);
    // The scope carries the widget's element id, which ties whatever is magnified within the
    // widget to the element it belongs to.
    EXPECT_EQ(dockMagnificationScope(widgets[2]), QString::fromStdString(spacer.id().toString()));
    EXPECT_EQ(participant(widgets[4])->id(), "dragHandle");
    // The dock layout draws the bar around the content.
    ASSERT_TRUE(c.view.stackLayout());
    EXPECT_TRUE(c.view.stackLayout()->isAncestorOf(c.view.dockContent()));

    c.view.toggleCollapse();
    pumpEvents();
    EXPECT_TRUE(c.state->isCollapsed());
    EXPECT_FALSE(c.view.showDragHandle());
    // The collapsed dock lists the button as its only slot, but the item's view still exists and
    // is merely invisible, so itemView may still be used here.
    EXPECT_EQ(c.view.slotWidgets(), std::vector<QWidget*>{c.view.collapseButton()});
    EXPECT_FALSE(c.view.itemView(a.id)->isVisible());
    EXPECT_EQ(c.view.collapseButton()->accessibleName(), "Expand dock");
}

TEST(ContentView, ARightClickOnAWidgetDrawnByTheStageOpensTheWidgetMenu) {
    // Under the pointer the magnification stage draws the widget's view, outside the dock's content:
    // the click must still reach the dock's menu for that widget.
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), SpacerConfiguration{}});
    ContentFixture c({application("a"), spacer});
    std::vector<std::string> requested;
    QObject::connect(
        &c.view, &ContentView::widgetMenuRequested, &c.view,
        [&requested](const AnyDockWidget& widget, QPoint) { requested.push_back(widget.id().toString()); });
    QWidget stage;
    QPointer<WidgetView> host = c.view.widgetView(spacer.id());
    ASSERT_TRUE(host);
    // Kept so that the view can be given back at the end, as the stage takes it over as its child.
    QWidget* const restingParent = host->parentWidget();
    host->setParent(&stage);
    stage.show();
    host->show();
    QStringList shown;
    // The menu runs its own loop: read it and close it from there.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions())
                if (!action->isSeparator()) shown << action->text();
            popup->close();
        }
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), host->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(host, &click);
    EXPECT_TRUE(click.isAccepted());
    EXPECT_EQ(requested, std::vector<std::string>{spacer.id().toString()});
    EXPECT_EQ(shown, (QStringList{"Widget Settings", "Remove Widget"}));
    // The stage was declared after the fixture and is destroyed first. Without this line it would
    // delete the widget's view with it, while the dock's view is still alive.
    host->setParent(restingParent);
}

TEST(ContentView, ACollapseWithoutAWindowLeavesNothingBehindTheView) {
    // The scheduler and the context stand outside the inner block, so they outlive the view and
    // can still run its steps afterwards.
    platform::sim::ManualScheduler scheduler;
    DockContext context;
    context.environment.scheduler = &scheduler;
    {
        ContentFixture c({application("a")}, &context);
        c.state->setCollapseMode(CollapseMode::leftToRight);
        c.view.toggleCollapse();
        EXPECT_TRUE(c.state->isAnimatingCollapse());
        scheduler.advance(1);
        EXPECT_FALSE(c.state->isAnimatingCollapse()) << "the later steps run while the view lives";
        // Starts the expansion and leaves the block without advancing the scheduler, so that its
        // later steps are still waiting when the view and the state are destroyed.
        c.view.toggleCollapse();
        EXPECT_FALSE(c.state->isCollapsed());
    }
    // The view and its state are gone with the expansion's steps still due: they find nothing.
    scheduler.advance(1);
}

TEST(ContentView, AnEmptyDockShowsThePlateUnlessItIsANotchDock) {
    ContentFixture c({});
    ASSERT_TRUE(c.view.emptyPlate());
    // With no elements the plate alone decides the dock's resting size.
    EXPECT_EQ(c.view.restingBarSize(), c.view.emptyPlate()->plateSize());
    EXPECT_TRUE(c.view.slotWidgets().empty());
    // A window of the resting size shows the whole plate, its button included.
    c.view.resize(c.view.restingBarSize());
    pumpEvents();
    QWidget* button = c.view.emptyPlate()->addButton();
    // The button's rectangle is carried over into the view's coordinates and must lie wholly
    // within it, or part of it would be cut off at the resting size.
    EXPECT_TRUE(c.view.rect().contains(QRect(button->mapTo(&c.view, QPoint(0, 0)), button->size())));

    const DockItem a = application("a");
    c.model->setElements({a});
    pumpEvents();
    EXPECT_FALSE(c.view.emptyPlate());
    EXPECT_TRUE(c.view.itemView(a.id)->isVisible());

    // Empty again, but now in notch layout. Both changes are made before the pump, so only their
    // combined result is looked at.
    c.model->setElements({});
    c.state->setLayoutMode(DockLayoutMode::notch);
    pumpEvents();
    EXPECT_FALSE(c.view.emptyPlate());
}

TEST(ContentView, ExpandingAFoldedNotchDockOpensItAndAnnouncesIt) {
    ContentFixture c({application("a")});
    // Sets up a notch dock that is collapsed but held open by the pointer, with a fold already
    // scheduled. That pending fold is what the expansion has to drop, or it would close the dock
    // again shortly after.
    c.state->setLayoutMode(DockLayoutMode::notch);
    c.state->setIsCollapsed(true);
    c.state->setHoverToExpand(true);
    c.state->isHoverExpanded = true;
    c.state->scheduleHoverCollapse();
    // Keeps the sender of each announcement, so that the last check proves both that there was
    // exactly one and that it came from this dock's state.
    std::vector<const void*> senders;
    platform::ObserverRegistration observer(
        platform::NotificationCenter::shared(),
        platform::NotificationCenter::shared().addObserver(
            "DockCollapsedStateChanged",
            [&](const platform::Notification& n) { senders.push_back(n.object); }));

    // The first attempt must leave no trace at all: the dock stays collapsed and nothing is
    // announced. The same call succeeds once the flag is cleared.
    c.state->isRepositioningNotch = true;
    c.view.expandFromPill();
    EXPECT_TRUE(c.state->isCollapsed()) << "not while the notch dock moves";
    EXPECT_TRUE(senders.empty());

    c.state->isRepositioningNotch = false;
    c.view.expandFromPill();
    EXPECT_FALSE(c.state->isCollapsed());
    EXPECT_TRUE(c.state->isMouseOverCollapsed);
    EXPECT_FALSE(c.state->hoverCollapseTimer()) << "the pending fold is dropped";
    EXPECT_EQ(senders, std::vector<const void*>{c.state.get()});
}

TEST(ContentView, DragHandleSideFollowsTheWindowOnlyAfterADrag) {
    ContentFixture c({application("a")});
    c.attachWindow();
    c.state->setShowDragIcon(true);
    c.state->setCollapseMode(CollapseMode::none);
    // The centre is 200 + 188 = 388. Further down the window starts at 1500, which puts the centre
    // at 1688 of 1920, about 0.88, and moves the handle from the first place to the last.
    c.window->windowFrame = Rect{200, 0, 376, 80};  // centre at x 388 of 1920: about 0.2
    c.state->setDragHandleSide(DockDragHandleSide::screenEdge);
    pumpEvents();
    EXPECT_NEAR(c.view.dragHandleCenter().x, 388.0 / 1920, 1e-9);
    EXPECT_TRUE(c.view.shouldShowDragHandleFirst());

    c.state->setIsDraggingWindow(true);
    c.window->windowFrame = Rect{1500, 0, 376, 80};
    // Asks for the update outright, and it is still refused: the old value holds for as long as
    // the drag lasts.
    c.view.updateDragHandleCenter();
    EXPECT_NEAR(c.view.dragHandleCenter().x, 388.0 / 1920, 1e-9) << "no update while the window is dragged";
    // Ending the drag makes up for the update that was held back, within this call: the next line
    // reads the new centre without pumping events.
    c.state->setIsDraggingWindow(false);
    EXPECT_NEAR(c.view.dragHandleCenter().x, 1688.0 / 1920, 1e-9);
    EXPECT_FALSE(c.view.shouldShowDragHandleFirst());
}

TEST(ContentView, ConfirmedRemovalSyncsAndSavesAtOnce) {
    // The item has two names, so the checks can tell which is used where: the question shows the
    // custom name Alpha, the log the plain name a.
    DockItem a = application("a");
    a.displayNameMode = FolderDisplayNameMode::custom;
    a.customDisplayName = "Alpha";
    const DockItem b = application("b");
    ContentFixture c({a, b, a});  // a broken list holding a twice
    c.attachWindow();

    // The answers are the positions of the chosen buttons: 0 is Remove, the only button listed in
    // the alert, and 1 is the way out. This first round cancels.
    c.f.alerts.answers = {1};
    {
        platform::LogCapture log;
        // The question is asked and answered inside this call, so the log, the pending item and
        // the model can be checked right after it.
        c.view.setPendingRemovalItem(a);
        EXPECT_TRUE(log.mentions("User cancelled removal of: a", "ReorderMode"));
    }
    EXPECT_FALSE(c.view.pendingRemovalItem()) << "cleared before the question";
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(
        c.f.alerts.shown[0],
        DockAlert::destructive("Remove from Dock?",
                               "Are you sure you want to remove \"Alpha\" from this dock?", {"Remove"}));
    EXPECT_EQ(c.model->elements().size(), 3u);

    c.f.alerts.answers = {0};
    platform::LogCapture log;
    c.view.setPendingRemovalItem(a);
    EXPECT_TRUE(log.mentions("User confirmed removal of: a", "ReorderMode"));
    // The list began as a, b, a. Removal goes by id and not by position, so both copies leave and
    // only b stays.
    ASSERT_EQ(c.model->elements().size(), 1u) << "every element with the id goes";
    EXPECT_EQ(c.model->elements()[0].id(), b.id);
    ASSERT_EQ(c.delegate.updatedData.size(), 1u);
    EXPECT_EQ(c.delegate.updatedData[0].first, c.state->id());
    EXPECT_EQ(c.callbacks, 2) << "once from the model's change, once called explicitly";
    // A confirmed removal is also saved straight away, instead of waiting for a later save.
    EXPECT_EQ(c.delegate.flushedSaves, 1);
}

TEST(ContentView, AnItemViewRemovedJustBeforeTheDockViewGoesGoesWithIt) {
    const DockItem a = application("a"), b = application("b");
    QPointer<QWidget> removed;
    {
        ContentFixture c({a, b});
        // Points to the item's view from outside the fixture, so that its deletion can be checked
        // after the fixture is gone.
        removed = c.view.itemView(a.id);
        c.view.removeItem(a);
        // The view no longer knows the item as soon as removeItem returns, even though the widget
        // itself may wait to be deleted.
        EXPECT_FALSE(c.view.itemView(a.id));
    }
    // Its deletion was still queued; it reads the dock state, which may go with the dock view.
    EXPECT_FALSE(removed);
}

TEST(ContentView, TheRemoveActionRemovesWithoutAskingOrSavingAtOnce) {
    const DockItem a = application("a"), b = application("b");
    ContentFixture c({a, b});
    // Without a window the model still loses the item, but the application is not told. The second
    // removal, made with a window attached, is written back.
    c.view.removeItem(a);
    EXPECT_EQ(c.model->elements().size(), 1u);
    EXPECT_TRUE(c.delegate.updatedData.empty()) << "no window: no write-back";

    c.attachWindow();
    platform::LogCapture log;
    c.view.removeItem(b);
    EXPECT_TRUE(log.mentions(
        "Syncing with AppDelegate after removing item from dock " + c.state->id().toString(), "REMOVE"));
    EXPECT_EQ(c.delegate.updatedData.size(), 1u);
    // Unlike the confirmed removal, this path writes the new list back but does not force a save.
    EXPECT_EQ(c.delegate.flushedSaves, 0);
    EXPECT_TRUE(c.f.alerts.shown.empty());
}

TEST(ContentView, DropsOfFilesAddItems) {
    testing::Folder files;
    testing::write(files / "notes.txt", "x");
    ContentFixture c({application("a")});
    // A link that is not a local file is refused, and the false result tells the caller that
    // nothing was taken.
    EXPECT_FALSE(c.view.handleDrop({QUrl("https://example.com/")}));
    EXPECT_TRUE(
        c.view.handleDrop({QUrl::fromLocalFile(QString::fromStdString((files / "notes.txt").string()))}));
    EXPECT_EQ(c.model->elements().size(), 1u) << "added on a later turn";
    // The drop is accepted first and the item is added afterwards, so the pending work has to
    // finish before the model holds two items. The new item goes to the end and is named after the
    // file.
    c.f.settle();
    ASSERT_EQ(c.model->items().size(), 2u);
    EXPECT_EQ(c.model->items()[1].name, "notes.txt");
    // The model already holds the item; the view needs this turn of the event loop to build an
    // icon for it.
    pumpEvents();
    EXPECT_TRUE(c.view.itemView(c.model->items()[1].id));
}

}  // namespace
}  // namespace wharfside
