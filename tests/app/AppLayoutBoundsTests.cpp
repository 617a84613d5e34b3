// The layout's bounds in the delegate: nothing it makes passes them, and a stored layout past them,
// opened up to them, is left in place by the user's own removals or choice.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "AppBackupSupport.h"
#include "AppDelegateTestSupport.h"
#include "model/DockLayoutBounds.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using V5 = DockDataV5;

// `docks` floating docks "Dock 0", "Dock 1", ...; the first holds `firstItems` items, the others two.
V5 layout(std::size_t docks, std::size_t firstItems) {
    V5 data;
    for (std::size_t n = 0; n < docks; ++n) {
        V5::DockConfiguration dock;
        dock.id = Uuid::generate();
        dock.metadata = {"Dock " + std::to_string(n), at("2024-01-01T00:00:00Z"), at("2024-01-01T00:00:00Z")};
        dock.appearance.color = {V5::DockAppearance::Color::Type::hex, "#00000000"};
        dock.appearance.iconSize = 45;
        dock.behavior.mode = {"floating"};
        dock.behavior.collapse.mode = "none";
        dock.position.coordinates = {100, 100};
        for (std::size_t i = 0; i < (n == 0 ? firstItems : 2); ++i)
            dock.elements.push_back({storedItem("Item " + std::to_string(n) + "-" + std::to_string(i),
                                                V5::DockItem::ItemType::application)});
        data.docks.push_back(std::move(dock));
    }
    return data;
}

std::vector<DockElement> items(std::size_t count) {
    std::vector<DockElement> elements;
    for (std::size_t i = 0; i < count; ++i)
        elements.emplace_back(DockItem("Item " + std::to_string(i), "/apps/item-" + std::to_string(i),
                                       DockItemType::application));
    return elements;
}

V5 stored(AppHarness& app) {
    return decodeDockDataV5(readText(app.store.primary()));
}

