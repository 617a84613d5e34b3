// The configuration window of a widget and the rebuilding of a widget with a new configuration.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <thread>

#include "AppDelegateTestSupport.h"
#include "app/WidgetConfigurationEncoding.h"
#include "dock/items/DockItemsModel.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonText.h"
#include "platform/Notification.h"
#include "platform/sim/SimKeychain.h"
#include "ui/management/ManagementContext.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/core/KeychainService.h"
#include "widgets/core/SpacerConfigView.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetConfigSheet.h"
#include "widgets/core/WidgetConfigWindowController.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/folders/DockFolderWidget.h"
#include "widgets/stacks/FolderStackWidget.h"
#include "widgets/tools/ClickerWidget.h"
#include "widgets/tools/ClickerWidgetStore.h"
#include "widgets/worldcup/ScheduleStore.h"
#include "widgets/worldcup/WorldCupConfigView.h"
#include "widgets/worldcup/WorldCupWidget.h"

namespace wharfside::testing {
namespace {

// A configuration of another widget type, to hand a spacer the wrong one.
struct ClockConfiguration {
    Uuid id;
};

// A registered-nowhere widget whose identifier the table does not know.
struct PetWidget {
    using Configuration = SpacerConfiguration;
    Uuid id;
    SpacerConfiguration configuration;
    // One object made on first use and kept for the rest of the run, so the returned reference
    // stays valid. Its identifier is the part the encoding trace quotes.
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{"com.wharfside.widget.unknownpet", "Pet", "", "", "", "1"};
        return m;
    }
};

// The widget and its configuration share one id, as an update is matched to its widget by id. The
// 160 is the custom size, which matters for the custom preset.
AnyDockWidget spacer(SpacerSizePreset preset = SpacerSizePreset::quarter) {
    const Uuid id = Uuid::generate();
    return AnyDockWidget(SpacerWidget{id, SpacerConfiguration{id, preset, 160}});
}

DockElement item(const std::string& name) {
    return DockElement(
        DockItem(name, "/usr/share/applications/" + name + ".desktop", DockItemType::application));
}

// One dock holding an item, a spacer and another item.
struct WidgetFixture {
    // The member initialisers have run by the time this body starts, so the widget already exists.
    // The elements go in as item, widget, item: the tests below count on the widget being at index
    // 1 with a neighbour on either side.
    WidgetFixture() : delegate(app.make()) {
        delegate.makeNewDock(false);
        dock = delegate.docks()[0]->dockState().id();
        elements = {item("Mail"), DockElement(widget), item("Notes")};
        delegate.itemsModel(dock)->setElements(elements);
        // Lets the save of this first layout happen now, so that later writes belong to the test
        // using the fixture.
        app.scheduler.advance(1);
    }
    // Asks the delegate again on every call, so a test sees the dock as it is now and not as the
    // fixture set it up.
    const std::vector<DockElement>& current() { return delegate.itemsModel(dock)->elements(); }
    SpacerConfiguration spacerConfiguration(std::size_t index) {
        // Throws std::bad_any_cast when the configuration is not a spacer's, and needs a widget at
        // that index: the items at either end of the dock have none.
        return std::any_cast<SpacerConfiguration>(current()[index].widget()->configuration());
    }

    // Must stay ahead of the delegate: members are initialised in the order they are declared, and
    // the delegate is made by this harness.
    AppHarness app;
    AppDelegate& delegate;
    Uuid dock;
    AnyDockWidget widget = spacer();
    std::vector<DockElement> elements;
};

// An update builds a new widget from the new configuration and puts it in the old one's place,
// with the same id, then posts one notification and saves after a delay.
TEST(WidgetSettings, AnUpdateRebuildsTheWidgetInItsPlaceAndAnnouncesIt) {
    WidgetFixture f;
    platform::LogCapture log;
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {"StripeWidgetConfigurationDidChange"});
    SpacerConfiguration changed{f.widget.id(), SpacerSizePreset::double_, 160};
    f.delegate.updateWidgetConfiguration(changed, f.widget.id(), f.dock);

