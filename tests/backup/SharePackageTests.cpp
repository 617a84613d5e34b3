/*
 * Exercises the share export from dock data to the finished archive, then opens that archive again
 * and checks its entries, its JSON records and the returned counts. Docks reach the service either
 * as an argument or through application.live, which therefore has to be filled before the export
 * call. In the archive, moorpost.json holds item and widget records that point to icon files by
 * asset identifier, while dockState.public.json holds the cleaned docks themselves. Results are
 * read back as typed records, and as raw JSON where the presence of a key matters. The refusal
 * test instead expects the output folder to stay empty.
 */
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "platform/JsonCoding.h"

namespace wharfside::testing {
namespace {

using SharePackage = BackupFixture;

// Picks the icon files out of an archive listing. The size is tested first because size() - 4 is
// unsigned and would wrap for a shorter name; a bare ".png" with nothing before it does not count.
std::vector<std::string> pngEntries(const std::vector<std::string>& entries) {
    std::vector<std::string> pngs;
    for (const auto& entry : entries)
        if (entry.size() > 4 && entry.substr(entry.size() - 4) == ".png") pngs.push_back(entry);
    return pngs;
}

TEST_F(SharePackage, RefusesASelectionThatNamesAMissingDockAndWritesNothing) {
    const auto known = makeDock("Work", 1);
    DockDataV5 data;
    data.docks = {known, makeDock("Play", 1)};
    // Two selections that must fail alike: one known dock together with an identifier no dock has,
    // and a set that is present but empty. A partly valid selection is thus refused whole instead
    // of exporting the docks that do match.
    const std::optional<std::set<Uuid>> selections[] = {std::set<Uuid>{known.id, Uuid::generate()},
                                                        std::set<Uuid>{}};
    for (const auto& selection : selections) {
        EXPECT_EQ(bundleErrorOf([&] { service->writeMoorpostPackage(out() / "Share", data, selection, {}); }),
                  Code::selectedDockNotFound);
    }
    // Without a selection all docks are meant, so data with no docks at all fails with a different
    // code than a selection that finds nothing.
    EXPECT_EQ(bundleErrorOf(
                  [&] { service->writeMoorpostPackage(out() / "Share", DockDataV5{}, std::nullopt, {}); }),
              Code::missingDockState);
    EXPECT_TRUE(fs::is_empty(out()));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(SharePackage, WritesShareSafeRecordsIconsAndPublicDockData) {
    const fs::path realFile = root / "files" / "Notes.txt";
    // The file must really exist: items that point to it can get a system icon, while the made-up
    // paths below cannot.
    write(realFile, "notes");
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    const Uuid libraryIcon = icons->saveIcon(picture, {IconSource::SourceType::file, "/tmp/green.png"});

    auto plain = makeItem("Notes", realFile.string());
    auto report = makeItem("Report", "/Users/user1/Documents/Report.pdf");
    // A visible name of spaces counts as not set, so the customDisplayName "Work" is expected as
    // both display name and tooltip further down.
    report.customVisibleName = "   ";
    report.customDisplayName = "Work";
    auto site = makeItem("Site", "https://user:pw@example.com/page", DockDataV5::DockItem::ItemType::url);
    // The path leads nowhere, so any icon this item gets can have come only from the library.
    auto custom = makeItem("Custom", "/nowhere/custom");
    custom.customIconId = libraryIcon.toString();
    // A well-formed identifier that the library does not hold leaves the item without an icon,
    // although its file exists. The malformed identifier of the next item is handled differently:
    // there the file's own picture is taken.
    auto unknownIcon = makeItem("Unknown icon", realFile.string());
    unknownIcon.customIconId = Uuid::generate().toString();
    auto oddIcon = makeItem("Odd icon", realFile.string());
    oddIcon.customIconId = "not-a-uuid";
    const auto shelf = makeWidget("com.wharfside.widget.shelf", R"({"id":"S","token":"t"})");
    const auto broken = makeWidget("com.wharfside.widget.clock", "not json");
    auto work = makeDock("Work", 0);
    work.elements = {{plain}, {report}, {site}, {custom}, {unknownIcon}, {oddIcon}, {shelf}, {broken}};
    work.behavior.hotkey = DockDataV5::DockBehavior::HotkeySettings{true, std::nullopt};
    auto empty = makeDock("Empty", 0);
    // An empty assignment list is not the same as no list. The package has to keep the difference:
    // Work reads back as nullopt, Empty as an empty vector.
    empty.screenAssignments = std::vector<DockDataV5::ScreenAssignmentData>{};
    application.live.docks = {work, empty, makeDock("Not chosen", 2)};
    application.live.globalSettings = {45, 1};
    // Supplies the number behind the shelf's presentationJSON, {"itemCount":3}. No counter is
    // registered for the clock widget, which ends up without a presentation.
    service->setWidgetItemCount("com.wharfside.widget.shelf",
                                [](const DockDataV5::WidgetData&) { return std::int64_t{3}; });

    // The set sorts by identifier, not by position, so the package order has to come from the live
    // docks: Work first, then Empty. The third dock is left out because it is not selected.
    const auto result =
        service->exportMoorpostPackage(out() / "Layout.zip", std::set<Uuid>{empty.id, work.id});

    // Docks, elements and icons: 2 docks were chosen, Work has 8 elements and Empty none, and 3 of
    // the items get a picture (plain, custom and oddIcon).
    EXPECT_EQ(result, (Service::OperationResult{2, 8, 3}));
    // The share extension is appended, not swapped for the one given, so "Layout.zip" keeps its
    // ".zip" in the middle.
    const fs::path archive = out() / "Layout.zip.wharfsideshare";
    const auto entries = archiveEntries(archive);
    for (const char* name :
         {"assets/", "assets/icons/", "dockState.public.json", "manifest.json", "moorpost.json"})
        EXPECT_NE(std::find(entries.begin(), entries.end(), name), entries.end()) << name;
    EXPECT_EQ(pngEntries(entries).size(), 3u);
    EXPECT_TRUE(leftovers().empty());

    const auto manifest = decodeJsonText<Service::Manifest>(entryText(archive, "manifest.json"));
    EXPECT_EQ(manifest.profile, "moorpost");
    EXPECT_EQ(manifest.iconCount, 3);
    const std::string moorpostText = entryText(archive, "moorpost.json");
    const std::string publicText = entryText(archive, "dockState.public.json");
    for (const auto* text : {&moorpostText, &publicText}) {
        EXPECT_EQ(text->find("user1"), std::string::npos);
        EXPECT_EQ(text->find("pw@"), std::string::npos);
        EXPECT_EQ(text->find("\"token\""), std::string::npos);
    }
    const auto publicData = decodeDockDataV5(publicText);
    // The expected docks come from shareSafeDock itself, so this proves that the public file holds
    // exactly those cleaned docks in that order. What the cleaning does is tested in
    // ShareSafeRulesTests.cpp.
    EXPECT_EQ(publicData.docks, asStored(DockDataV5{5,
                                                    {Service::shareSafeDock(work, readsBuiltInWidgetType),
                                                     Service::shareSafeDock(empty, readsBuiltInWidgetType)},
                                                    {}})
                                    .docks);

    const auto package = decodeJsonText<Service::MoorpostPackage>(moorpostText);
    ASSERT_EQ(package.docks.size(), 2u);
    EXPECT_EQ(package.docks[0].name, "Work");
    EXPECT_EQ(package.docks[0].behavior.hotkey, std::nullopt);
    EXPECT_EQ(package.docks[0].screenAssignments, std::nullopt);
    EXPECT_EQ(package.docks[1].screenAssignments, std::vector<DockDataV5::ScreenAssignmentData>{});
    EXPECT_TRUE(package.docks[1].elements.empty());
    const auto& elements = package.docks[0].elements;
    ASSERT_EQ(elements.size(), 8u);
    // Returns a copy of the item record. Valid for indexes 0 to 5 only: 6 and 7 are widgets, whose
    // item is empty and must not be dereferenced.
    auto itemAt = [&](std::size_t i) { return *elements[i].item; };

    EXPECT_EQ(itemAt(0).kind, "file");
    EXPECT_EQ(itemAt(0).pathLabel, "Notes.txt");
    // The asset identifier is built from the element's own identifier, which is what links an item
    // record to its entry in package.assets.
    EXPECT_EQ(itemAt(0).iconAssetID, "icon-" + plain.id.toString());
    EXPECT_EQ(itemAt(1).sanitizedPath, "/Users/USERNAME/Documents/Report.pdf");
    EXPECT_EQ(itemAt(1).pathLabel, "Report.pdf");
    EXPECT_EQ(itemAt(1).displayName, "Work");
    EXPECT_EQ(itemAt(1).tooltipName, "Work");
    EXPECT_EQ(itemAt(1).iconAssetID, std::nullopt);
    EXPECT_EQ(itemAt(2).kind, "url");
    // The user name and password are gone from the address, and the label is the host, where a
    // file item shows its last path component.
    EXPECT_EQ(itemAt(2).sanitizedPath, "https://example.com/page");
    EXPECT_EQ(itemAt(2).pathLabel, "example.com");
    EXPECT_EQ(itemAt(2).displayName, "Site");
    EXPECT_EQ(itemAt(2).iconAssetID, std::nullopt);
    EXPECT_TRUE(itemAt(3).iconAssetID.has_value());
    EXPECT_EQ(itemAt(4).iconAssetID,
              std::nullopt);  // a library icon that is gone: not the file's icon instead
    EXPECT_TRUE(itemAt(5).iconAssetID.has_value());
    EXPECT_EQ(elements[6].type, "widget");
    EXPECT_FALSE(elements[6].item.has_value());
    EXPECT_EQ(elements[6].widget->presentationJSON, R"({"itemCount":3})");
    EXPECT_EQ(elements[6].widget->configurationJSON, R"({"id":"S"})");
    // The clock's settings are not JSON and cannot be cleaned, so they are dropped whole while the
    // widget stays in its place.
    EXPECT_TRUE(elements[7].widget->configurationData.empty());
    EXPECT_EQ(elements[7].widget->configurationJSON, std::nullopt);
    EXPECT_EQ(elements[7].widget->presentationJSON, std::nullopt);

    // Assets follow the order of the elements. A malformed custom identifier still counts as a
    // custom icon and is recorded as it was given, even though the picture comes from the file.
    const std::vector<std::pair<std::string, std::string>> roles = {
        {"system-icon", ""}, {"custom-icon", libraryIcon.toString()}, {"custom-icon", "not-a-uuid"}};
    ASSERT_EQ(package.assets.size(), roles.size());
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const auto& asset = package.assets[i];
        EXPECT_EQ(asset.role, roles[i].first);
        EXPECT_EQ(asset.sourceCustomIconID.value_or(""), roles[i].second);
        EXPECT_EQ(asset.filename, "assets/icons/" + asset.id + ".png");
        EXPECT_EQ(asset.id, "icon-" + *asset.sourceElementID);
        EXPECT_NE(std::find(entries.begin(), entries.end(), asset.filename), entries.end());
    }
    // The odd identifier gets the file's own picture; no other file was asked for.
    EXPECT_EQ(fileIconRequests, (std::vector<std::string>{realFile.string(), realFile.string()}));
}

TEST_F(SharePackage, AWidgetOfATypeThisVersionCannotReadIsSharedWithoutItsSettingsAndSaysSo) {
    auto dock = makeDock("Later", 0);
    const auto future = makeWidget("com.example.widget.future", R"({"credential":"c","folder":"/srv/x"})");
    const auto again = makeWidget("com.example.widget.future", R"({"credential":"d"})");
    const auto ip = makeWidget("com.wharfside.widget.ip", R"({"text":"10.0.0.1"})");
    dock.elements = {{future}, {ip}, {again}};
    DockDataV5 data;
    data.docks = {dock};
    const auto result = service->writeMoorpostPackage(out() / "Share", data, std::nullopt, {});
    // The unreadable type is listed once although two widgets have it. All 3 elements still count,
    // so leaving out settings does not remove a widget.
    EXPECT_EQ(result, (Service::OperationResult{1, 3, 0, {"com.example.widget.future"}}));
    const fs::path archive = out() / "Share.wharfsideshare";
    for (const char* entry : {"moorpost.json", "dockState.public.json"})
        EXPECT_EQ(entryText(archive, entry).find("credential"), std::string::npos) << entry;

    const auto package = decodeJsonText<Service::MoorpostPackage>(entryText(archive, "moorpost.json"));
    const auto& elements = package.docks.at(0).elements;
    ASSERT_EQ(elements.size(), 3u);
    // Positions 0 and 2 hold the widgets of the unknown type; the ip widget between them is
    // readable and is checked separately below.
    for (const std::size_t at : {0u, 2u}) {
        const auto& widget = *elements[at].widget;
        EXPECT_EQ(widget.widgetIdentifier, "com.example.widget.future");
        EXPECT_TRUE(widget.configurationData.empty());
        EXPECT_EQ(widget.configurationJSON, std::nullopt);
        EXPECT_TRUE(widget.configurationOmitted);
    }
    EXPECT_FALSE(elements[1].widget->configurationOmitted);
    EXPECT_EQ(elements[1].widget->configurationJSON, R"({"text":"255.255.255.255"})");
    // The mark is written only where it holds.
    const auto written = Json::parse(entryText(archive, "moorpost.json"));
    // Checked on the raw JSON because the decoded flag is false for the ip widget even though its
    // key is absent, so the typed record cannot show what was written.
    EXPECT_EQ(written["docks"][0]["elements"][0]["widget"]["configurationOmitted"], true);
    EXPECT_FALSE(written["docks"][0]["elements"][1]["widget"].contains("configurationOmitted"));
    const auto publicData = decodeDockDataV5(entryText(archive, "dockState.public.json"));
    ASSERT_EQ(publicData.docks.at(0).elements.size(), 3u);
    // The widget keeps its identifier in the public docks too; only its settings are emptied.
    EXPECT_EQ(publicData.docks[0].elements[0].widget()->id, future.id);
    EXPECT_TRUE(publicData.docks[0].elements[0].widget()->configurationData.empty());
}

TEST_F(SharePackage, KeepsTheIconFolderWhenThereAreNoIconsAndWritesOnlyPresentKeys) {
    auto dock = makeDock("Links", 0);
    // Nothing exists at this path and no custom icon is set, so the package has one item and no
    // pictures.
    dock.elements = {{makeItem("Nowhere", "/nowhere/at/all")}};
    DockDataV5 data;
    data.docks = {dock};
    const auto result = service->writeMoorpostPackage(out() / "Share", data, std::nullopt, {});
    EXPECT_EQ(result, (Service::OperationResult{1, 1, 0}));
    const fs::path archive = out() / "Share.wharfsideshare";
    const auto entries = archiveEntries(archive);
    EXPECT_NE(std::find(entries.begin(), entries.end(), "assets/icons/"), entries.end());
    EXPECT_TRUE(pngEntries(entries).empty());
    const auto package = Json::parse(entryText(archive, "moorpost.json"));
    // The list of assets is written as an empty array, unlike the unset item fields below, whose
    // keys are left out altogether.
    EXPECT_EQ(package["assets"], Json::array());
    const auto& item = package["docks"][0]["elements"][0]["item"];
    for (const char* absent :
         {"bundleID", "customDisplayName", "customVisibleName", "iconTintColor", "alwaysDisplayName",
          "hideFileExtension", "folderOpenWithAppBundleID", "iconAssetID"})
        EXPECT_FALSE(item.contains(absent)) << absent;
    EXPECT_TRUE(item.contains("folderBrowser"));
    EXPECT_FALSE(package["docks"][0]["elements"][0].contains("widget"));

    // A reader takes a record with a key it does not know, and refuses one without a required key.
    auto extended = package;
    // Each change is made on its own copy, so the unknown key and the missing key are tested apart
    // from each other.
    extended["docks"][0]["elements"][0]["item"]["addedLater"] = 1;
    EXPECT_NO_THROW(decodeJson<Service::MoorpostPackage>(extended));
    auto incomplete = package;
    incomplete["docks"][0]["elements"][0]["item"].erase("pathLabel");
    EXPECT_THROW(decodeJson<Service::MoorpostPackage>(incomplete), DecodeError);
}

}  // namespace
}  // namespace wharfside::testing