// Every road the delegate makes docks and elements by stops at the bound: the layout and the file
// stay as they are.
TEST(LayoutBounds, TheDelegateMakesNothingPastThem) {
    AppHarness app;
    auto& delegate = app.make();
    for (std::size_t n = 0; n < kMaximumDocks; ++n) delegate.makeNewDock(false);
    const Uuid first = delegate.docks()[0]->dockState().id();
    delegate.updateDockElements(items(kMaximumElementsPerDock), first, true);
    const std::string before = readText(app.store.primary());
    ASSERT_EQ(stored(app).docks.size(), kMaximumDocks);
    EXPECT_EQ(delegate.roomForDocks(), 0u);
    EXPECT_EQ(delegate.roomForElements(first), 0u);
    EXPECT_EQ(delegate.roomForElements(delegate.docks()[1]->dockState().id()), kMaximumElementsPerDock);

    const struct {
        const char* road;
        std::function<void()> step;
    } roads[] = {
        {"create", [&] { delegate.createNewDock(); }},
        {"create without saving", [&] { delegate.makeNewDock(false); }},
        {"duplicate", [&] { delegate.duplicateDock(first); }},
        {"one element more",
         [&] { delegate.updateDockElements(items(kMaximumElementsPerDock + 1), first, true); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        road.step();
        app.scheduler.advance(1);
        EXPECT_EQ(delegate.docks().size(), kMaximumDocks);
        EXPECT_EQ(delegate.itemsModel(first)->elements().size(), kMaximumElementsPerDock);
        EXPECT_EQ(readText(app.store.primary()), before);
    }
    // Room made is room taken.
    delegate.removeDock(*delegate.docks().back());
    EXPECT_EQ(delegate.roomForDocks(), 1u);
    delegate.duplicateDock(first);
    EXPECT_EQ(delegate.docks().size(), kMaximumDocks);
}

TEST(LayoutBounds, CopiesAreNamedApartFromEveryDock) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(false);
    delegate.docks()[0]->dockState().setCustomName("Tour");
    const Uuid tour = delegate.docks()[0]->dockState().id();
    delegate.duplicateDock(tour);
    delegate.duplicateDock(tour);
    delegate.docks()[1]->dockState().setCustomName("Tour Copy 3");
    delegate.duplicateDock(tour);
    std::vector<std::string> names;
    for (const auto& window : delegate.docks()) names.push_back(window->dockState().customName());
    EXPECT_EQ(names, (std::vector<std::string>{"Tour", "Tour Copy 3", "Tour Copy 2", "Tour Copy"}));
}

// A file of 65 docks, the first with two items too many: 64 docks open, and what was left out counts
// against the room while it waits.
struct TooLarge {
    TooLarge() {
        data = layout(kMaximumDocks + 1, kMaximumElementsPerDock + 2);
        app.persistence.save(data);
        file = readText(app.store.primary());
        app.alerts.answers = {2};  // "OK"
    }
    AppDelegate& open() {
        auto& delegate = app.make();
        delegate.restoreDocks();
        app.scheduler.runPending();
        return delegate;
    }
    AppHarness app;
    V5 data;
    std::string file;
};

TEST(LayoutBounds, WhatATooLargeLayoutLeftOutOpensOnceTheUsersRemovalsMakeItFit) {
    TooLarge f;
    auto& delegate = f.open();
    ASSERT_EQ(f.app.alerts.messages(), std::vector<std::string>{"Dock Layout Too Large"});
    EXPECT_NE(f.app.alerts.shown[0].informativeText.find("The dock \"Dock 64\" was not opened. Of \"Dock "
                                                         "0\", the last 2 items and widgets were left out."),
              std::string::npos)
        << f.app.alerts.shown[0].informativeText;
    const Uuid first = delegate.docks()[0]->dockState().id();
    ASSERT_EQ(delegate.docks().size(), kMaximumDocks);
    EXPECT_EQ(delegate.roomForDocks(), 0u);
    EXPECT_EQ(delegate.roomForElements(first), 0u);

    // One dock fewer is not enough while the first dock's items are still too many; the file keeps
    // what was left out.
    const Uuid removed = delegate.docks()[5]->dockState().id();
    delegate.removeDock(*delegate.docks()[5]);
    f.app.scheduler.advance(1);
    EXPECT_FALSE(delegate.persistenceDisabledDueToRecovery());
    const V5 meanwhile = stored(f.app);
    ASSERT_EQ(meanwhile.docks.size(), kMaximumDocks);
    EXPECT_EQ(meanwhile.docks[0].elements.size(), kMaximumElementsPerDock + 2);
    EXPECT_EQ(meanwhile.docks.back().metadata.name, "Dock 64");
    EXPECT_EQ(delegate.roomForDocks(), 0u);
    EXPECT_TRUE(f.app.alerts.withdrawn.empty());

    auto fewer = delegate.itemsModel(first)->elements();
    fewer.erase(fewer.begin(), fewer.begin() + 2);
    delegate.updateDockElements(fewer, first, true);
    f.app.scheduler.advance(1);

    // Now it fits: the dock left out is open at the end, the items after the first dock's own, and
    // the alert about them is gone.
    EXPECT_EQ(f.app.alerts.withdrawn, std::vector<std::string>{"Dock Layout Too Large"});
    ASSERT_EQ(delegate.docks().size(), kMaximumDocks);
    EXPECT_EQ(delegate.docks().back()->dockState().customName(), "Dock 64");
    const auto& elements = delegate.itemsModel(first)->elements();
    ASSERT_EQ(elements.size(), kMaximumElementsPerDock);
    EXPECT_EQ(elements.back().item()->name, "Item 0-" + std::to_string(kMaximumElementsPerDock + 1));
    const V5 saved = stored(f.app);
    EXPECT_FALSE(layoutBoundProblem(saved));
    ASSERT_EQ(saved.docks.size(), kMaximumDocks);
    for (const auto& dock : saved.docks) EXPECT_NE(dock.id, removed);

    // The next start opens all of it, and says nothing.
    f.app.alerts.shown.clear();
    auto& next = f.app.make();
    next.restoreDocks();
    f.app.scheduler.runPending();
    EXPECT_TRUE(f.app.alerts.shown.empty());
    EXPECT_EQ(next.docks().size(), kMaximumDocks);
    EXPECT_FALSE(next.persistenceDisabledDueToRecovery());
}

std::vector<std::string> preRestoreCopies(AppHarness& app) {
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(app.store.support()))
        if (entry.path().filename().string().starts_with("dockState.pre-restore-"))
            copies.push_back(readText(entry.path()));
    return copies;
}

std::vector<Uuid> idsOf(const std::vector<V5::DockElementData>& elements) {
    std::vector<Uuid> ids;
    for (const auto& element : elements) ids.push_back(element.item()->id);
    return ids;
}