    ASSERT_EQ(f.current().size(), 3u);
    // The neighbours must come through unchanged, which shows that just the one element was
    // replaced.
    EXPECT_EQ(f.current()[0], f.elements[0]);
    EXPECT_EQ(f.current()[2], f.elements[2]);
    ASSERT_TRUE(f.current()[1].isWidget());
    EXPECT_EQ(f.current()[1].id(), f.widget.id()) << "the same id";
    EXPECT_EQ(f.spacerConfiguration(1).sizePreset, SpacerSizePreset::double_);
    // The fixture's copy still has the quarter preset, so whoever holds the earlier widget does
    // not see it change.
    EXPECT_EQ(std::any_cast<SpacerConfiguration>(f.widget.configuration()).sizePreset,
              SpacerSizePreset::quarter)
        << "a new widget, not the old one changed in place";
    ASSERT_EQ(posted.posted().size(), 1u);
    EXPECT_EQ(posted.posted()[0].userInfo(), (nlohmann::json{{"widgetId", f.widget.id().toString()}}));
    EXPECT_TRUE(log.contains("✅ Updated widget configuration at index 1", "AppDelegate"));

    // Saved after the usual delay, with the new configuration.
    f.app.scheduler.advance(0.6);
    // Loaded through the persistence and not asked of the delegate, so the check covers the stored
    // bytes and that they can be decoded again.
    const auto stored = f.app.persistence.loadDockData();
    ASSERT_EQ(stored.docks.size(), 1u);
    const auto& storedWidget = *stored.docks[0].elements.at(1).widget();
    EXPECT_EQ(WidgetRegistry::configurationFromBytes<SpacerConfiguration>(
                  std::optional<Bytes>(storedWidget.configurationData))
                  .sizePreset,
              SpacerSizePreset::double_);
}

// An update that cannot be applied leaves the elements as they are and posts nothing; its reason
// shows up just in the log.
TEST(WidgetSettings, FailedUpdatesTraceWhyAndLeaveTheDockAsItWas) {
    WidgetFixture f;
    CenterNotificationRecorder posted(platform::NotificationCenter::shared(),
                                      {"StripeWidgetConfigurationDidChange"});
    const Uuid unknownDock = Uuid::generate();
    // Its configuration is of a kind the encoder knows, so the failure further down must come from
    // the identifier.
    const AnyDockWidget pet(PetWidget{Uuid::generate(), {}});
    // Three ways to fail: a configuration of another type, a dock that does not exist, and the id
    // of an element that is an item and not a widget.
    const struct {
        std::function<void()> update;
        std::vector<std::string> traces;
    } cases[] = {
        {[&] { f.delegate.updateWidgetConfiguration(ClockConfiguration{}, f.widget.id(), f.dock); },
         {"❌ Configuration type mismatch for spacer widget: ClockConfiguration",
          "❌ Failed to recreate widget " + f.widget.id().toString() +
              " with new configuration (type: ClockConfiguration)"}},
        {[&] { f.delegate.updateWidgetConfiguration(SpacerConfiguration{}, f.widget.id(), unknownDock); },
         {"⚠️ No elements found for dock " + unknownDock.toString()}},
        {[&] { f.delegate.updateWidgetConfiguration(SpacerConfiguration{}, f.elements[0].id(), f.dock); },
         {"⚠️ Widget " + f.elements[0].id().toString() + " not found in dock " + f.dock.toString()}},
    };
    for (const auto& one : cases) {
        // A new capture per case, so a trace left by an earlier case cannot satisfy a later one.
        platform::LogCapture log;
        one.update();
        for (const auto& trace : one.traces) EXPECT_TRUE(log.contains(trace, "AppDelegate")) << trace;
        EXPECT_EQ(f.current(), f.elements);
        EXPECT_EQ(f.spacerConfiguration(1).sizePreset, SpacerSizePreset::quarter);
    }
    // The recorder has listened through the whole loop, so this covers the three failures
    // together.
    EXPECT_TRUE(posted.posted().empty());

    platform::LogCapture log;
    // Called directly because the pet is in no dock. The result is empty, and two traces are left:
    // one for the unknown identifier and one for the widget that could not be encoded.
    EXPECT_EQ(f.delegate.recreateWidget(pet, SpacerConfiguration{}), std::nullopt);
    EXPECT_TRUE(log.contains(
        "⚠️ Unknown widget identifier 'com.wharfside.widget.unknownpet' for configuration encoding",
        "AppDelegate"));
    EXPECT_TRUE(log.contains("❌ Failed to encode configuration for widget " + pet.id().toString() +
                                 " (com.wharfside.widget.unknownpet)",
                             "AppDelegate"));
}

