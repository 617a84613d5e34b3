/*
 * Checks which entries a widget's menu offers in a dock and what each one does, then a slider row
 * that shows a scale as a percentage. The menu reaches timers, counters, metronomes, addresses and
 * the trash through pointers in the services, which the fixture aims at fakes. A test changes a
 * fake, builds the menu again to read its titles or run an entry, and then looks at what the
 * fakes, alerts, applications or delegate recorded. Dividers show up among the titles as empty
 * strings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <cstdint>

#include "DockViewTestSupport.h"
#include "dock/items/DockItemsModel.h"
#include "dock/views/SliderMenuItemView.h"
#include "dock/views/WidgetMenu.h"
#include "platform/Log.h"
#include "platform/sim/SimClipboard.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside {
namespace {

// Indexed by the values of Kind, so both lists must keep the same order: clock is 1 and picks the
// second identifier.
constexpr const char* kIdentifiers[] = {"com.wharfside.widget.ip",      "com.wharfside.widget.clock",
                                        "com.wharfside.widget.stripe",  "com.wharfside.widget.timer",
                                        "com.wharfside.widget.clicker", "com.wharfside.widget.metronome",
                                        "com.wharfside.widget.divider", "com.wharfside.widget.trash"};
// Unscoped, so that an enumerator converts to the int that the widget template takes.
enum Kind { ip, clock, stripe, timer, clicker, metronome, divider, trash };

// A widget of the kind named by kIdentifiers[K]; it carries a spacer's configuration.
template <int K>
struct KindWidget {
    using Configuration = SpacerConfiguration;
    // The menu's run-time objects are looked up by this id, so a fake must be registered under the
    // same one.
    Uuid id;
    SpacerConfiguration configuration;
    // Each kind has its own static object, made at the first call, so the returned reference stays
    // valid for the whole run.
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{kIdentifiers[K], "Kind", "", "", "", "1"};
        return m;
    }
};

template <int K>
AnyDockWidget widgetOf() {
    // Every call makes a new id, so two calls give two different widgets. Tests keep one widget
    // and reuse it.
    return AnyDockWidget(KindWidget<K>{Uuid::generate(), {}});
}

// A timer without a countdown: only its own methods or the test change its phase. The remaining 30
// and the full 60 differ, so a return to the full duration can be seen.
class FakeRunState final : public TimerRunState {
  public:
    TimerPhase phaseNow = TimerPhase::idle;
    std::int64_t left = 30, full = 60;
    int starts = 0, resets = 0;
    TimerPhase phase() const override { return phaseNow; }
    std::int64_t remaining() const override { return left; }
    std::int64_t duration() const override { return full; }
    void setRemaining(std::int64_t seconds) override { left = seconds; }
    // Leaves the remaining time alone, so a restart from the full duration must set that time by
    // another call first.
    void start() override {
        ++starts;
        phaseNow = TimerPhase::running;
    }
    void reset() override {
        ++resets;
        phaseNow = TimerPhase::idle;
        left = full;
    }
};

// Keeps the two ways to a run state apart: one only looks, the other makes the state at first
// need. The count of states made shows whether a later call reused the first.
class FakeTimers final : public TimerRunStates {
  public:
    std::map<Uuid, std::unique_ptr<FakeRunState>> states;
    int made = 0;
    // Uses find because indexing the map would add an entry just by asking.
    TimerRunState* existingRunState(const Uuid& widget) override {
        const auto found = states.find(widget);
        return found == states.end() ? nullptr : found->second.get();
    }
    // The stand-in widgets carry a spacer's configuration, which stands for a timer's here.
    TimerRunState* runState(const Uuid& widget, const std::any& configuration) override {
        // The pointer form of any_cast gives null for another type instead of throwing, so a
        // foreign configuration yields no run state.
        if (!std::any_cast<SpacerConfiguration>(&configuration)) return nullptr;
        // Indexing adds an empty pointer for a widget not seen before, and the next step fills it.
        auto& state = states[widget];
        if (!state) {
            ++made;
            state = std::make_unique<FakeRunState>();
        }
        return state.get();
    }
};

// Applies amounts exactly as given and hands out a zero or negative step unchanged, so a lower
// limit on the step has to come from the menu.
class FakeCounter final : public ClickerCounterStore {
  public:
    std::int64_t stepValue = 1, value = 7;
    int resets = 0;
    std::int64_t step() const override { return stepValue; }
    std::int64_t count() const override { return value; }
    void increment(std::int64_t by) override { value += by; }
    void reset() override {
        ++resets;
        value = 0;
    }
};

class FakeClickers final : public ClickerCounters {
  public:
    // A std::map keeps its elements in place as others are added, so tests may hold a reference to
    // a counter.
    std::map<Uuid, FakeCounter> stores;
    // Three answers: allowed, not allowed, and empty for a configuration that cannot be read.
    std::optional<bool> decrement = true;
    // Null until a test registers a counter for the widget, which is how the menu meets a clicker
    // without one.
    ClickerCounterStore* store(const Uuid& widget) override {
        const auto found = stores.find(widget);
        return found == stores.end() ? nullptr : &found->second;
    }
    std::optional<bool> allowsDecrement(const AnyDockWidget&) override { return decrement; }
};

// Only the playing flag matters here; the tempo is fixed and a tap does nothing.
class FakeEngine final : public MetronomeEngine {
  public:
    bool playing = false;
    bool isPlaying() const override { return playing; }
    void start() override { playing = true; }
    void stop() override { playing = false; }
    int bpm() const override { return 120; }
    void tapTempo() override {}
};

class FakeMetronomes final : public MetronomeEngines {
  public:
    std::map<Uuid, FakeEngine> engines;
    // Looks up and never creates, so a metronome has no engine until a test adds one to the map.
    MetronomeEngine* existingEngine(const Uuid& widget) override {
        const auto found = engines.find(widget);
        return found == engines.end() ? nullptr : &found->second;
    }
};

class FakeAddresses final : public IPAddressRows {
  public:
    std::vector<IPAddressRow> rows;
    // Returns a copy of the rows as they are at the call, so an action that asks again sees later
    // changes.
    std::vector<IPAddressRow> currentRows(const AnyDockWidget&) override { return rows; }
};

// The trash can's entries: "Empty Trash" while it holds items, a divider and a recount; what each
// call was handed is kept.
class FakeTrashMenus final : public TrashWidgetMenus {
  public:
    // Decides whether "Empty Trash" can be chosen; the entry is listed in both cases.
    bool holdsItems = false;
    int empties = 0;
    DockAlertPresenter* alerts = nullptr;
    platform::Applications* applications = nullptr;
    std::vector<WidgetMenuItem> trashMenuItems(const AnyDockWidget&, DockAlertPresenter* presenter,
                                               platform::Applications* opener) override {
        alerts = presenter;
        applications = opener;
        // The action holds a pointer to this fake, so entries must not be run after the fixture is
        // gone. The blank item in the middle is the divider.
        return {
            {"Empty Trash", "trash", holdsItems, [this] { ++empties; }}, {}, {"Refresh Count", "", true, {}}};
    }
};

// One dock with a model at a recording delegate and stand-ins for every widget's run-time objects.
struct MenuFixture {
    // The model is registered with the delegate under the dock's id, and the services receive
    // plain pointers to the fakes below. The fixture must therefore stay where it was built while
    // menus are in use.
    MenuFixture() : state(testing::makeViewDockState()) {
        model = std::make_shared<DockItemsModel>(std::vector<DockElement>{});
        delegate->models[state->id()] = model;
        auto& menus = f.services.widgetMenus;
        menus.timers = &timers;
        menus.clickers = &clickers;
        menus.metronomes = &metronomes;
        menus.ipAddresses = &addresses;
        menus.trash = &trashMenus;
        menus.clipboard = &clipboard;
    }
    // Builds a new menu at each call, so titles and enabled flags follow the state of the fakes at
    // that moment.
    WidgetMenu menu(const AnyDockWidget& widget) { return WidgetMenu(widget, *model, *state, f.context); }
    std::vector<std::string> titles(const AnyDockWidget& widget) {
        return menuTitles(menu(widget).entries());
    }
    // Runs the entry with this title.
    void choose(const AnyDockWidget& widget, const std::string& title) {
        // Runs the first entry with the title, from a menu built for this call. Entries whose
        // title changes, such as Start and Stop, must be asked for by the title they have now.
        for (const auto& entry : menu(widget).entries())
            if (entry.title == title) return entry.action();
        // Records a failure but lets the test go on, so later checks still run.
        ADD_FAILURE() << "no entry " << title;
    }

    // Must come before the delegate, which is built from this member's context.
    testing::ServicesFixture f;
    // Held by pointer so that a test can destroy it and run the menu without a delegate.
    std::unique_ptr<testing::FakeAppDelegate> delegate =
        std::make_unique<testing::FakeAppDelegate>(f.context);
    std::unique_ptr<DockState> state;
    std::shared_ptr<DockItemsModel> model;
    FakeTimers timers;
    FakeClickers clickers;
    FakeMetronomes metronomes;
    FakeAddresses addresses;
    FakeTrashMenus trashMenus;
    platform::SimClipboard clipboard;
};

using Titles = std::vector<std::string>;

TEST(WidgetMenu, EveryWidgetHasSettingsADividerAndARedRemoveEntry) {
    MenuFixture c;
    const AnyDockWidget spacer(SpacerWidget{Uuid::generate(), {}});
    EXPECT_EQ(c.titles(spacer), (Titles{"Widget Settings", "", "Remove Widget"}));
    // A kind with no entries of its own gets the same three as the spacer.
    EXPECT_EQ(c.titles(widgetOf<divider>()), (Titles{"Widget Settings", "", "Remove Widget"}));
    const auto entries = c.menu(spacer).entries();
    EXPECT_TRUE(entries.back().destructive);
    EXPECT_EQ(entries.back().symbol, "trash");
    EXPECT_FALSE(entries.front().destructive);
    EXPECT_EQ(entries.front().symbol, "slider.horizontal.3");

    c.choose(spacer, "Widget Settings");
    ASSERT_EQ(c.delegate->widgetSettingsRequests.size(), 1u);
    // The request names both the widget and the dock that holds it.
    EXPECT_EQ(c.delegate->widgetSettingsRequests[0], std::make_pair(spacer.id(), c.state->id()));
}

TEST(WidgetMenu, TheTrashCansEntriesSitBetweenTheSettingsAndRemovingIt) {
    MenuFixture c;
    const auto widget = widgetOf<trash>();
    EXPECT_EQ(c.titles(widget),
              (Titles{"Widget Settings", "Empty Trash", "", "Refresh Count", "", "Remove Widget"}));
    // Both pointers were recorded while the titles were read, so the trash gets them when the menu
    // is built, not when an entry is chosen.
    EXPECT_EQ(c.trashMenus.alerts, &c.f.alerts);
    EXPECT_EQ(c.trashMenus.applications, c.f.services.applications);
    auto entries = c.menu(widget).entries();
    // The order is settings, "Empty Trash", divider, "Refresh Count", so index 1 is the entry that
    // depends on the contents and index 3 the one that does not.
    EXPECT_FALSE(entries[1].enabled);
    EXPECT_TRUE(entries[3].enabled);
    c.trashMenus.holdsItems = true;
    // The enabled flag is fixed when the entries are built, so they have to be fetched again after
    // the change.
    entries = c.menu(widget).entries();
    EXPECT_TRUE(entries[1].enabled);
    c.choose(widget, "Empty Trash");
    EXPECT_EQ(c.trashMenus.empties, 1);
    // Other kinds never ask the trash.
    c.trashMenus.alerts = nullptr;
    c.titles(widgetOf<clicker>());
    EXPECT_EQ(c.trashMenus.alerts, nullptr);
}

TEST(WidgetMenu, ATimerOffersWhatItsPhaseAllows) {
    MenuFixture c;
    const auto widget = widgetOf<timer>();
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Start", "", "Remove Widget"}))
        << "a timer never started";
    c.choose(widget, "Start");
    ASSERT_EQ(c.timers.made, 1) << "the first start makes the run state from the configuration";
    // The state is owned through a pointer in the map, so this reference stays good through the
    // rest of the test.
    auto& state = *c.timers.states[widget.id()];
    EXPECT_EQ(state.starts, 1);
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Stop", "", "Remove Widget"}));

    c.choose(widget, "Stop");
    EXPECT_EQ(state.resets, 1) << "stopping a running timer resets it";
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Start", "", "Remove Widget"}));

    // The fake never runs out by itself, so the end of the countdown is set by hand.
    state.phaseNow = TimerPhase::finished;
    state.left = 0;
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Dismiss", "Start Again", "", "Remove Widget"}));
    c.choose(widget, "Start Again");
    // The fake's start does not touch the remaining time, so 60 shows that it was set from the
    // duration beforehand.
    EXPECT_EQ(state.left, 60) << "from the full duration";
    EXPECT_EQ(state.starts, 2);
    EXPECT_EQ(state.phaseNow, TimerPhase::running);

    state.phaseNow = TimerPhase::finished;
    c.choose(widget, "Dismiss");
    // One reset came from Stop and one from Dismiss. "Start Again" added none, so it sets the
    // remaining time itself instead of resetting.
    EXPECT_EQ(state.resets, 2);
    EXPECT_EQ(state.phaseNow, TimerPhase::idle);
    // All later choices found the run state made by the first start.
    EXPECT_EQ(c.timers.made, 1);
}

TEST(WidgetMenu, ACounterDecreasesByItsStepAndAtLeastOne) {
    MenuFixture c;
    const auto widget = widgetOf<clicker>();
    c.clickers.decrement = false;
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Reset to Zero", "", "Remove Widget"}));
    c.clickers.decrement = std::nullopt;
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Decrease", "Reset to Zero", "", "Remove Widget"}))
        << "a configuration that cannot be read offers the decrease";
    c.clickers.decrement = true;
    c.choose(widget, "Decrease");  // no counter registered: nothing happens

    // The count drops from 7 by the larger of the step and 1: steps 0, 1 and -3 all give 6, and
    // step 5 gives 2.
    const struct { int step, expected; } cases[] = {{0, 6}, {1, 6}, {5, 2}, {-3, 6}};
    for (const auto& one : cases) {
        // Indexing registers the counter on the first round; later rounds reuse it and set it back
        // to 7.
        auto& counter = c.clickers.stores[widget.id()];
        counter.value = 7;
        counter.stepValue = one.step;
        c.choose(widget, "Decrease");
        EXPECT_EQ(counter.value, one.expected) << "step " << one.step;
    }
}

TEST(WidgetMenu, ResettingACounterAsksFirst) {
    MenuFixture c;
    const auto widget = widgetOf<clicker>();
    c.choose(widget, "Reset to Zero");
    EXPECT_TRUE(c.f.alerts.shown.empty()) << "no question without a counter";

    auto& counter = c.clickers.stores[widget.id()];
    counter.value = 42;
    // Answers are button positions: 0 is "Reset", 1 is the Cancel button after it, and -1 is
    // closing the question without a button.
    c.f.alerts.answers = {1};
    c.choose(widget, "Reset to Zero");
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    // The question quotes the count at the time of asking, here 42.
    EXPECT_EQ(
        c.f.alerts.shown[0],
        DockAlert::destructive("Reset counter to zero?",
                               "The current count (42) will be cleared. This can't be undone.", {"Reset"}));
    EXPECT_EQ(counter.value, 42) << "Cancel keeps the count";
    c.f.alerts.answers = {-1};
    c.choose(widget, "Reset to Zero");
    EXPECT_EQ(counter.value, 42) << "closing the question keeps the count";
    c.f.alerts.answers = {0};
    c.choose(widget, "Reset to Zero");
    EXPECT_EQ(counter.value, 0);
    // Of the three times the question was answered, only the one with "Reset" reached the counter.
    EXPECT_EQ(counter.resets, 1);
}

TEST(WidgetMenu, AMetronomeStartsAndStops) {
    MenuFixture c;
    const auto widget = widgetOf<metronome>();
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Start", "", "Remove Widget"}));
    c.choose(widget, "Start");  // no engine: nothing
    // Indexing the map creates the engine under the widget's id, so from here on the menu finds
    // one.
    auto& engine = c.metronomes.engines[widget.id()];
    c.choose(widget, "Start");
    EXPECT_TRUE(engine.playing);
    // The title follows the engine's playing flag, so Start and Stop never appear together.
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Stop", "", "Remove Widget"}));
    c.choose(widget, "Stop");
    EXPECT_FALSE(engine.playing);
}

TEST(WidgetMenu, AnAddressIsCopiedOnlyWhileItIsKnown) {
    MenuFixture c;
    const auto widget = widgetOf<ip>();
    // The public row has no address yet and gets no entry; its status text is not offered for
    // copying.
    c.addresses.rows = {{"public", "Public IP", std::nullopt, "Loading"},
                        {"local", "Local IP", "10.0.0.2", "ok"}};
    EXPECT_EQ(c.titles(widget), (Titles{"Widget Settings", "Copy Local IP", "", "Remove Widget"}));
    c.addresses.rows[0].address = "203.0.113.9";
    // The menu object is a temporary and is gone after this statement, so the entries' actions
    // must work without it.
    const auto entries = c.menu(widget).entries();
    EXPECT_EQ(menuTitles(entries),
              (Titles{"Widget Settings", "Copy Public IP", "Copy Local IP", "", "Remove Widget"}));
    EXPECT_EQ(entries[1].symbol, "doc.on.doc");

    entries[2].action();
    EXPECT_EQ(c.clipboard.text(), "10.0.0.2");
    // The public address went away after the menu was built: nothing is copied.
    c.addresses.rows[0].address.reset();
    entries[1].action();
    EXPECT_EQ(c.clipboard.text(), "10.0.0.2");
    c.addresses.rows.erase(c.addresses.rows.begin() + 1);
    entries[2].action();
    // Only the first copy wrote. Neither the row that lost its address nor the row that was
    // removed touched the clipboard, not even to clear it.
    EXPECT_EQ(c.clipboard.writes, 1);
}

TEST(WidgetMenu, TheClockAndStripeEntriesOpenTheirPagesAndTheSettings) {
    MenuFixture c;
    const auto clockWidget = widgetOf<clock>();
    platform::InstalledApplication panel;
    panel.id = "kcm_clock.desktop";
    panel.name = "Date & Time";
    // The entry appears only when a known date and time program is installed, so one is added
    // before the titles are read.
    c.f.applications.setInstalled({panel});
    // "Widget Settings" is the one entry that opens the settings.
    EXPECT_EQ(c.titles(clockWidget),
              (Titles{"Widget Settings", "Open Date & Time Settings", "", "Remove Widget"}));
    c.choose(clockWidget, "Open Date & Time Settings");
    ASSERT_EQ(c.f.applications.launches().size(), 1u);
    EXPECT_EQ(c.f.applications.launches()[0].id, "kcm_clock.desktop") << "the first one installed";
    c.choose(clockWidget, "Widget Settings");
    EXPECT_EQ(c.delegate->widgetSettingsRequests.size(), 1u);

    const auto stripeWidget = widgetOf<stripe>();
    EXPECT_EQ(c.titles(stripeWidget),
              (Titles{"Widget Settings", "Open Stripe Dashboard", "", "Remove Widget"}));
    // The address comes from the services and is opened exactly as it stands there.
    c.f.services.widgetMenus.stripeDashboardURL = "https://dashboard.example.com/";
    c.choose(stripeWidget, "Open Stripe Dashboard");
    EXPECT_EQ(c.f.applications.opened(), (Titles{"https://dashboard.example.com/"}));
    c.choose(stripeWidget, "Widget Settings");
    EXPECT_EQ(c.delegate->widgetSettingsRequests.size(), 2u);
}

// A desktop without a date and time settings program (a bare window manager) is offered no entry
// that would do nothing, and a clock whose click opens them says why it cannot.
TEST(WidgetMenu, WithoutDateAndTimeSettingsTheClockOffersNoneAndAClickSaysWhy) {
    MenuFixture c;
    platform::InstalledApplication other;
    other.id = "org.example.Editor.desktop";
    // An installed program that is not a known settings program does not count.
    c.f.applications.setInstalled({other});
    const auto clockWidget = widgetOf<clock>();
    EXPECT_EQ(c.titles(clockWidget), (Titles{"Widget Settings", "", "Remove Widget"}));
    EXPECT_EQ(dateTimeSettingsEntry(c.f.context), std::nullopt);

    // This path is called directly because the menu has no entry to choose; it must explain itself
    // instead of silently doing nothing.
    openDateTimeSettings(c.f.context);
    EXPECT_TRUE(c.f.applications.launches().empty());
    ASSERT_EQ(c.f.alerts.shown.size(), 1u);
    EXPECT_EQ(c.f.alerts.shown[0].message, "No date and time settings are installed");
    EXPECT_NE(c.f.alerts.shown[0].informativeText.find("clock's settings"), std::string::npos);
    EXPECT_EQ(c.f.alerts.shown[0].style, DockAlert::Style::informational);

    // Installed later: found at the next opening, the first of the known ones.
    platform::InstalledApplication gnome, xfce;
    gnome.id = "gnome-datetime-panel.desktop";
    xfce.id = "xfce4-datetime-settings.desktop";
    // The other desktop's program is listed ahead of the GNOME one, yet the GNOME one is chosen:
    // the order of the known programs decides, not the order of installation.
    c.f.applications.setInstalled({other, xfce, gnome});
    EXPECT_EQ(dateTimeSettingsEntry(c.f.context), "gnome-datetime-panel.desktop");
    c.choose(clockWidget, "Open Date & Time Settings");
    ASSERT_EQ(c.f.applications.launches().size(), 1u);
    EXPECT_EQ(c.f.applications.launches()[0].id, "gnome-datetime-panel.desktop");
    // Still the one alert from before, so a successful launch asks and explains nothing.
    EXPECT_EQ(c.f.alerts.shown.size(), 1u);
}

TEST(WidgetMenu, RemovingAWidgetTakesEveryCopyOutAndTellsTheDelegate) {
    MenuFixture c;
    const auto widget = widgetOf<timer>();
    const DockElement item(testing::application("a"));
    // The same widget stands on both sides of an ordinary item, so removing only the first match
    // would leave a copy behind.
    c.model->setElements({DockElement(widget), item, DockElement(widget)});
    const auto window = std::make_shared<testing::FakeDockStateWindow>();
    c.state->window = window;
    platform::LogCapture log;
    c.choose(widget, "Remove Widget");
    EXPECT_EQ(c.model->elements(), std::vector<DockElement>{item}) << "both occurrences go";
    // Two copies went, but the widget is torn down once, as both share one id.
    EXPECT_EQ(c.delegate->tornDownWidgets, std::vector<Uuid>{widget.id()});
    ASSERT_EQ(c.delegate->updatedData.size(), 1u);
    EXPECT_EQ(c.delegate->updatedData[0].first, c.state->id());
    EXPECT_TRUE(log.contains(
        "Syncing with AppDelegate after removing widget from dock " + c.state->id().toString(), "REMOVE"));

    // A dock without its window changes its model only.
    c.state->window.reset();
    c.model->setElements({DockElement(widget)});
    c.choose(widget, "Remove Widget");
    EXPECT_TRUE(c.model->elements().empty());
    // The count stays at the one from the first removal, so without a window the delegate receives
    // no new data.
    EXPECT_EQ(c.delegate->updatedData.size(), 1u);
}

TEST(WidgetMenu, WithoutADelegateTheWidgetStillGoesButNothingElseHappens) {
    MenuFixture c;
    const auto widget = widgetOf<clicker>();
    c.model->setElements({DockElement(widget)});
    // The dock does have a window, so the lack of a delegate is the only reason left for not
    // syncing.
    c.state->window = std::make_shared<testing::FakeDockStateWindow>();
    c.delegate.reset();
    platform::LogCapture log;
    c.choose(widget, "Widget Settings");
    // The request cannot be passed on, and the log line is the only trace of it.
    EXPECT_TRUE(log.contains("⚠️ Unable to access AppDelegate for widget settings", "ContentView"));
    c.choose(widget, "Remove Widget");
    EXPECT_TRUE(c.model->elements().empty());
    EXPECT_FALSE(log.mentions("Syncing with AppDelegate"));
}

TEST(SliderMenuItemView, ShowsTheScaleAsAWholePercentageCutTowardZero) {
    SliderMenuItemView view;
    std::vector<double> reported;
    view.sliderChanged = [&](double scale) { reported.push_back(scale); };
    EXPECT_EQ(view.label().text(), "100%");
    // Slider positions are thousandths of the scale. Position 1255 is 1.255 and shows 125%, where
    // rounding would give 126%; 999 shows 99%, not 100%.
    const struct {
        int position;
        const char* label;
        double scale;
    } cases[] = {{1255, "125%", 1.255}, {500, "50%", 0.5}, {3000, "300%", 3.0}, {999, "99%", 0.999}};
    for (const auto& one : cases) {
        view.slider().setValue(one.position);
        EXPECT_EQ(view.label().text().toStdString(), one.label);
        ASSERT_FALSE(reported.empty());
        EXPECT_DOUBLE_EQ(reported.back(), one.scale);
    }
    // QSlider signals only a changed value. Each position differs from the one before it, and the
    // first from the starting 100%, so four moves make four reports.
    EXPECT_EQ(reported.size(), 4u) << "every move reports";
    // QSlider limits a value to its range, so going past either end lands on 500 or 3000.
    view.slider().setValue(view.slider().minimum() - 100);
    EXPECT_EQ(view.label().text(), "50%") << "the left end";
    view.slider().setValue(view.slider().maximum() + 100);
    EXPECT_EQ(view.label().text(), "300%") << "the right end";
    EXPECT_DOUBLE_EQ(reported.back(), 3.0);

    view.sliderChanged = nullptr;
    view.slider().setValue(2000);
    EXPECT_EQ(view.label().text(), "200%") << "without a callback the label still follows";
    // Setting the value from code goes around the label, which therefore keeps the text of the
    // last slider move while value() already gives 1.5.
    view.setValue(1.5);
    EXPECT_EQ(view.label().text(), "200%") << "a value set from code leaves the label";
    EXPECT_DOUBLE_EQ(view.value(), 1.5);
}

TEST(SliderMenuItemView, AQuickPassOfThePointerEndsAtRest) {
    SliderMenuItemView view;
    EXPECT_DOUBLE_EQ(view.opacity(), SliderMenuItemView::kRestingOpacity);
    // The pointer enters and leaves with no event processed in between, so the way back must win
    // over a fade that has barely begun.
    view.setHovered(true);
    view.setHovered(false);
    QElapsedTimer waited;
    // The fade needs a running event loop, so the wait handles events for 400 ms instead of
    // sleeping.
    waited.start();
    while (waited.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(view.isHovered());
    EXPECT_NEAR(view.opacity(), SliderMenuItemView::kRestingOpacity, 1e-9);
    view.setHovered(true);
    waited.restart();
    while (waited.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
    // A hover that is not cut short ends fully opaque, which shows that the resting value above
    // was not just a fade that never ran.
    EXPECT_NEAR(view.opacity(), 1.0, 1e-9);
}

}  // namespace
}  // namespace wharfside