// A stored dock of 300 items beside two small ones: what the user does in the opened docks is saved
// to the file, the 44 items left out stay in it where they were, and all of it holds across a start.
TEST(LayoutBounds, AHeldBackSessionKeepsItsEditsAndTheWholeFileAcrossARestart) {
    AppHarness app;
    const V5 data = layout(3, kMaximumElementsPerDock + 44);
    app.persistence.save(data);
    app.alerts.answers = {2};  // "OK"
    auto& delegate = app.make();
    delegate.restoreDocks();
    app.scheduler.runPending();
    const Uuid large = data.docks[0].id, small = data.docks[1].id;
    auto elements = delegate.itemsModel(small)->elements();
    elements.emplace_back(DockItem("Added", "/apps/added", DockItemType::application));
    delegate.updateDockElements(elements, small, true);
    delegate.removeDock(*delegate.docks()[2]);
    app.scheduler.advance(1);

    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const V5 saved = stored(app);
        ASSERT_EQ(saved.docks.size(), 2u) << "the deleted dock stays deleted";
        EXPECT_EQ(idsOf(saved.docks[0].elements), idsOf(data.docks[0].elements));
        ASSERT_EQ(saved.docks[1].elements.size(), 3u);
        EXPECT_EQ(saved.docks[1].elements.back().item()->name, "Added");
        EXPECT_FALSE(fs::exists(app.store.recovery()));
        EXPECT_TRUE(preRestoreCopies(app).empty()) << "nothing of the file was dropped";
    };
    check("saved");

    app.alerts.shown.clear();
    auto& next = app.make();
    next.restoreDocks();
    app.scheduler.runPending();
    ASSERT_EQ(next.docks().size(), 2u);
    EXPECT_EQ(next.itemsModel(small)->elements().back().item()->name, "Added");
    EXPECT_EQ(next.itemsModel(large)->elements().size(), kMaximumElementsPerDock);
    EXPECT_EQ(next.heldBackLayout().elementCount(large), 44u);
    EXPECT_EQ(app.alerts.messages(), std::vector<std::string>{"Dock Layout Too Large"});
    next.flushPendingSave();
    check("after the next start");
}

// Two stored docks share an id: each keeps the items left out of it, in its own place.
TEST(LayoutBounds, WhatWasLeftOutStaysWithTheDockItWasReadWithWhenTwoShareAnId) {
    AppHarness app;
    V5 data = layout(2, kMaximumElementsPerDock + 44);
    for (std::size_t i = 2; i < kMaximumElementsPerDock + 14; ++i)
        data.docks[1].elements.push_back(
            {storedItem("Item 1-" + std::to_string(i), V5::DockItem::ItemType::application)});
    data.docks[1].id = data.docks[0].id;
    app.persistence.save(data);
    app.alerts.answers = {2};  // "OK"
    auto& delegate = app.make();
    delegate.restoreDocks();
    app.scheduler.runPending();
    delegate.saveDocks();

    const V5 saved = stored(app);
    ASSERT_EQ(saved.docks.size(), 2u);
    EXPECT_EQ(idsOf(saved.docks[0].elements), idsOf(data.docks[0].elements));
    EXPECT_EQ(idsOf(saved.docks[1].elements), idsOf(data.docks[1].elements));
    EXPECT_NE(saved.docks[1].id, saved.docks[0].id);
    EXPECT_EQ(delegate.heldBackLayout().elementCount(saved.docks[1].id), 14u);
}

// Every road that adds docks to a held-back layout keeps what was left out: bundles imported as new
// and in place of another dock, share packages; the whole of it is in the file across a start.
TEST(LayoutBounds, ImportsAndSharedDocksKeepWhatWasLeftOut) {
    AppHarness app;
    const V5 data = layout(2, kMaximumElementsPerDock + 44);
    app.persistence.save(data);
    app.alerts.answers = {2, 2};  // "OK"
    auto& delegate = app.make();
    delegate.restoreDocks();
    app.scheduler.runPending();
    HarnessBackups backups(app);
    V5 one = layout(1, 3);
    one.docks[0].metadata.name = "Brought";

    const auto check = [&](const char* after, std::size_t docks) {
        SCOPED_TRACE(after);
        app.store.clock.advance(1);  // each import keeps a copy of the file named by its second
        const V5 saved = stored(app);
        ASSERT_EQ(saved.docks.size(), docks);
        EXPECT_EQ(idsOf(saved.docks[0].elements), idsOf(data.docks[0].elements));
        EXPECT_EQ(app.delegate->heldBackLayout().elementCount(data.docks[0].id), 44u);
    };
    backups.importBundle(backups.bundleOf(one, "new"), one);
    check("a bundle's dock as a new one", 3);
    backups.importBundle(backups.bundleOf(one, "replacing"), one, data.docks[1].id);
    check("a bundle's dock in place of the small one", 3);
    backups.service().importMoorpostPackage(backups.packageOf(one, "shared"));
    check("a shared dock", 4);
    backups.service().importMoorpostPackage(backups.packageOf(one, "shared-again"));
    check("the same shared dock again", 5);

    app.alerts.shown.clear();
    auto& next = app.make();
    next.restoreDocks();
    app.scheduler.runPending();
    next.flushPendingSave();
    check("the next start", 5);
    EXPECT_EQ(app.alerts.messages(), std::vector<std::string>{"Dock Layout Too Large"});
}

