/*
 * Runs a made-up widget and the spacer inside a real ContentView and checks what the views show
 * and send back. BoundWidget::makeView takes its object from one process-wide store keyed by
 * widget id, so a test can compare addresses to see whether a rebuilt view meets the same object
 * again. Taps travel the other way, from mouse events through the hosting WidgetView to
 * handleAction, which records them in a vector the test also holds. Each test registers its view
 * types before it builds the fixture, and pumps events after changing the model or state before it
 * looks at the views.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include "../dock/DockViewTestSupport.h"
#include "../dock/FakeAppDelegate.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/ContentView.h"
#include "dock/views/WidgetView.h"
#include "platform/JsonCoding.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/SpacerWidgetView.h"
#include "widgets/core/WidgetObjects.h"
#include "widgets/core/WidgetViews.h"

namespace wharfside {

// A widget whose view observes an object of its own id, and which records what it is sent.
struct BoundConfiguration {
    Uuid id = Uuid::generate();
    std::string label;
};
template <>
struct Coder<BoundConfiguration> {
    // Reading ignores the JSON and gives a default value with a new id, so a label does not
    // survive a round trip.
    static BoundConfiguration decode(JsonView, const CodingPath&) { return {}; }
    static Json encode(const BoundConfiguration& c) {
        return Json{{"id", encodeJson(c.id)}, {"label", c.label}};
    }
};

// Remembers the id its factory was given, which lets a test tell a widget's own object from
// another's.
struct BoundObject {
    Uuid madeFor;
};

// The static store outlives every fixture, so objects stay from one test to the next; freshly
// generated widget ids keep the tests apart.
PerWidgetObjects<BoundObject>& boundObjects() {
    static PerWidgetObjects<BoundObject> objects;
    return objects;
}

class BoundView final : public QWidget {
  public:
    BoundView(BoundObject& object, QWidget* parent) : QWidget(parent), object(object) {}
    // A plain reference that owns nothing: the object in the store has to outlive the view.
    BoundObject& object;
};

struct BoundWidget {
    using Configuration = BoundConfiguration;
    Uuid id;
    Configuration configuration;
    // Shared, so copies of the widget append to one vector and a test can read it after the widget
    // is wrapped in AnyDockWidget.
    std::shared_ptr<std::vector<WidgetAction::Kind>> actions =
        std::make_shared<std::vector<WidgetAction::Kind>>();

    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.bound", "Bound", "", "", "", "1"};
        return m;
    }
    QWidget* makeView(DockState&, QWidget* parent) const {
        // The factory captures the id by value and stamps it on the new object; when the store
        // already has an object for the id, that one is bound to the new view.
        auto& object =
            boundObjects().object(id, [id = id] { return std::make_unique<BoundObject>(BoundObject{id}); });
        return new BoundView(object, parent);
    }
    void handleAction(const WidgetAction& action) { actions->push_back(action.kind); }
};

namespace {

using testing::pumpEvents;

struct BindingFixture {
    explicit BindingFixture(std::vector<DockElement> elements)
        : state(testing::makeViewDockState()),
          model(std::make_shared<DockItemsModel>(std::move(elements))),
          view(*model, *state, f.context) {
        state->setIconSize(48);
        view.resize(view.sizeHint());
        view.show();
        pumpEvents();
    }
    BoundView* content(const AnyDockWidget& widget) {
        // Gives null both when the widget has no host and when the host's content is of another
        // type, so callers assert the result before using it.
        WidgetView* host = view.widgetView(widget.id());
        return host ? dynamic_cast<BoundView*>(host->content()) : nullptr;
    }

    // Declaration order matters: the view is built last, from the context, model and state above
    // it, and is destroyed first while they still exist.
    testing::ServicesFixture f;
    testing::FakeAppDelegate delegate{f.context};
    std::unique_ptr<DockState> state;
    std::shared_ptr<DockItemsModel> model;
    ContentView view;
};

void click(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The buttons argument holds the state after the event: the press lists its button as held,
    // the release lists none.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

TEST(WidgetBindings, EachWidgetIdHasItsOwnObjectFoundAgainWhenTheWidgetIsRebuilt) {
    registerWidgetView<BoundWidget>();
    const Uuid firstId = Uuid::generate();
    const AnyDockWidget first(BoundWidget{firstId, {}});
    const AnyDockWidget second(BoundWidget{Uuid::generate(), {}});
    BindingFixture c({first, second});
    ASSERT_TRUE(c.content(first) && c.content(second));
    BoundObject* const firstObject = &c.content(first)->object;
    EXPECT_NE(firstObject, &c.content(second)->object);
    EXPECT_EQ(firstObject->madeFor, firstId);
    EXPECT_EQ(c.content(second)->object.madeFor, second.id());

    // A configuration change builds the widget and its view again, under the same id.
    const AnyDockWidget changed(BoundWidget{firstId, {Uuid::generate(), "changed"}});
    // QPointer turns null when its widget is destroyed, so the old view can be checked without
    // touching freed memory.
    QPointer<QWidget> oldView = c.content(first);
    c.model->setElements({changed, second});
    pumpEvents();
    EXPECT_FALSE(oldView) << "the old view went";
    ASSERT_TRUE(c.content(changed));
    EXPECT_EQ(&c.content(changed)->object, firstObject);
    // This lookup takes no factory, so it can only find an object that is already there.
    EXPECT_EQ(boundObjects().existing(firstId), firstObject);
}

TEST(WidgetBindings, AClickOnTheContentIsOneTapAndADragIsNone) {
    registerWidgetView<BoundWidget>();
    const BoundWidget bound{Uuid::generate(), {}};
    // Taken before the widget is wrapped, as the AnyDockWidget offers this test no way to the
    // vector.
    const auto actions = bound.actions;
    const AnyDockWidget widget(bound);
    BindingFixture c({widget});
    QWidget* content = c.content(widget);
    ASSERT_TRUE(content);

    click(content, QPoint(3, 3));
    EXPECT_EQ(*actions, std::vector<WidgetAction::Kind>{WidgetAction::Kind::tap});

    // Other buttons, and a press released outside the widget, send nothing.
    click(content, QPoint(3, 3), Qt::MiddleButton);
    WidgetView* host = c.view.widgetView(widget.id());
    // 20 pixels past the right edge. The press, move and release all go to the host, in its own
    // coordinates.
    const QPoint outside(host->width() + 20, 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), host->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &press);
    // No button causes a move, so the first button argument is NoButton, while the left one is
    // listed as held.
    QMouseEvent away(QEvent::MouseMove, QPointF(outside), host->mapToGlobal(QPointF(outside)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &away);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(outside), host->mapToGlobal(QPointF(outside)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host, &release);
    EXPECT_EQ(actions->size(), 1u) << "a drag is no tap";
}

TEST(WidgetBindings, TheSpacerShowsAnEmptyAreaOfItsExtentAcrossTheIconSize) {
    registerBuiltInWidgetViews();
    SpacerConfiguration custom;
    custom.sizePreset = SpacerSizePreset::custom;
    custom.customSize = 30;
    // Half of the icon size 48 gives an extent of 24; the 160 is the custom size, which plays no
    // part for this preset.
    const AnyDockWidget half(SpacerWidget{Uuid::generate(), {Uuid::generate(), SpacerSizePreset::half, 160}});
    const AnyDockWidget fixed(SpacerWidget{Uuid::generate(), custom});
    BindingFixture c({half, fixed});
    for (auto orientation : {DockOrientation::horizontal, DockOrientation::vertical}) {
        c.state->setOrientation(orientation);
        pumpEvents();
        // Swaps width and height for a vertical dock, so one expectation serves both: a hint of 48
        // by 24 there reads as 24 by 48.
        const auto along = [orientation](QSize size) {
            return orientation == DockOrientation::horizontal ? size : size.transposed();
        };
        for (const auto& [spacer, extent] : {std::pair{half, 24}, std::pair{fixed, 30}}) {
            WidgetView* host = c.view.widgetView(spacer.id());
            auto* content = dynamic_cast<SpacerWidgetView*>(host->content());
            ASSERT_TRUE(content);
            EXPECT_EQ(along(host->sizeHint()), QSize(extent, 48));
            EXPECT_EQ(content->geometry(), host->rect()) << "it fills its place";
            EXPECT_FALSE(content->autoFillBackground()) << "and draws nothing";
        }
    }
}

}  // namespace
}  // namespace wharfside