// Namespaces are stripped from the front of the name alone, and template arguments must not
// confuse that.
TEST(WidgetSettings, TheMismatchTraceNamesTheTypeWithoutItsNamespaces) {
    EXPECT_EQ(unqualifiedTypeName(std::any(ClockConfiguration{})), "ClockConfiguration");
    EXPECT_EQ(unqualifiedTypeName(std::any(SpacerConfiguration{})), "SpacerConfiguration");
    EXPECT_EQ(unqualifiedTypeName(std::any(3)), "int");
    // A name cut at its last "::" would begin inside the angle brackets, at a template argument.
    // Finding the prefix at position 0 shows that it does not; the arguments are left unchecked,
    // as their spelling varies with the library.
    EXPECT_EQ(unqualifiedTypeName(std::any(std::vector<wharfside::Uuid>{})).rfind("vector<", 0), 0u);
}

// Opening a second widget's settings closes the first window, and changes from either controller
// reach the widget it was opened for.
TEST(WidgetSettings, OneWindowAtATimeWhoseCallbacksApplyEveryChange) {
    WidgetFixture f;
    platform::LogCapture log;
    const AnyDockWidget second = spacer(SpacerSizePreset::half);
    // Puts a second spacer at index 2 in place of the last item.
    f.delegate.updateDockElements({f.elements[0], DockElement(f.widget), DockElement(second)}, f.dock);

    f.delegate.openWidgetSettings(f.widget.id(), f.dock);
    auto* first = f.delegate.widgetConfigWindowController();
    ASSERT_NE(first, nullptr);
    // Becomes null by itself when the window is deleted, so the later check holds whether the
    // window was deleted or just hidden.
    QPointer<QWidget> firstWindow = first->window();
    ASSERT_TRUE(firstWindow);
    EXPECT_TRUE(firstWindow->isVisible());
    EXPECT_EQ(firstWindow->windowTitle(), "Configure Spacer");
    EXPECT_TRUE(log.contains("Opening widget settings for Spacer (widget: " + f.widget.id().toString() +
                                 ") in dock " + f.dock.toString(),
                             "AppDelegate"));

    // A live change and a save both reach the dock; the save closes the window.
    first->configurationChanged(SpacerConfiguration{f.widget.id(), SpacerSizePreset::single, 160});
    EXPECT_EQ(f.spacerConfiguration(1).sizePreset, SpacerSizePreset::single);

    // After this the first controller may be gone, so just the guarded window pointer is used for
    // it.
    f.delegate.openWidgetSettings(second.id(), f.dock);
    auto* next = f.delegate.widgetConfigWindowController();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->widgetId(), second.id());
    // Lets a close or deletion that was put off to the event loop take place before the window is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(!firstWindow || !firstWindow->isVisible()) << "the first window closed";
    QPointer<QWidget> nextWindow = next->window();
    next->saved(SpacerConfiguration{second.id(), SpacerSizePreset::custom, 300});
    // The change lands at index 2, the widget this window belongs to.
    EXPECT_EQ(f.spacerConfiguration(2).sizePreset, SpacerSizePreset::custom);
    EXPECT_DOUBLE_EQ(f.spacerConfiguration(2).customSize, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!nextWindow || !nextWindow->isVisible()) << "saving closes the window";
}

