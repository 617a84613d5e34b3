/*
 * Checks how dock elements are cloned, copied and moved between docks. The cloning tests call
 * cloneElementForTransfer directly; the transfer tests go through an items tab or
 * moveElementToDock and then read what the docks hold. Two test widget types supply the failures:
 * one whose settings encoder throws for any level but 1, and one whose type is not in the
 * registry. Refusals are also recognized by captured log lines, so the wording of those messages
 * is part of what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ManagementTestSupport.h"
#include "model/WidgetRegistry.h"
#include "platform/JsonCoding.h"
#include "ui/management/DockElementTransfer.h"
#include "ui/management/DockItemsTab.h"
#include "widgets/core/SpacerWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;

// Settings that cannot be written unless their level is 1, the default.
struct UnwritableConfiguration {
    Uuid id = Uuid::generate();
    // Tells the user's settings from the defaults: the unwritable widgets below carry 7, so a copy
    // that reads 1 has lost the original value.
    int level = 1;
};

}  // namespace
}  // namespace wharfside::testing

// Stands at global scope because a specialization cannot be declared inside the unnamed namespace
// that holds the settings type, and it must come before any use that would instantiate the general
// template for that type.
template <>
struct wharfside::Coder<wharfside::testing::UnwritableConfiguration> {
    static wharfside::testing::UnwritableConfiguration decode(JsonView, const CodingPath&) { return {}; }
    static Json encode(const wharfside::testing::UnwritableConfiguration& c) {
        if (c.level != 1) throw EncodeError("level cannot be written");
        return Json::object();
    }
};

namespace wharfside::testing {
namespace {

// Named arrays, because a string literal cannot be a template argument for the const char*
// parameter below.
constexpr char kUnwritable[] = "com.wharfside.test.unwritable";
constexpr char kUnlisted[] = "com.wharfside.test.unlisted";

template <const char* Identifier>
struct TestWidget {
    using Configuration = UnwritableConfiguration;
    Uuid id;
    Configuration configuration;
    static const WidgetMetadata& metadata() {
        static const WidgetMetadata m{Identifier, Identifier, "", "", "", "1"};
        return m;
    }
};
// Registered when a test needs it.
using UnwritableWidget = TestWidget<kUnwritable>;
// Never registered.
using UnlistedWidget = TestWidget<kUnlisted>;

DockElement unwritableWidget() {
    // The registry is shared and nothing here takes the type out again. Both tests that call this
    // function repeat the registration, so neither depends on the other having run.
    WidgetRegistry::shared().registerWidget<UnwritableWidget>();
    // Level 7 makes the encoder throw, so this widget's type can be found while its settings
    // cannot be written.
    return DockElement(AnyDockWidget(UnwritableWidget{Uuid::generate(), {Uuid::generate(), 7}}));
}

// Fills the optional fields with recognizable values, so that a clone which drops one fails its
// comparison. A field added to DockItem needs a value here and a check in the first test, or its
// loss goes unnoticed.
DockItem richItem() {
    DockItem item("Mail", "/opt/Mail.app", DockItemType::application, "org.example.Mail");
    QImage icon(4, 4, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    item.icon = icon;
    // The badge of 12 and the running flag are set so that the clone's 0 and false show a reset
    // and not just an untouched default.
    item.notificationCount = 12;
    item.isRunning = true;
    item.customDisplayName = "Post";
    item.displayNameMode = FolderDisplayNameMode::custom;
    item.customVisibleName = "Letters";
    item.iconTintColor = "#FF000080";
    item.alwaysDisplayName = true;
    item.customIconId = Uuid::generate();
    item.networkURL = "smb://host/share";
    item.hideFileExtension = true;
    item.folderBrowser.columns = 6;
    item.folderOpenWithAppBundleID = "org.example.Files";
    return item;
}

TEST(ElementCloning, AnItemCloneHasANewIdNoBadgeIsNotRunningAndKeepsEverythingElse) {
    const DockItem source = richItem();
    const auto element = cloneElementForTransfer(DockElement(source));
    ASSERT_TRUE(element && element->item());
    const DockItem& clone = *element->item();
    EXPECT_NE(clone.id, source.id);
    EXPECT_EQ(clone.notificationCount, 0);
    EXPECT_FALSE(clone.isRunning);
    EXPECT_EQ(clone.name, source.name);
    EXPECT_EQ(clone.path, source.path);
    EXPECT_EQ(clone.bundleID, source.bundleID);
    EXPECT_EQ(clone.type, source.type);
    ASSERT_TRUE(clone.icon);
    EXPECT_EQ(*clone.icon, *source.icon);
    EXPECT_EQ(clone.customDisplayName, source.customDisplayName);
    EXPECT_EQ(clone.displayNameMode, source.displayNameMode);
    EXPECT_EQ(clone.customVisibleName, source.customVisibleName);
    EXPECT_EQ(clone.iconTintColor, source.iconTintColor);
    EXPECT_EQ(clone.alwaysDisplayName, source.alwaysDisplayName);
    EXPECT_EQ(clone.customIconId, source.customIconId);
    EXPECT_EQ(clone.networkURL, source.networkURL);
    EXPECT_EQ(clone.hideFileExtension, source.hideFileExtension);
    EXPECT_EQ(clone.folderBrowser, source.folderBrowser);
    EXPECT_EQ(clone.folderOpenWithAppBundleID, source.folderOpenWithAppBundleID);
}

TEST(ElementCloning, AWidgetIsRebuiltByItsTypeUnderANewIdAndAnUnknownTypeGivesNothing) {
    SpacerConfiguration settings;
    settings.sizePreset = SpacerSizePreset::custom;
    settings.customSize = 99;
    const DockElement spacer(AnyDockWidget(SpacerWidget{Uuid::generate(), settings}));
    // Starts before the first clone, so the exact one-line list at the end also shows that cloning
    // the spacer logged nothing under this name.
    platform::LogCapture log;
    const auto clone = cloneElementForTransfer(spacer);
    ASSERT_TRUE(clone && clone->widget());
    EXPECT_NE(clone->id(), spacer.id());
    EXPECT_EQ(clone->widget()->metadata().identifier, SpacerWidget::metadata().identifier);
    const auto copied = std::any_cast<SpacerConfiguration>(clone->widget()->configuration());
    EXPECT_EQ(copied.sizePreset, SpacerSizePreset::custom);
    EXPECT_EQ(copied.customSize, 99);

    // Its level is the default 1, which the encoder accepts, so the refusal comes from the
    // unregistered type and not from the settings.
    const DockElement unlisted(AnyDockWidget(UnlistedWidget{Uuid::generate(), {}}));
    EXPECT_FALSE(cloneElementForTransfer(unlisted));
    EXPECT_EQ(log.messages("DockElementTransfer"),
              (std::vector<std::string>{"⚠️ Failed to clone widget com.wharfside.test.unlisted"}));
}

TEST(ElementCloning, SettingsThatCannotBeWrittenGiveTheDefaultsOnlyWhereThatIsAllowed) {
    const DockElement widget = unwritableWidget();
    platform::LogCapture log;
    // Encoding level 7 throws in both calls. With useDefault the widget is still built under a new
    // id, but with level 1; with fail there is no element at all.
    const auto copy = cloneElementForTransfer(widget, UnencodableConfiguration::useDefault);
    ASSERT_TRUE(copy && copy->widget());
    EXPECT_NE(copy->id(), widget.id());
    EXPECT_EQ(std::any_cast<UnwritableConfiguration>(copy->widget()->configuration()).level, 1);
    EXPECT_TRUE(log.mentions("the copy starts with the default settings", "DockElementTransfer"));

    EXPECT_FALSE(cloneElementForTransfer(widget, UnencodableConfiguration::fail));
    EXPECT_TRUE(log.mentions("cannot be encoded; it stays where it is", "DockElementTransfer"));
}

// Three docks A, B and C in the management window, the items tab of A, and what each dock holds.
struct TransferHarness {
    // The ids are gathered in the order the docks are added, so indexes 0, 1 and 2 mean A, B and C
    // in the helpers below. The manager's list is refreshed before its first entry is used for the
    // tab.
    TransferHarness() {
        for (const char* name : {"A", "B", "C"}) ids.push_back(h.addDock(name).dockState().id());
        h.manager.updateDocksList();
        tab =
            std::make_unique<DockItemsTab>(h.context, h.manager.docks()[0], *h.delegate->itemsModel(ids[0]));
    }
    std::vector<DockElement> elements(int dock) const {
        return h.delegate->itemsModel(ids[dock])->elements();
    }
    void set(int dock, std::vector<DockElement> elements) {
        h.delegate->updateDockElements(std::move(elements), ids[dock], true);
    }
    // The docks that were written to, in order, by the delegate's own log lines.
    static std::vector<std::string> updatedDocks(const platform::LogCapture& log) {
        // Cuts off the 28 characters of the prefix, trailing space included, and keeps the dock's
        // id. The number has to follow the prefix if that wording changes. A capture started after
        // set() leaves out the set-up's own update.
        std::vector<std::string> docks;
        for (const auto& line : log.messages("AppDelegate"))
            if (line.starts_with("updateDockElements for dock ")) docks.push_back(line.substr(28));
        return docks;
    }

    // Members are destroyed in reverse order, so the tab goes before the harness it was built
    // from.
    ManagementHarness h;
    std::vector<Uuid> ids;
    std::unique_ptr<DockItemsTab> tab;
};

TEST(DockTransfer, CopyingAnItemTwiceGivesTwoItemsWithTheirOwnIdsAndOnePathSavedAtOnce) {
    TransferHarness t;
    const DockElement mail(DockItem("Mail", "/opt/Mail.app", DockItemType::application));
    t.set(0, {mail});
    const fs::path saved = t.h.app.store.primary();
    // Setting up the dock may already have written the file; removing it makes its presence after
    // the first copy proof that the copy itself saved.
    fs::remove(saved);
    platform::LogCapture log;

    t.tab->copyToDock(mail, t.ids[1]);
    ASSERT_TRUE(fs::exists(saved)) << "written before the call returns";
    t.tab->copyToDock(mail, t.ids[1]);

    const auto copies = t.elements(1);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0].id(), copies[1].id());
    EXPECT_NE(copies[0].id(), mail.id());
    EXPECT_EQ(copies[0].item()->path, "/opt/Mail.app");
    EXPECT_EQ(copies[1].item()->path, "/opt/Mail.app");
    EXPECT_EQ(t.elements(0), std::vector<DockElement>{mail});
    EXPECT_NE(readText(saved).find(copies[1].id().toString()), std::string::npos);
    EXPECT_TRUE(log.contains("Copied element " + mail.id().toString() + " to dock " + t.ids[1].toString(),
                             "DockItemsTab"));
}

TEST(DockTransfer, CopyingToAllOtherDocksGivesEachItsOwnCloneInTheWindowsOrder) {
    TransferHarness t;
    const DockElement spacer(AnyDockWidget(SpacerWidget{Uuid::generate(), {}}));
    t.set(0, {spacer});
    platform::LogCapture log;
    t.tab->copyToAllDocks(spacer);

    // The exact list shows one write each to B and C, in that order, and none to A.
    EXPECT_EQ(TransferHarness::updatedDocks(log),
              (std::vector<std::string>{t.ids[1].toString(), t.ids[2].toString()}));
    ASSERT_EQ(t.elements(1).size(), 1u);
    ASSERT_EQ(t.elements(2).size(), 1u);
    EXPECT_NE(t.elements(1)[0].id(), t.elements(2)[0].id());
    EXPECT_NE(t.elements(1)[0].id(), spacer.id());
    EXPECT_EQ(t.elements(0).size(), 1u);
    EXPECT_TRUE(
        log.contains("Copied element " + spacer.id().toString() + " to all other docks", "DockItemsTab"));

    // With no other dock there is nothing to write.
    t.h.delegate->removeDock(*t.h.delegate->docks()[2]);
    // The dock at index 2 was removed first, so index 1 still means B and A is the one that
    // remains.
    t.h.delegate->removeDock(*t.h.delegate->docks()[1]);
    platform::LogCapture lastDock;
    t.tab->copyToAllDocks(spacer);
    EXPECT_TRUE(TransferHarness::updatedDocks(lastDock).empty());
    EXPECT_EQ(lastDock.messages("DockItemsTab"),
              std::vector<std::string>{"Copied element " + spacer.id().toString() + " to all other docks"});
}

TEST(DockTransfer, MovingTakesEveryCopyOutOfTheSourceAndFailuresLeaveItThere) {
    TransferHarness t;
    const DockElement mail(DockItem("Mail", "/opt/Mail.app", DockItemType::application));
    const DockElement notes(DockItem("Notes", "/opt/Notes.app", DockItemType::application));
    // The same element, id included, stands in the dock twice. The blocks below share this state:
    // the first two must leave all three entries for the third to move.
    t.set(0, {mail, notes, mail});

    {
        SCOPED_TRACE("to its own dock");
        platform::LogCapture log;
        t.tab->moveToDock(mail, t.ids[0]);
        EXPECT_EQ(t.elements(0).size(), 3u);
        EXPECT_TRUE(TransferHarness::updatedDocks(log).empty());
        EXPECT_TRUE(log.contains("Moved element " + mail.id().toString() + " to dock " + t.ids[0].toString(),
                                 "DockItemsTab"));
    }
    {
        SCOPED_TRACE("to a dock that does not exist");
        platform::LogCapture log;
        const Uuid gone = Uuid::generate();
        EXPECT_FALSE(moveElementToDock(t.h.delegate, mail, t.ids[0], gone));
        EXPECT_EQ(t.elements(0).size(), 3u);
        EXPECT_TRUE(
            log.contains("❌ Destination dock " + gone.toString() + " not found", "DockElementTransfer"));
    }
    {
        SCOPED_TRACE("to another dock");
        t.tab->moveToDock(mail, t.ids[1]);
        // Both entries with the id leave A, while B gains a single clone: {mail, notes, mail}
        // becomes {notes}, and one new element appears.
        EXPECT_EQ(t.elements(0), std::vector<DockElement>{notes});
        ASSERT_EQ(t.elements(1).size(), 1u);
        EXPECT_NE(t.elements(1)[0].id(), mail.id());
        EXPECT_EQ(t.elements(1)[0].item()->path, "/opt/Mail.app");
    }
    {
        SCOPED_TRACE("a widget of a type no registry knows");
        const DockElement unlisted(AnyDockWidget(UnlistedWidget{Uuid::generate(), {}}));
        t.set(0, {unlisted});
        EXPECT_FALSE(moveElementToDock(t.h.delegate, unlisted, t.ids[0], t.ids[2]));
        EXPECT_EQ(t.elements(0), std::vector<DockElement>{unlisted});
        EXPECT_TRUE(t.elements(2).empty());
    }
}

TEST(DockTransfer, AWidgetWhoseSettingsCannotBeWrittenIsCopiedWithDefaultsButNeverMoved) {
    TransferHarness t;
    const DockElement widget = unwritableWidget();
    t.set(0, {widget});

    platform::LogCapture log;
    t.tab->moveToDock(widget, t.ids[1]);
    EXPECT_EQ(t.elements(0), std::vector<DockElement>{widget}) << "the user's settings stay in the source";
    EXPECT_TRUE(t.elements(1).empty());
    // The move gives up before either dock is written; adding the element and then taking it out
    // again would fail this check.
    EXPECT_TRUE(TransferHarness::updatedDocks(log).empty());

    t.tab->copyToDock(widget, t.ids[1]);
    ASSERT_EQ(t.elements(1).size(), 1u);
    // Copying may fall back to defaults because the source keeps its level 7: B gets level 1 and A
    // is unchanged.
    EXPECT_EQ(std::any_cast<UnwritableConfiguration>(t.elements(1)[0].widget()->configuration()).level, 1);
    EXPECT_EQ(t.elements(0), std::vector<DockElement>{widget});
}

}  // namespace
}  // namespace wharfside::testing
