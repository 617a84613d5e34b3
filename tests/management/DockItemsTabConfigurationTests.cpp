// The items tab's settings windows of items, folders and widgets, and its rows' open, quit and reveal.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <filesystem>

#include "../WidgetKeys.h"
#include "ManagementTestSupport.h"
#include "app/WidgetConfigurationEncoding.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "platform/sim/SimApplications.h"
#include "ui/items/FolderConfigWindowController.h"
#include "ui/items/ItemConfigWindowController.h"
#include "ui/management/DockItemsTab.h"
#include "widgets/core/SpacerWidget.h"
#include "widgets/core/WidgetConfigWindowController.h"
#include "widgets/url/URLWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// A widget changed only when its settings are saved, and a stand-in for the URL widget.
struct NotesConfiguration {
    Uuid id = Uuid::generate();
    std::string url;
    std::string title;
    std::string iconColorHex = "#FFFFFFFF";
};

}  // namespace
}  // namespace wharfside::testing

// Encode and decode must use the same four keys, because decode requires every one of them. Saving
// a widget's settings encodes them and recreates the widget, so a key renamed on one side alone
// breaks the save.
template <>
struct wharfside::Coder<wharfside::testing::NotesConfiguration> {
    static wharfside::testing::NotesConfiguration decode(JsonView v, const CodingPath& path) {
        const ObjectReader r(v, path);
        // The values fill the struct by position, so they must stay in the order its fields are
        // declared; two swapped strings would still compile.
        return {r.required<Uuid>("id"), r.required<std::string>("url"), r.required<std::string>("title"),
                r.required<std::string>("iconColorHex")};
    }
    static Json encode(const wharfside::testing::NotesConfiguration& c) {
        return JsonObject()
            .set("id", encodeJson(c.id))
            .set("url", c.url)
            .set("title", c.title)
            .set("iconColorHex", c.iconColorHex);
    }
};

namespace wharfside::testing {
namespace {

constexpr char kNotes[] = "com.wharfside.test.notes";

template <const char* Identifier>
struct NotesLikeWidget {
    using Configuration = NotesConfiguration;
    Uuid id;
    Configuration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{Identifier, "Notes", "", "note", "", "1"};
        return m;
    }
};
using NotesWidget = NotesLikeWidget<kNotes>;

// Writes the stand-in's settings as its row would, everything else through the program's table.
std::optional<Bytes> encode(const std::any& configuration, const std::string& identifier) {
    // The identifier chooses the encoder, not the type held in the any. Settings of one kind sent
    // with another widget's identifier therefore reach the wrong encoder, which the failure test
    // uses: NotesConfiguration under the spacer's identifier goes to the program's table and
    // cannot be encoded.
    if (identifier == kNotes)
        return configurationRow<NotesConfiguration>({identifier}, "Notes").encode(configuration, identifier);
    return encodeWidgetConfigurationForIdentifier(configuration, identifier).data;
}

using testing::pressKey;

// Holds one dock named Tools and leaves the tab unbuilt until open(), so a test can first fill the
// dock or let its file be written. The tab pointer is null until then, so open() has to come
// before any use of it.
struct ConfigTab {
    ConfigTab() {
        h.context.encodeWidgetConfiguration = encode;
        h.app.dock.services.applications = h.app.sim.applications;
        CustomWindow& window = h.addDock("Tools");
        id = window.dockState().id();
        h.manager.updateDocksList();
    }
    void open() {
        tab = std::make_unique<DockItemsTab>(h.context, h.manager.docks()[0], *h.delegate->itemsModel(id));
    }
    void setElements(std::vector<DockElement> elements) {
        h.delegate->updateDockElements(std::move(elements), id, true);
    }
    // Refers to the dock's live list, so what it gives must be read again after an update; item()
    // returns a copy that outlives one. item() also needs an index that holds an item: at() throws
    // past the end, and a widget has no item to dereference.
    const std::vector<DockElement>& elements() const { return h.delegate->itemsModel(id)->elements(); }
    DockItem item(std::size_t index) const { return *elements().at(index).item(); }