// An item has no settings and an unknown dock has no widgets, so both requests end without a
// controller.
TEST(WidgetSettings, OpeningForSomethingNotInTheDockOpensNothing) {
    WidgetFixture f;
    platform::LogCapture log;
    f.delegate.openWidgetSettings(f.elements[0].id(), f.dock);
    f.delegate.openWidgetSettings(f.widget.id(), Uuid::generate());
    EXPECT_EQ(f.delegate.widgetConfigWindowController(), nullptr);
    EXPECT_TRUE(
        log.mentions("⚠️ Unable to locate widget " + f.elements[0].id().toString(), "AppDelegate"));
}

// A request from another thread is handed to the main event loop, where windows have to be made.
TEST(WidgetSettings, OpeningFromAnotherThreadWaitsForTheMainLoop) {
    WidgetFixture f;
    // Joined first, so the request has been made in full before the check that no window exists
    // yet.
    std::thread([&] { f.delegate.openWidgetSettings(f.widget.id(), f.dock); }).join();
    EXPECT_EQ(f.delegate.widgetConfigWindowController(), nullptr) << "not on the caller's thread";
    QCoreApplication::processEvents();
    ASSERT_NE(f.delegate.widgetConfigWindowController(), nullptr);
    EXPECT_EQ(f.delegate.widgetConfigWindowController()->widgetId(), f.widget.id());
}

// Drives the real page with clicks: a choice shows in the dock while the window is open, and Save
// stores the last state.
TEST(WidgetSettings, TheSpacerPageChangesTheDockAtOnceAndSaveStoresItAndCloses) {
    // Registers the views first, as the sheet takes its page from them.
    registerWidgetViews();
    WidgetFixture f;
    f.delegate.openWidgetSettings(f.widget.id(), f.dock);
    auto* controller = f.delegate.widgetConfigWindowController();
    ASSERT_NE(controller, nullptr);
    QPointer<QWidget> window = controller->window();
    EXPECT_EQ(window->size(), QSize(1000, 800));
    EXPECT_EQ(window->minimumSize(), QSize(900, 700));
    QCoreApplication::processEvents();
    // Gives null when the sheet shows some other page, hence the fatal check before it is used.
    auto* page = qobject_cast<SpacerConfigView*>(controller->sheet()->content());
    ASSERT_NE(page, nullptr);

    page->presetRow(SpacerSizePreset::double_)->click();
    EXPECT_EQ(f.spacerConfiguration(1).sizePreset, SpacerSizePreset::double_) << "while the window is open";
    EXPECT_EQ(f.current()[1].id(), f.widget.id());

    // The custom preset is chosen before the slider is moved, so that the slider's value is the
    // size in force.
    page->presetRow(SpacerSizePreset::custom)->click();
    page->slider()->setValue(420);
    controller->sheet()->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(!window || !window->isVisible()) << "saving closes the window";
    f.app.scheduler.advance(0.6);
    const auto stored = f.app.persistence.loadDockData();
    const auto saved = WidgetRegistry::configurationFromBytes<SpacerConfiguration>(
        std::optional<Bytes>(stored.docks.at(0).elements.at(1).widget()->configurationData));
    EXPECT_EQ(saved.sizePreset, SpacerSizePreset::custom);
    EXPECT_EQ(saved.customSize, 420);
}

