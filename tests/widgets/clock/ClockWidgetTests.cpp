/*
 * Checks the clock widget from its stored bytes up to its place in a dock. The registry's factory
 * and automation factory turn bytes into a widget, and the tests read the configuration back out
 * of it to see what was kept, replaced or refused. The view tests put the widget in a WidgetView
 * over a DockState, then change the state or send a mouse press and look at what the hosted clock
 * does. Views must be registered before a host is built, so each view test does that first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <any>
#include <cmath>
#include <memory>
#include <optional>

#include "../../support/Spin.h"
#include "dock/views/WidgetView.h"
#include "model/DockState.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/KnownPaths.h"
#include "widgets/clock/ClockFamily.h"
#include "widgets/clock/ClockMenu.h"
#include "widgets/clock/ClockRenderSize.h"
#include "widgets/clock/ClockView.h"
#include "widgets/clock/ClockWidget.h"
#include "widgets/clock/ClockWidgetView.h"

namespace wharfside {
namespace {

using testing::spinUntil;

constexpr const char* kClock = "com.wharfside.widget.clock";

// The any_cast copies the configuration out and throws std::bad_any_cast if the widget holds
// another type, so a wrongly built widget fails the test.
ClockConfiguration configurationOf(const AnyDockWidget& widget) {
    return std::any_cast<ClockConfiguration>(widget.configuration());
}

TEST(ClockWidgetType, StoredBytesThatDoNotDecodeGiveTheDefaultClock) {
    const auto factory = WidgetRegistry::shared().factory(kClock);
    ASSERT_TRUE(factory);
    // Starting from an encoded default gives the decoder each key it needs. Only two values are
    // changed, and the date format checked below comes through untouched.
    Json stored = encodeJson(ClockConfiguration{});
    stored["timeFormat"] = "24h";
    stored["layoutPreset"] = "full";
    const Uuid id = Uuid::generate();
    const ClockConfiguration kept = configurationOf((*factory)(id, bytesFromString(writeJson(stored))));
    EXPECT_EQ(kept.timeFormat, ClockTimeFormat::twentyFour);
    EXPECT_EQ(kept.dateFormat, DateFormatStyle::long_);

    // One missing key makes the whole decode fail. The bytes still say "24h" and "full", yet the
    // widget comes back with twelve and standard: nothing is salvaged from them. Having no bytes
    // at all gives the same clock, and the id asked for is kept both times.
    stored.erase("shadowIntensity");
    for (const std::optional<Bytes>& bytes :
         {std::optional<Bytes>(bytesFromString(writeJson(stored))), std::optional<Bytes>()}) {
        const AnyDockWidget widget = (*factory)(id, bytes);
        EXPECT_EQ(widget.id(), id);
        const ClockConfiguration c = configurationOf(widget);
        EXPECT_EQ(c.timeFormat, ClockTimeFormat::twelve);
        EXPECT_TRUE(c.showSeconds);
        EXPECT_EQ(c.layoutPreset(), ClockLayoutPreset::standard);
        EXPECT_EQ(c.themePreset, ClockThemePreset::classic);
    }
    EXPECT_EQ(WidgetRegistry::shared().metadata(kClock)->displayName, "Clock");
}

TEST(ClockWidgetType, AnAssistantsClockKeepsItsSizeAndSpeedInRange) {
    const auto build = WidgetRegistry::shared().automationFactory(kClock);
    ASSERT_TRUE(build);
    const struct {
        double clockSize;
        double transitionSpeed;
        bool accepted;
    } cases[] = {{32, 0.1, true},   {256, 1.0, true},  {31.9, 0.3, false},
                 {257, 0.3, false}, {64, 0.09, false}, {64, 1.01, false}};
    for (const auto& test : cases) {
        ClockConfiguration c;
        c.dateFormat = DateFormatStyle::none;
        c.clockSize = test.clockSize;
        c.transitionSpeed = test.transitionSpeed;
        const Bytes bytes = encodeWidgetConfiguration(c);
        if (test.accepted)
            EXPECT_EQ(configurationOf((*build)(Uuid::generate(), bytes, platform::KnownPaths::look)), c)
                << test.clockSize;
        else
            // The clock's reading holds the number to its range: what was asked is not what it would get.
            EXPECT_ANY_THROW((*build)(Uuid::generate(), bytes, platform::KnownPaths::look)) << test.clockSize;
    }
    // Optional settings appear in the template as explicit nulls; at() would throw if their keys
    // were left out.
    const Json shown = WidgetRegistry::shared().automationTemplate(kClock);
    EXPECT_EQ(shown.at("themePreset"), "classic");
    EXPECT_TRUE(shown.at("backgroundColorCodable").is_null());
    EXPECT_TRUE(shown.at("customDateFormat").is_null());
}

TEST(ClockWidgetView, TheClocksSlotFollowsTheDock) {
    registerClockWidgetViews();
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color::black(), "Dock");
    ClockConfiguration c;
    c.timeFormat = ClockTimeFormat::twentyFour;
    const AnyDockWidget widget(ClockWidget{Uuid::generate(), c});
    WidgetView host(widget, state);
    auto* clock = dynamic_cast<ClockWidgetView*>(host.content());
    ASSERT_TRUE(clock);
    // The side across the dock is the icon size and the side along it comes from clockRenderSize.
    // At icon size 60 in a vertical dock the width is 60 and the height is the computed one,
    // rounded to the nearest pixel.
    const auto expected = [&](double iconSize, DockOrientation orientation) {
        const Size size = clockRenderSize(c, orientation, iconSize);
        return orientation == DockOrientation::horizontal
                   ? QSize(static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(iconSize)))
                   : QSize(static_cast<int>(std::lround(iconSize)),
                           static_cast<int>(std::lround(size.height)));
    };
    EXPECT_EQ(host.sizeHint(), expected(45, DockOrientation::horizontal));
    EXPECT_EQ(clock->sizeHint(), expected(45, DockOrientation::horizontal));

    ClockView* view = clock->clock();
    ASSERT_TRUE(view);
    // Only the state is changed here, and the sizes are checked without running the event loop, so
    // host and clock have to follow the state on their own and at once.
    state.setIconSize(60);
    state.setOrientation(DockOrientation::vertical);
    EXPECT_EQ(clock->sizeHint(), expected(60, DockOrientation::vertical));
    EXPECT_EQ(host.sizeHint(), expected(60, DockOrientation::vertical));
    // The same clock, laid out anew for the dock.
    EXPECT_EQ(clock->clock(), view);
    EXPECT_EQ(view->iconSize(), 60);
    EXPECT_EQ(view->orientation(), DockOrientation::vertical);
    EXPECT_EQ(view->size(), expected(60, DockOrientation::vertical));
    EXPECT_TRUE(view->shownTexts().seconds.empty()) << "a vertical clock shows no seconds";
}

// Counts the presses that get as far as the watched object. Returning false lets the event carry
// on to it as usual.
class PressesSeen final : public QObject {
  public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++presses;
        return false;
    }
};

TEST(ClockWidgetView, ItsMenuOpensItsSettingsWhateverAClickDoesAndTheClickFollowsTheAction) {
    registerClockWidgetViews();
    DockState state(Uuid::generate(), DockOrientation::horizontal, Color::black(), "Dock");
    for (const ClockClickAction action : allCases<ClockClickAction>()) {
        SCOPED_TRACE(std::string(toRaw(action)));
        ClockConfiguration c;
        c.clickAction = action;
        WidgetView host(AnyDockWidget(ClockWidget{Uuid::generate(), c}), state);
        host.setDockServices(nullptr, [] {
            return std::vector<MenuEntry>{{"Remove Clock", "trash", [] {}}};
        });
        auto* clock = dynamic_cast<ClockWidgetView*>(host.content());
        ASSERT_TRUE(clock);
        // The clock's own entry comes first and the one handed in through setDockServices last;
        // the list is the same for each click action.
        EXPECT_EQ(menuTitles(clock->menuEntries()),
                  (std::vector<std::string>{kOpenClockSettingsTitle, "", "Remove Clock"}));
        // A clock with an action takes the press; one without leaves it to the dock, which drags it.
        PressesSeen dock;
        // The filter sits on the host while the press is sent to the inner clock view. Qt passes a
        // mouse press on to the parent only when the widget ignores it, so a count of 1 means the
        // clock let it through and 0 means it took it.
        host.installEventFilter(&dock);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(clock->clock(), &press);
        EXPECT_EQ(dock.presses, action == ClockClickAction::noAction ? 1 : 0);
    }
}

}  // namespace
}  // namespace wharfside