    // Destroyed last, after the tab. Windows still open put their unsaved previews back when the
    // tab goes, and for that the dock has to exist still.
    ManagementHarness h;
    Uuid id;
    std::unique_ptr<DockItemsTab> tab;
};

// The custom icon id and the hidden extension are values a folder save must keep unchanged; the
// tint is there to be switched off.
DockItem styledFolder() {
    DockItem folder("Projects", "/home/me/Projects", DockItemType::folder);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::yellow);
    folder.icon = icon;
    folder.customIconId = Uuid::generate();
    folder.hideFileExtension = true;
    folder.iconTintColor = "#FF0000FF";
    return folder;
}

TEST(DockItemsTabConfiguration, AFolderSaveWritesItsSettingsInPlaceAndKeepsTheRest) {
    ConfigTab t;
    const DockItem folder = styledFolder();
    // A widget under the same id is passed over.
    NotesWidget twin{folder.id, {}};
    const DockItem mail("Mail", "/usr/share/applications/mail.desktop", DockItemType::application, "mail");
    t.setElements({DockElement(AnyDockWidget(twin)), DockElement(mail), DockElement(folder)});
    t.open();

    t.tab->configureItem(folder);
    FolderConfigWindowController* window = t.tab->folderConfigWindow(folder.id);
    ASSERT_TRUE(window && window->isWindowVisible());
    FolderConfigSheet& sheet = *window->sheet();
    sheet.tintSwitch()->click();
    sheet.alwaysShowNameSwitch()->click();
    sheet.viewModel().setCustomVisibleName("  Work ");
    sheet.viewModel().setOpenWithAppBundleID("thunar");
    sheet.saveButton()->click();

    EXPECT_TRUE(
        t.h.app.traces.contains("Folder config saved - mode: name, customName: nil, customVisibleName: "
                                "Work, tintColor: nil, alwaysDisplayName: true, openWithApp: thunar",
                                "DockItemsTab"));
    ASSERT_EQ(t.elements().size(), 3u);
    // The widget shares the folder's id and stands before it, so a search by id alone would stop
    // at index 0. The folder is changed at index 2 and the order is kept.
    EXPECT_TRUE(t.elements()[0].isWidget());
    EXPECT_EQ(t.item(1).name, "Mail");
    const DockItem saved = t.item(2);
    EXPECT_EQ(saved.iconTintColor, std::nullopt);
    EXPECT_TRUE(saved.alwaysDisplayName);
    EXPECT_EQ(saved.customVisibleName, "Work");
    EXPECT_EQ(saved.folderOpenWithAppBundleID, "thunar");
    // Neither value is edited in the window; a save that built a new item from the edited fields
    // alone would lose them.
    EXPECT_EQ(saved.customIconId, folder.customIconId);
    EXPECT_TRUE(saved.hideFileExtension);
    EXPECT_FALSE(window->isWindowVisible());
    EXPECT_TRUE(t.h.app.traces.contains("Folder config window closed: Projects", "DockItemsTab"));
}

TEST(DockItemsTabConfiguration, AnItemSaveWritesOnlyTheItemWindowsValues) {
    ConfigTab t;
    DockItem report("Report.pdf", "/home/me/Report.pdf", DockItemType::application);
    report.customVisibleName = "Q3";
    report.iconTintColor = "#00FF00FF";
    report.alwaysDisplayName = true;
    report.customIconId = Uuid::generate();
    // Folder settings on a plain file. Saving from the item window resets them: the browser
    // settings, here 7 columns, return to a default FolderBrowserSettings and the chosen program
    // to none.
    report.folderBrowser.columns = 7;
    report.folderOpenWithAppBundleID = "thunar";
    t.setElements({DockElement(report)});
    t.open();

    t.tab->configureItem(report);
    ItemConfigWindowController* window = t.tab->itemConfigWindow(report.id);
    ASSERT_TRUE(window && window->isWindowVisible());
    EXPECT_FALSE(t.tab->folderConfigWindow(report.id)) << "a plain file gets the item window";
    window->sheet()->hideExtensionBox()->click();
    window->sheet()->saveButton()->click();

    const DockItem saved = t.item(0);
    EXPECT_TRUE(saved.hideFileExtension);
    // The name, tint and switch were set before the window opened and not touched in it, so the
    // sheet must start from the item's values and give them back.
    EXPECT_EQ(saved.customVisibleName, "Q3");
    EXPECT_EQ(saved.iconTintColor, "#00FF00FF");
    EXPECT_TRUE(saved.alwaysDisplayName);
    EXPECT_EQ(saved.customIconId, report.customIconId);
    EXPECT_EQ(saved.folderBrowser, FolderBrowserSettings());
    EXPECT_EQ(saved.folderOpenWithAppBundleID, std::nullopt);
    EXPECT_TRUE(t.h.app.traces.contains("Item config window closed: Report.pdf", "DockItemsTab"));
}