// The dock that holds what was left out is deleted: those items go with it, the file as it was is
// kept beside, and as the whole layout fits now the alert goes.
TEST(LayoutBounds, DeletingTheDockWithItemsLeftOutKeepsTheFileAsItWasBeside) {
    AppHarness app;
    const V5 data = layout(2, kMaximumElementsPerDock + 44);
    app.persistence.save(data);
    const std::string file = readText(app.store.primary());
    app.alerts.answers = {2};  // "OK"
    auto& delegate = app.make();
    delegate.restoreDocks();
    app.scheduler.runPending();
    delegate.removeDock(*delegate.docks()[0]);
    app.scheduler.advance(1);
    const V5 saved = stored(app);
    ASSERT_EQ(saved.docks.size(), 1u);
    EXPECT_EQ(saved.docks[0].id, data.docks[1].id);
    EXPECT_EQ(preRestoreCopies(app), std::vector<std::string>{file});
    EXPECT_TRUE(delegate.heldBackLayout().empty());
    EXPECT_EQ(app.alerts.withdrawn, std::vector<std::string>{"Dock Layout Too Large"});
    // Later saves keep no more copies.
    delegate.docks()[0]->dockState().setCustomName("Renamed");
    delegate.scheduleSaveDocks(true);
    app.scheduler.advance(1);
    EXPECT_EQ(stored(app).docks[0].metadata.name, "Renamed");
    EXPECT_EQ(preRestoreCopies(app).size(), 1u);
}

// Keep These Docks stays in the Manager's menu while something is left out, and leaves it then.
TEST(LayoutBounds, KeepTheseDocksIsInTheManagersMenuUntilTheLayoutFits) {
    TooLarge f;
    auto& delegate = f.open();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QWidget);
    delegate.addApplicationMenu(window, true);
    auto* menu = window.findChild<QMenu*>("applicationMenu");
    auto* keep = window.findChild<QAction*>("applicationMenu.keepTheseDocks");
    ASSERT_TRUE(menu && keep);
    emit menu->aboutToShow();
    EXPECT_TRUE(keep->isVisible());

    f.app.alerts.answers = {0};  // "Keep These Docks"
    keep->trigger();
    ASSERT_EQ(f.app.alerts.messages(),
              (std::vector<std::string>{"Dock Layout Too Large", "Dock Layout Too Large"}));
    EXPECT_EQ(f.app.alerts.shown[1].buttons[0], "Keep These Docks");
    EXPECT_TRUE(delegate.heldBackLayout().empty());
    EXPECT_EQ(stored(f.app).docks.size(), kMaximumDocks);
    emit menu->aboutToShow();
    EXPECT_FALSE(keep->isVisible());
}

TEST(LayoutBounds, KeepTheseDocksSavesTheOpenedLayoutAndKeepsTheFileBeside) {
    TooLarge f;
    f.app.alerts.answers = {0};  // "Keep These Docks"
    auto& delegate = f.open();
    EXPECT_FALSE(delegate.persistenceDisabledDueToRecovery());
    const V5 saved = stored(f.app);
    EXPECT_EQ(saved.docks.size(), kMaximumDocks);
    EXPECT_EQ(saved.docks[0].elements.size(), kMaximumElementsPerDock);
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(f.app.store.support()))
        if (entry.path().filename().string().starts_with("dockState.pre-restore-"))
            copies.push_back(readText(entry.path()));
    EXPECT_EQ(copies, std::vector<std::string>{f.file});
    // What was left out no longer counts.
    delegate.removeDock(*delegate.docks().back());
    EXPECT_EQ(delegate.roomForDocks(), 1u);
}

// A restored backup or an import past the bounds opens as a stored layout does, and is saved whole.
TEST(LayoutBounds, ALayoutPastTheBoundsPutInPlaceOpensAsAStoredOneDoes) {
    AppHarness app;
    auto& delegate = app.make();
    delegate.makeNewDock(true);
    const V5 data = layout(2, kMaximumElementsPerDock + 2);
    delegate.applyImportedConfiguration(data);
    ASSERT_EQ(delegate.docks().size(), 2u);
    EXPECT_EQ(delegate.itemsModel(data.docks[0].id)->elements().size(), kMaximumElementsPerDock);
    EXPECT_EQ(delegate.heldBackLayout().elementCount(data.docks[0].id), 2u);
    EXPECT_EQ(idsOf(stored(app).docks[0].elements), idsOf(data.docks[0].elements));
}

TEST(LayoutBounds, AnImportEndsTheWaitForWhatATooLargeLayoutLeftOut) {
    TooLarge f;
    auto& delegate = f.open();
    delegate.applyImportedConfiguration(layout(2, 1));
    f.app.scheduler.advance(1);
    EXPECT_FALSE(delegate.persistenceDisabledDueToRecovery());
    EXPECT_EQ(delegate.docks().size(), 2u);
    EXPECT_EQ(delegate.roomForDocks(), kMaximumDocks - 2);
    EXPECT_EQ(stored(f.app).docks.size(), 2u) << "nothing left out of the old file comes back";
}

}  // namespace
}  // namespace wharfside::testing