// Live changes are provisional: leaving without a save, by whichever way, brings back the
// configuration the window was opened with.
TEST(WidgetSettings, CancelOrClosingWithoutSavingTakesTheLiveChangesBackAndStoresTheOldOne) {
    registerWidgetViews();
    const struct {
        const char* name;
        // Leaves the window in one particular way; it is given the controller because the three
        // ways act on different parts of it.
        std::function<void(WidgetConfigWindowController&)> leave;
    } cases[] = {
        {"Cancel", [](WidgetConfigWindowController& c) { c.sheet()->cancelButton()->click(); }},
        {"the window's close control", [](WidgetConfigWindowController& c) { c.window()->close(); }},
        {"another widget's window opening", [](WidgetConfigWindowController& c) { c.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture of its own for each case, so each one starts from the quarter preset.
        WidgetFixture f;
        f.delegate.openWidgetSettings(f.widget.id(), f.dock);
        auto* controller = f.delegate.widgetConfigWindowController();
        QPointer<QWidget> window = controller->window();
        QCoreApplication::processEvents();
        auto* page = qobject_cast<SpacerConfigView*>(controller->sheet()->content());
        ASSERT_NE(page, nullptr);
        // Two changes, so that undoing just the last one would leave half. The expected result is
        // quarter, the state before the window opened.
        page->selectPreset(SpacerSizePreset::half);
        page->selectPreset(SpacerSizePreset::double_);
        ASSERT_EQ(f.spacerConfiguration(1).sizePreset, SpacerSizePreset::double_) << "applied live";
        c.leave(*controller);
        QCoreApplication::processEvents();
        EXPECT_TRUE(!window || !window->isVisible());
        EXPECT_EQ(f.spacerConfiguration(1).sizePreset, SpacerSizePreset::quarter) << "as before the window";
        EXPECT_EQ(f.current()[1].id(), f.widget.id());
        // The live changes may have armed saves of their own. After the delay the file must hold
        // the restored preset and not one of the provisional ones.
        f.app.scheduler.advance(0.6);
        const auto stored = f.app.persistence.loadDockData();
        EXPECT_EQ(WidgetRegistry::configurationFromBytes<SpacerConfiguration>(
                      std::optional<Bytes>(stored.docks.at(0).elements.at(1).widget()->configurationData))
                      .sizePreset,
                  SpacerSizePreset::quarter)
            << "the stored configuration is the old one";
    }
}

// A choice of what is chosen already, then Cancel: the dock and its file stay as they were, on the
// spacer's page and on the world cup's.
TEST(WidgetSettings, ChoosingWhatIsChosenAndCancellingWritesNothing) {
    registerWidgetViews();
    // The world cup in the dock asks for its schedule: from nowhere but this machine. Its page looks
    // for a saved key in a keyring of the test's own.
    platform::UserDefaults::standard().set(ScheduleStore::kServerSetting, "http://127.0.0.1:9");
    giveWidgetsAKeyring();
    // Made with its defaults. Its id is also given to the widget, so the two agree.
    WorldCupConfiguration cup;
    const struct {
        const char* name;
        AnyDockWidget widget;
        std::function<void(QWidget*)> chooseTheSame;
    } cases[] = {
        {"spacer", spacer(),
         [](QWidget* page) {
             auto* spacers = qobject_cast<SpacerConfigView*>(page);
             // A fatal check inside a lambda leaves just the lambda, so the rest of the case would
             // still run after a failure here.
             ASSERT_NE(spacers, nullptr);
             // Quarter is what spacer() gives when no preset is named, so this choice changes
             // nothing.
             spacers->selectPreset(SpacerSizePreset::quarter);
         }},
        {"world cup", AnyDockWidget(WorldCupWidget{cup.id, cup}),
         [](QWidget* page) {
             auto* cup = dynamic_cast<WorldCupConfigView*>(page);
             ASSERT_NE(cup, nullptr);
             // The configuration was made with its defaults, so this case depends on smart being
             // the default mode.
             cup->modeRow(WCCompactMode::smart)->click();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetFixture f;
        f.elements[1] = DockElement(c.widget);
        f.delegate.itemsModel(f.dock)->setElements(f.elements);
        // Lets the new layout be saved before the file is read as the reference.
        f.app.scheduler.advance(1);
        const auto file = f.app.store.primary();
        ASSERT_TRUE(std::filesystem::exists(file));
        const std::string stored = readText(file);
        // Rewriting the same content would leave the text equal, so the time of the last write is
        // compared as well.
        const auto written = std::filesystem::last_write_time(file);
        platform::LogCapture log;
        f.delegate.openWidgetSettings(c.widget.id(), f.dock);
        auto* controller = f.delegate.widgetConfigWindowController();
        ASSERT_NE(controller, nullptr);
        QCoreApplication::processEvents();
        c.chooseTheSame(controller->sheet()->content());
        controller->sheet()->cancelButton()->click();
        QCoreApplication::processEvents();
        // Gives a save time to run if one was armed by mistake.
        f.app.scheduler.advance(1);
        EXPECT_EQ(readText(file), stored);
        EXPECT_EQ(std::filesystem::last_write_time(file), written);
        EXPECT_TRUE(log.contains("Widget configuration unchanged for widget " + c.widget.id().toString(),
                                 "AppDelegate"));
        // The widget in the dock has the configuration it was given at first.
        EXPECT_EQ(f.current()[1].widget()->configurationHash(), c.widget.configurationHash());
    }
}

// What the stack panels were told.
struct RecordingPanels final : WidgetPanels {
    void dismissFolderStackPanel(const Uuid& widget) override {
        events.push_back("dismiss " + widget.toString());
    }
    void refreshDockFolderPanel(const Uuid& widget, const std::any& configuration) override {
        // The pointer form of any_cast gives null for another type instead of throwing, and the
        // event then shows "?" in place of a name.
        const auto* stack = std::any_cast<DockFolderConfiguration>(&configuration);
        events.push_back("refresh " + widget.toString() + " " + (stack ? stack->name : "?"));
    }
    std::vector<std::string> events;
};

// The two kinds of stack react differently to a changed configuration: the one kept by the dock
// has its panel refreshed with the new configuration, the one showing a folder has its panel
// dismissed.
TEST(WidgetSettings, AStackChangedThroughItsSettingsWindowShowsInItsOpenPanel) {
    const Uuid appStack = Uuid::generate(), folderStack = Uuid::generate();
    DockFolderConfiguration renamed;
    renamed.name = "Office";
    const struct {
        AnyDockWidget widget;
        std::any changed;
        std::string event;
    } cases[] = {
        {AnyDockWidget(DockFolderWidget{appStack, {}}), renamed,
         "refresh " + appStack.toString() + " Office"},
        {AnyDockWidget(FolderStackWidget{folderStack, {}}), FolderStackConfiguration{},
         "dismiss " + folderStack.toString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Declared before the harness and so destroyed after it, since the harness is given its
        // address.
        RecordingPanels panels;
        AppHarness app;
        // Set before make(), so the delegate is made with these panels.
        app.widgetPanels = &panels;
        AppDelegate& delegate = app.make();
        delegate.makeNewDock(false);
        const Uuid dock = delegate.docks()[0]->dockState().id();
        delegate.itemsModel(dock)->setElements({item("Mail"), DockElement(c.widget)});
        delegate.updateWidgetConfiguration(c.changed, c.widget.id(), dock);
        // Compares the full list, which also rules out a panel being told twice or both kinds of
        // event being sent. The clock has not advanced, so the panel hears of the change within
        // the update.
        EXPECT_EQ(panels.events, std::vector<std::string>{c.event});
    }
}

// A window's frame is stored under one name in the defaults, and the next settings window opens
// with it.
TEST(WidgetSettings, TheNextWindowTakesTheFrameTheLastOneWasGiven) {
    WidgetFixture f;
    f.delegate.openWidgetSettings(f.widget.id(), f.dock);
    QWidget* first = f.delegate.widgetConfigWindowController()->window();
    QCoreApplication::processEvents();
    // Larger than the minimum of 900 by 700, so the window is not forced to another size.
    first->setGeometry(40, 50, 1100, 850);
    QCoreApplication::processEvents();
    // Read back instead of reusing the numbers above, in case the platform adjusted them.
    const QRect frame = first->geometry();

    // Opening the next window closes the first one, whose raw pointer must not be used any more.
    f.delegate.openWidgetSettings(f.widget.id(), f.dock);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.delegate.widgetConfigWindowController()->window()->geometry(), frame);
    EXPECT_TRUE(f.app.store.defaults.data(WidgetConfigWindowController::kFrameAutosaveName));
}

}  // namespace
}  // namespace wharfside::testing

namespace wharfside::testing {
namespace {

// The first field of the configuration, other than its id and `besides`, that a changed value of
// its own kind survives building a widget with: a flipped switch, a longer text. None when none does.
std::optional<std::pair<std::string, Json>> changeableField(const AnyDockWidget& widget,
                                                            const Json& configuration,
                                                            const std::string& besides = {}) {
    const auto factory = WidgetRegistry::shared().factory(widget.metadata().identifier);
    for (const auto& [key, value] : configuration.items()) {
        // The id ties the configuration to its widget and must stay. The second name lets a caller
        // ask for another field than the one it already has.
        if (key == "id" || key == besides) continue;
        Json changed;
        if (value.is_boolean())
            changed = !value.get<bool>();
        else if (value.is_string() && value.get<std::string>().size() < 40)
            changed = value.get<std::string>() + "x";
        else
            continue;
        // Everything else keeps its value, so what happens to this field can be put down to this
        // one change.
        Json attempt = configuration;
        attempt[key] = changed;
        const AnyDockWidget built = (*factory)(widget.id(), bytesFromString(writeJson(attempt)));
        // The widget could not read the altered configuration, so this field is no use; the next
        // one is tried.
        if (built.unreadableConfiguration()) continue;
        const Json own = parseJson(stringFromBytes(built.encodeOwnConfiguration()));
        // The value is compared after the widget has encoded it again, as a widget may correct or
        // drop what it does not accept. A text "a" must come back as "ax" and a true as false.
        if (own.contains(key) && own[key] == changed) return std::pair{key, changed};
    }
    return std::nullopt;
}

// Goes through the widget's own encoding, which lets a test compare fields by name without knowing
// the configuration's type.
Json configurationOf(const AnyDockWidget& widget) {
    return parseJson(stringFromBytes(widget.encodeOwnConfiguration()));
}

// Builds a throwaway widget from the JSON and takes its configuration, which gives a value of the
// type's own kind without the test naming it.
std::any configurationWith(const AnyDockWidget& widget, Json configuration) {
    const auto factory = WidgetRegistry::shared().factory(widget.metadata().identifier);
    return (*factory)(widget.id(), bytesFromString(writeJson(configuration))).configuration();
}

// Every widget type: a field the widget changes of itself while its settings window is open stays
// as the widget left it whether the window is saved without an edit or after an edit of another
// field, which is applied as well.
TEST(WidgetSettings, AWindowHandsOnOnlyWhatTheUserChangedInIt) {
    registerWidgetViews();
    giveWidgetsAKeyring();
    platform::UserDefaults::standard().set(ScheduleStore::kServerSetting, "http://127.0.0.1:9");
    // Counts widget types and not rounds, as it is raised just in the round without an edit.
    std::size_t covered = 0;
    for (const auto& type : WidgetRegistry::shared().allMetadata())
        for (const bool editsAnother : {false, true}) {
            SCOPED_TRACE(type.identifier + (editsAnother ? " with an edit" : " without an edit"));
            WidgetFixture f;
            const auto factory = WidgetRegistry::shared().factory(type.identifier);
            const AnyDockWidget widget = (*factory)(Uuid::generate(), std::nullopt);
            const Json opened = configurationOf(widget);
            const auto own = changeableField(widget, opened);
            // Types with no switch or short text that survives the round trip cannot be tested
            // this way and are passed over.
            if (!own) continue;
            // Must be a different field from the first, or the window's edit and the widget's own
            // change would overwrite each other.
            const auto edit = changeableField(widget, opened, own->first);
            if (editsAnother && !edit) continue;
            covered += editsAnother ? 0 : 1;
            f.elements[1] = DockElement(widget);
            f.delegate.itemsModel(f.dock)->setElements(f.elements);

            f.delegate.openWidgetSettings(widget.id(), f.dock);
            auto* controller = f.delegate.widgetConfigWindowController();
            ASSERT_NE(controller, nullptr);
            QCoreApplication::processEvents();
            // Applied straight through the delegate while the window is open, the way a widget
            // changes itself, so the window still holds the values it was opened with.
            Json meanwhile = opened;
            meanwhile[own->first] = own->second;
            f.delegate.updateWidgetConfiguration(configurationWith(widget, meanwhile), widget.id(), f.dock);
            // Makes sure that the change is in the dock before the window acts; otherwise the
            // final check would blame the window.
            ASSERT_EQ(configurationOf(*f.current()[1].widget())[own->first], own->second);

            // The window's edit arrives as its page hands one on while the user works.
            if (editsAnother) {
                // Starts from the opened configuration on purpose, so it carries the old value of
                // the widget's own field. Taking it over whole would undo the widget's change;
                // just the field that differs from the opening may be applied.
                Json edited = opened;
                edited[edit->first] = edit->second;
                controller->configurationChanged(configurationWith(widget, edited));
            }
            controller->sheet()->saveButton()->click();
            QCoreApplication::processEvents();
            const Json after = configurationOf(*f.current()[1].widget());
            EXPECT_EQ(after[own->first], own->second) << "the widget's own change";
            if (editsAnother) {
                EXPECT_EQ(after[edit->first], edit->second) << "the window's edit";
            }
            // Drops the counter a clicker may have made, as the test's services do not release it.
            ClickerWidget::releaseStore(widget.id());
        }
    // Guards against the two skips above: if most types were passed over, the test would succeed
    // without having checked much.
    EXPECT_GE(covered, 15u);
}

// The counter at 7, its settings open, three clicks, Save without an edit: 10 in the dock, in the
// file and after a start.
TEST(WidgetSettings, ClicksWhileTheCountersWindowIsOpenAreKeptBySave) {
    registerWidgetViews();
    WidgetFixture f;
    // The counter saves through this scheduler and delegate. The function refers to the fixture,
    // so it has to be taken away again before the fixture ends.
    ClickerWidget::setEnvironment(&f.app.scheduler, [&f]() -> DockAppDelegate* { return &f.delegate; });
    ClickerConfiguration counter;
    counter.count = 7;
    const AnyDockWidget widget(ClickerWidget{Uuid::generate(), counter});
    f.elements[1] = DockElement(widget);
    f.delegate.itemsModel(f.dock)->setElements(f.elements);
    f.app.scheduler.advance(1);
    // The counter for this widget's id, starting at the 7 of the configuration.
    const auto store = ClickerWidget::store(widget.id(), counter, f.dock);

    f.delegate.openWidgetSettings(widget.id(), f.dock);
    auto* controller = f.delegate.widgetConfigWindowController();
    ASSERT_NE(controller, nullptr);
    QCoreApplication::processEvents();
    // Three steps of 1 take the count from 7 to 10 while the sheet still holds the 7 it was opened
    // with.
    for (int click = 0; click < 3; ++click) store->increment(1);
    f.app.scheduler.advance(1);
    // A save that wrote the sheet's whole configuration would put 7 back.
    controller->sheet()->saveButton()->click();
    QCoreApplication::processEvents();
    f.app.scheduler.advance(1);

    const auto count = [](const DockElement& element) {
        return std::any_cast<ClickerConfiguration>(element.widget()->configuration()).count;
    };
    EXPECT_EQ(count(f.current()[1]), 10);
    EXPECT_EQ(store->count(), 10);
    // Without this the counter still in memory could supply the 10 after the restart, and the file
    // would go untested.
    ClickerWidget::releaseStore(widget.id());
    ClickerWidget::setEnvironment(nullptr, {});
    // Stands for the next launch: a new delegate on the same stored files. The fixture's reference
    // to the earlier one is not used from here on.
    auto& next = f.app.make();
    next.restoreDocks();
    // The dock is found under its old id, which shows that the id was stored along with the count.
    EXPECT_EQ(count(next.itemsModel(f.dock)->elements()[1]), 10);
    ClickerWidget::releaseStore(widget.id());
}

}  // namespace
}  // namespace wharfside::testing