TEST(DockItemsTabConfiguration, SavingForAnItemThatLeftItsDockTellsTheUserAndChangesNothing) {
    for (const bool folderWindow : {true, false}) {
        ConfigTab t;
        const DockItem folder = styledFolder();
        DockItem note("Notes.txt", "/home/me/Notes.txt", DockItemType::application);
        const DockItem other("Other", "/home/me/Other", DockItemType::folder);
        t.setElements({DockElement(folderWindow ? folder : note), DockElement(other)});
        t.open();
        const DockItem& configured = folderWindow ? folder : note;
        t.tab->configureItem(configured);
        // The item leaves while its window is open. Saving then finds no element with its id and
        // must not fall back to the one now at index 0.
        t.setElements({DockElement(other)});
        t.h.app.alerts.shown.clear();

        if (folderWindow) {
            t.tab->folderConfigWindow(configured.id)->sheet()->saveButton()->click();
        } else {
            t.tab->itemConfigWindow(configured.id)->sheet()->saveButton()->click();
        }
        t.h.settle(0);

        ASSERT_EQ(t.elements().size(), 1u);
        EXPECT_EQ(t.item(0).name, "Other");
        EXPECT_EQ(t.item(0).customVisibleName, std::nullopt);
        ASSERT_EQ(t.h.app.alerts.shown.size(), 1u) << folderWindow;
        EXPECT_EQ(t.h.app.alerts.shown[0].message,
                  "\u201c" + configured.name + "\u201d is no longer in its dock");
        if (folderWindow) {
            // This trace records the values the sheet handed over, not a stored change: it appears
            // although no item took them.
            EXPECT_TRUE(t.h.app.traces.mentions("Folder config saved - mode: ", "DockItemsTab"));
        }
    }
}

TEST(DockItemsTabConfiguration, APreviewShowsAtOnceAndEscapeLeavesDockAndFileAsTheyWere) {
    ConfigTab t;
    DockItem folder = styledFolder();
    folder.iconTintColor.reset();
    t.setElements({DockElement(folder)});
    t.h.settle(1);
    const fs::path file = t.h.app.store.primary();
    ASSERT_TRUE(fs::exists(file));
    const std::string before = readText(file);
    t.open();

    t.tab->configureItem(folder);
    FolderConfigWindowController* window = t.tab->folderConfigWindow(folder.id);
    window->sheet()->tintSwitch()->click();
    // Channels are scaled to 255 and written as hex: 0.2 gives 51 or 33, 0.8 gives 204 or CC, and
    // alpha 1 gives FF, hence #33CC33FF.
    window->sheet()->viewModel().setTintColor({0.2, 0.8, 0.2, 1});
    t.h.settle(0.03);
    EXPECT_EQ(t.item(0).iconTintColor, "#33CC33FF") << "the dock shows the preview at once";
    t.h.settle(1);
    EXPECT_NE(readText(file), before) << "a preview is saved like any change";

    // An edit still waiting when Escape closes the window never reaches the dock.
    window->sheet()->viewModel().setTintColor({0, 0, 1, 1});
    pressKey(window->sheet()->tintSwitch(), Qt::Key_Escape);
    EXPECT_FALSE(window->isWindowVisible());
    EXPECT_EQ(t.item(0).iconTintColor, std::nullopt);
    // Waits long enough for a late blue edit to show itself, and for the restored element to be
    // saved. The file must match its old text exactly, although the green preview had been written
    // to it.
    t.h.settle(1);
    EXPECT_EQ(t.item(0).iconTintColor, std::nullopt);
    EXPECT_EQ(readText(file), before);
}

