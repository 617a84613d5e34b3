// What the program cannot read of a stored widget, it keeps as stored: every save, move, import,
// restore and start writes the bytes back as they came until the user changes the widget.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

#include "AppBackupSupport.h"
#include "AppDelegateTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "widgets/WidgetFamilies.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetConfigSheet.h"
#include "widgets/core/WidgetConfigWindowController.h"
#include "widgets/tools/ClickerWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using V5 = DockDataV5;

V5::DockConfiguration storedDock(const std::string& name) {
    V5::DockConfiguration dock;
    dock.id = Uuid::generate();
    dock.metadata = {name, at("2024-01-01T00:00:00Z"), at("2024-01-01T00:00:00Z")};
    dock.appearance.color = {V5::DockAppearance::Color::Type::hex, "#00000000"};
    dock.appearance.iconSize = 45;
    dock.behavior.mode = {"floating"};
    dock.behavior.collapse.mode = "none";
    dock.position.coordinates = {100, 100};
    return dock;
}

// The stored bytes of the widget in the file, none when it is not there.
std::optional<Bytes> storedBytes(AppHarness& app, const Uuid& widget) {
    for (const auto& dock : decodeDockDataV5(readText(app.store.primary())).docks)
        for (const auto& element : dock.elements)
            if (const auto* stored = element.widget(); stored && stored->id == widget)
                return stored->configurationData;
    return std::nullopt;
}

const AnyDockWidget* liveWidget(AppDelegate& delegate, const Uuid& widget) {
    for (const auto& window : delegate.docks())
        for (const auto& element : delegate.itemsModel(window->dockState().id())->elements())
            if (const auto* live = element.widget(); live && live->id() == widget) return live;
    return nullptr;
}

// Stored configurations no version of any type reads: another shape, and no JSON at all.
const std::vector<std::string> kUnreadable = {R"({"id":7,"items":"a later version's"})", R"({"id":"A)"};

// Every widget type: its stored configuration that does not read stays in the file byte for byte
// through a save, a move of its dock, an import of another dock, a restored daily backup and a new
// start, and the widget says why it was not read all along.
TEST(KeptConfiguration, AConfigurationThatDoesNotReadIsWrittenBackAsStoredByEveryRoad) {
    giveWidgetsAKeyring();
    const auto types = WidgetRegistry::shared().allMetadata();
    ASSERT_GE(types.size(), 20u);
    for (const auto& type : types)
        for (const auto& text : kUnreadable) {
            SCOPED_TRACE(type.identifier + " " + text);
            AppHarness app;
            HarnessBackups backups(app);
            V5 data;
            data.docks.push_back(storedDock("Keeps"));
            const Bytes bytes = bytesFromString(text);
            const V5::WidgetData widget{Uuid::generate(), type.identifier, bytes};
            data.docks[0].elements = {{storedItem("Mail", V5::DockItem::ItemType::application)}, {widget}};
            app.persistence.save(data);
            auto& delegate = app.make();
            delegate.restoreDocks();

            const auto check = [&](AppDelegate& live, const char* after) {
                SCOPED_TRACE(after);
                const AnyDockWidget* shown = liveWidget(live, widget.id);
                ASSERT_TRUE(shown);
                EXPECT_TRUE(shown->unreadableConfiguration());
                live.flushPendingSave();
                EXPECT_EQ(storedBytes(app, widget.id), bytes);
            };
            check(delegate, "the first save");
            delegate.docks()[0]->dockState().positionOnScreen = Point{400, 300};
            delegate.saveDocks();
            check(delegate, "a move of its dock");

            V5 other;
            other.docks.push_back(storedDock("Other"));
            other.docks[0].elements = {{storedItem("Notes", V5::DockItem::ItemType::application)}};
            backups.importBundle(backups.bundleOf(other, "other"), other);
            ASSERT_EQ(delegate.docks().size(), 2u);
            check(delegate, "an import of another dock");

            const auto daily = app.persistence.listBackups();
            ASSERT_FALSE(daily.empty());
            delegate.applyImportedConfiguration(app.persistence.restoreBackup(daily.front().url));
            check(delegate, "a restored daily backup");

            auto& next = app.make();
            next.restoreDocks();
            check(next, "the next start");
            ClickerWidget::releaseStore(widget.id);
        }
}

// Bytes that read are written back as they came while nothing changed them, fields of a later
// version included; a change the user makes writes the program's own form.
TEST(KeptConfiguration, UnchangedBytesStayAsReadAndAChangeWritesTheNewForm) {
    AppHarness app;
    V5 data;
    data.docks.push_back(storedDock("Keeps"));
    const Uuid id = Uuid::generate();
    const std::string text = R"({"customSize":160,"id":")" + id.toString() +
                             R"(","laterSetting":{"kept":true},"sizePreset":"quarter"})";
    const V5::WidgetData widget{id, "com.wharfside.widget.spacer", bytesFromString(text)};
    data.docks[0].elements = {{widget}};
    app.persistence.save(data);
    auto& delegate = app.make();
    delegate.restoreDocks();
    delegate.saveDocks();
    EXPECT_EQ(storedBytes(app, id), bytesFromString(text));
    const AnyDockWidget* shown = liveWidget(delegate, id);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->unreadableConfiguration());

    auto configuration = std::any_cast<SpacerConfiguration>(shown->configuration());
    configuration.sizePreset = SpacerSizePreset::double_;
    delegate.updateWidgetConfiguration(configuration, id, delegate.docks()[0]->dockState().id());
    delegate.flushPendingSave();
    const auto written = storedBytes(app, id);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, encodeWidgetConfiguration(configuration));
}

// Its settings window opened and saved without an edit leaves an unreadable configuration as stored;
// an edit there replaces it with the shown settings and the edit.
TEST(KeptConfiguration, ASettingsWindowKeepsAnUnreadableConfigurationUntilTheUserEditsIt) {
    registerWidgetViews();
    giveWidgetsAKeyring();
    AppHarness app;
    V5 data;
    data.docks.push_back(storedDock("Keeps"));
    const Bytes bytes = bytesFromString(kUnreadable[0]);
    const V5::WidgetData widget{Uuid::generate(), "com.wharfside.widget.clicker", bytes};
    data.docks[0].elements = {{widget}};
    app.persistence.save(data);
    auto& delegate = app.make();
    delegate.restoreDocks();
    const Uuid dock = delegate.docks()[0]->dockState().id();

    delegate.openWidgetSettings(widget.id, dock);
    ASSERT_TRUE(delegate.widgetConfigWindowController());
    QCoreApplication::processEvents();
    delegate.widgetConfigWindowController()->sheet()->saveButton()->click();
    QCoreApplication::processEvents();
    delegate.flushPendingSave();
    EXPECT_EQ(storedBytes(app, widget.id), bytes);

    delegate.openWidgetSettings(widget.id, dock);
    ASSERT_TRUE(delegate.widgetConfigWindowController());
    QCoreApplication::processEvents();
    auto edited = std::any_cast<ClickerConfiguration>(liveWidget(delegate, widget.id)->configuration());
    edited.label = "Laps";
    delegate.widgetConfigWindowController()->saved(edited);
    QCoreApplication::processEvents();
    delegate.flushPendingSave();
    const AnyDockWidget* shown = liveWidget(delegate, widget.id);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->unreadableConfiguration());
    EXPECT_EQ(std::any_cast<ClickerConfiguration>(shown->configuration()).label, "Laps");
    EXPECT_EQ(storedBytes(app, widget.id), shown->encodeOwnConfiguration());
    ClickerWidget::releaseStore(widget.id);
}

}  // namespace
}  // namespace wharfside::testing