TEST(DockItemsTabConfiguration, OneWindowPerItemWhileItIsOnScreen) {
    ConfigTab t;
    const DockItem folder = styledFolder();
    const DockItem note("Notes.txt", "/home/me/Notes.txt", DockItemType::application);
    t.setElements({DockElement(folder), DockElement(note)});
    t.open();

    t.tab->configureItem(folder);
    FolderConfigWindowController* first = t.tab->folderConfigWindow(folder.id);
    t.tab->configureItem(folder);
    EXPECT_EQ(t.tab->folderConfigWindow(folder.id), first);
    EXPECT_TRUE(t.h.app.traces.contains("Folder config window already open for: Projects", "DockItemsTab"));
    first->close();
    t.tab->configureItem(folder);
    // Closing ends the one-window rule for this folder. The new controller is not compared with
    // first, because a pointer to a closed window's controller may be stale or its address used
    // again.
    EXPECT_NE(t.tab->folderConfigWindow(folder.id), nullptr);
    EXPECT_TRUE(t.tab->folderConfigWindow(folder.id)->isWindowVisible());

    platform::LogCapture log;
    t.tab->configureItem(note);
    ItemConfigWindowController* item = t.tab->itemConfigWindow(note.id);
    t.tab->configureItem(note);
    EXPECT_EQ(t.tab->itemConfigWindow(note.id), item);
    EXPECT_TRUE(log.messages("DockItemsTab").empty()) << "an item window is brought forward silently";

    // Windows still open when the tab goes put back what they had not saved.
    item->sheet()->viewModel().setDisplayMode(FolderDisplayNameMode::custom);
    // The preview has to reach the dock first, or the check after the tab is gone would pass
    // without anything being put back.
    t.h.settle(0.05);
    EXPECT_EQ(t.item(1).displayNameMode, FolderDisplayNameMode::custom);
    t.tab.reset();
    EXPECT_EQ(t.item(1).displayNameMode, FolderDisplayNameMode::name);
}

TEST(DockItemsTabConfiguration, AWidgetOutsideTheLiveSetChangesOnlyWhenSaved) {
    // The save recreates the widget through its registered type, so the type has to be known
    // before the save.
    WidgetRegistry::shared().registerWidget<NotesWidget>();
    ConfigTab t;
    const NotesWidget notes{Uuid::generate(), {}};
    const DockItem other("Other", "/home/me/Other", DockItemType::folder);
    t.setElements({DockElement(other), DockElement(AnyDockWidget(notes))});
    t.open();
    // Guards the premise: if this identifier joined the live set, the change below would be
    // applied at once and the wait for a save would go untested.
    EXPECT_FALSE(DockItemsTab::liveUpdateWidgetIdentifiers().contains(kNotes));

    t.tab->openWidgetConfigWindow(*t.elements()[1].widget());
    t.h.settle(0);
    WidgetConfigWindowController* window = t.h.delegate->widgetConfigWindowController();
    ASSERT_TRUE(window);
    NotesConfiguration edited = notes.configuration;
    edited.title = "Inbox";
    window->configurationChanged(edited);
    EXPECT_TRUE(
        t.h.app.traces.contains("Config changed (not applying yet, waiting for save)", "DockItemsTab"));
    EXPECT_EQ(std::any_cast<NotesConfiguration>(t.elements()[1].widget()->configuration()).title, "");

    window->saved(edited);
    ASSERT_EQ(t.elements().size(), 2u);
    const AnyDockWidget& rebuilt = *t.elements()[1].widget();
    EXPECT_EQ(rebuilt.id(), notes.id);
    EXPECT_EQ(std::any_cast<NotesConfiguration>(rebuilt.configuration()).title, "Inbox");
    const auto lines = t.h.app.traces.messages("DockItemsTab");
    const std::vector<std::string> starts{"Saving final config and applying to widget",
                                          "Updating widget config: Notes",
                                          "New config: NotesConfiguration",
                                          "Found widget at index 1",
                                          "✅ Recreated widget " + notes.id.toString(),
                                          "Calling updateDockElements",
                                          "✅ Widget config updated: Notes"};
    auto at = lines.begin();
    for (const auto& start : starts) {
        // Each search begins at the line the previous one found, so other lines may stand between
        // but the order must hold. If the updateDockElements line were logged just before the
        // recreated line, the search for it would reach the end and fail.
        at = std::find_if(at, lines.end(), [&](const std::string& line) { return line.starts_with(start); });
        ASSERT_NE(at, lines.end()) << "in order: " << start;
    }
}

TEST(DockItemsTabConfiguration, ALiveWidgetFollowsEachEditAndFailuresChangeNothing) {
    ConfigTab t;
    const SpacerWidget spacer{Uuid::generate(), {}};
    t.setElements({DockElement(AnyDockWidget(spacer))});
    t.open();
    // A copy, because the update replaces the element in the dock and a reference into the list
    // would no longer be good.
    const AnyDockWidget widget = *t.elements()[0].widget();
    SpacerConfiguration wider = spacer.configuration;
    wider.customSize = 222;
    t.tab->widgetConfigChanged(wider, true, widget);
    EXPECT_EQ(std::any_cast<SpacerConfiguration>(t.elements()[0].widget()->configuration()).customSize, 222);
    EXPECT_EQ(t.elements()[0].id(), spacer.id);

    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> lines;
    };
    // The order matters: the second case empties the dock, while the first needs the spacer still
    // in it so that encoding is what fails. The actions capture by reference and run inside this
    // test.
    const std::vector<Case> cases{
        {"a value of another type",
         [&] { t.tab->updateWidgetConfig(widget, NotesConfiguration{}); },
         {"❌ Failed to encode widget configuration", "❌ Widget identifier: com.wharfside.widget.spacer",
          "❌ Config type: NotesConfiguration"}},
        {"the widget left the dock",
         [&] {
             t.setElements({});
             t.tab->updateWidgetConfig(widget, wider);
         },
         {"❌ Widget not found in elements array"}},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        const auto before = t.elements();
        c.act();
        for (const auto& line : c.lines)
            EXPECT_TRUE(log.contains(line, "DockItemsTab")) << c.what << ": " << line;
        // This line comes from the tab's own write path; emptying the dock through the harness
        // goes straight to the delegate and is not counted.
        EXPECT_FALSE(log.mentions("Calling updateDockElements", "DockItemsTab")) << c.what;
    }
}

TEST(DockItemsTabConfiguration, StackWidgetsNameThePanelThatFollowsTheirChange) {
    const Uuid id = Uuid::generate();
    using Target = DockItemsTab::WidgetPanelUpdateTarget;
    EXPECT_EQ(DockItemsTab::panelUpdateTarget("com.wharfside.widget.folderstack", id),
              (Target{Target::Kind::folderStack, id}));
    EXPECT_EQ(DockItemsTab::panelUpdateTarget("com.wharfside.widget.dockfolder", id),
              (Target{Target::Kind::dockFolder, id}));
    // One extra character gives no target, so the identifier is matched whole and not by its
    // beginning.
    EXPECT_EQ(DockItemsTab::panelUpdateTarget("com.wharfside.widget.folderstack2", id), std::nullopt);
    EXPECT_EQ(DockItemsTab::panelUpdateTarget("com.wharfside.widget.spacer", id), std::nullopt);
}

TEST(DockItemsTabConfiguration, DuplicatingAURLWidgetKeepsItsLookAndOpensTheCopysSettings) {
    ConfigTab t;
    URLWidgetConfiguration look;
    look.url = "https://example.org";
    look.title = "Example";
    look.iconColorHex = "#FF8800FF";
    look.iconSource = URLWidgetIconSource::sfSymbol;
    look.customIconSymbol = "globe";
    const URLWidget source{Uuid::generate(), look};
    t.setElements({DockElement(AnyDockWidget(source))});
    t.open();
    // Removed so that finding the file again right after the call, with no wait between, shows an
    // immediate save.
    fs::remove(t.h.app.store.primary());

    t.tab->duplicateURLWidget(*t.elements()[0].widget());
    ASSERT_EQ(t.elements().size(), 2u);
    const AnyDockWidget& copy = *t.elements()[1].widget();
    const auto configuration = std::any_cast<URLWidgetConfiguration>(copy.configuration());
    // The address and title start empty while colour and icon are carried over, so the copy looks
    // like the source but points nowhere yet.
    EXPECT_EQ(configuration.url, "");
    EXPECT_EQ(configuration.title, "");
    EXPECT_EQ(configuration.iconColorHex, "#FF8800FF");
    EXPECT_EQ(configuration.iconSource, URLWidgetIconSource::sfSymbol);
    EXPECT_EQ(configuration.customIconSymbol, "globe");
    EXPECT_NE(copy.id(), source.id);
    EXPECT_NE(configuration.id, source.configuration.id);
    EXPECT_NE(configuration.id, copy.id());
    EXPECT_TRUE(fs::exists(t.h.app.store.primary())) << "saved at once";

    // The window is absent at 0.29 seconds and present at 0.31, which pins the delay near 0.3.
    // Changing the delay means changing both waits.
    t.h.settle(0.29);
    EXPECT_FALSE(t.h.delegate->widgetConfigWindowController());
    t.h.settle(0.02);
    ASSERT_TRUE(t.h.delegate->widgetConfigWindowController());
    EXPECT_EQ(t.h.delegate->widgetConfigWindowController()->widgetId(), copy.id());

    platform::LogCapture log;
    t.tab->duplicateURLWidget(AnyDockWidget(SpacerWidget{Uuid::generate(), {}}));
    EXPECT_TRUE(log.contains("❌ Cannot duplicate: not a URL widget", "DockItemsTab"));
    EXPECT_EQ(t.elements().size(), 2u);
}

TEST(DockItemsTabConfiguration, RowsOpenQuitAndRevealWhatTheirItemStandsFor) {
    ConfigTab t;
    platform::SimApplications& apps = *t.h.app.sim.applications;
    TempFolder folder;
    const std::string entry = (folder / "org.example.Mail.desktop").string();
    // A real desktop entry on disk, listed as launchable, is what makes the mail row start a
    // program. The report has the same item type but no such entry, so it is opened as a file.
    writeText(entry, "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail\n");
    apps.setLaunchableFiles({entry});
    DockItem mail("Mail", entry, DockItemType::application, "org.example.Mail");
    const DockItem report("Report.pdf", "/home/me/Report.pdf", DockItemType::application);
    apps.startRunning({41, "org.example.Mail.desktop", "Mail", "", "/usr/bin/mail", "mail"});
    // Two processes share one desktop id, so quitting has to choose: 41, started first, gets the
    // request and 42 gets none.
    apps.startRunning({42, "org.example.Mail.desktop", "Mail", "", "/usr/bin/mail", "mail"});
    // The dock stays empty here, since the row actions work on the item passed to them.
    t.open();

    t.tab->openApplication(mail);
    ASSERT_EQ(apps.fileLaunches().size(), 1u);
    EXPECT_EQ(apps.fileLaunches()[0].id, entry);
    t.tab->openApplication(report);
    EXPECT_EQ(apps.opened(), (std::vector<std::string>{"/home/me/Report.pdf"}));
    t.tab->showInFinder(report);
    EXPECT_EQ(apps.revealed(), (std::vector<fs::path>{"/home/me/Report.pdf"}));
    t.tab->quitApplication(mail);
    EXPECT_EQ(apps.quitRequests(), (std::vector<int>{41})) << "the first of them, asked politely";
    EXPECT_TRUE(apps.terminations().empty());
    t.tab->quitApplication(report);
    EXPECT_EQ(apps.quitRequests().size(), 1u) << "nothing runs for a plain file";
}

}  // namespace
}  // namespace wharfside::testing
