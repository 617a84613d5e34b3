/*
 * Checks the rules that clean shared data, called directly on Service without a fixture or an
 * archive. Tables of input and expected output cover home paths, address parts, secret JSON keys
 * and widget configurations; the last test runs a whole dock through shareSafeDock, where these
 * rules act together. Several rules are also applied to their own output, which must not change,
 * so data that was cleaned before can be cleaned again. The path cases depend on the home folder
 * of the account running the tests.
 */
#include <gtest/gtest.h>

#include "BackupTestSupport.h"
#include "platform/JsonText.h"
#include "platform/Paths.h"

namespace wharfside::testing {
namespace {

// Writes each slash as "\/", the escaped form JSON text may use. After an insert the slash sits at
// at + 1, so the search goes on from at + 2; starting any earlier would find the same slash again
// and never end.
std::string escaped(std::string text) {
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 2))
        text.insert(at, "\\");
    return text;
}

TEST(SharePathRule, HidesTheUserFolderNameInEveryHomePath) {
    // The real home folder is tested besides the fixed /Users and /home examples. Only its last
    // component is replaced, so the expected text keeps the parent folder.
    const std::string home = platform::Paths::home().string();
    const std::string maskedHome = platform::Paths::home().parent_path().string() + "/USERNAME";
    // The match is case-sensitive, so "/users/user1/x" stays as it is. A folder name runs on
    // through a dot, as "alice.b" is replaced whole, but ends at a slash, a comma or a question
    // mark: "/home/alice, then" becomes "/home/USERNAME, then".
    const std::pair<std::string, std::string> cases[] = {
        {"/Users/user1/Documents/Plan.pdf", "/Users/USERNAME/Documents/Plan.pdf"},
        {"file:///Users/user1/Music/", "file:///Users/USERNAME/Music/"},
        {escaped("/Users/user1/Desktop"), escaped("/Users/USERNAME/Desktop")},
        {"/users/user1/x", "/users/user1/x"},
        {"/home/alice/Music/a.mp3", "/home/USERNAME/Music/a.mp3"},
        {escaped("/home/alice/Music"), escaped("/home/USERNAME/Music")},
        {home + "/Documents/a.txt", maskedHome + "/Documents/a.txt"},
        {escaped(home + "/Documents"), escaped(maskedHome + "/Documents")},
        {"/srv/shared/a.txt", "/srv/shared/a.txt"},
        // The home folder itself, with nothing after it.
        {"/home/alice", "/home/USERNAME"},
        {"/Users/user1", "/Users/USERNAME"},
        {home, maskedHome},
        {escaped(home), escaped(maskedHome)},
        {"file:///home/alice", "file:///home/USERNAME"},
        {"Open /home/alice, then /home/bob/x", "Open /home/USERNAME, then /home/USERNAME/x"},
        // A folder named like a home root deeper in a path is just a folder.
        {"~/Projects/home/site/x", "~/Projects/home/site/x"},
        {"/srv/www/Users/list/x", "/srv/www/Users/list/x"},
        {"/Volumes/Data/Users/user2/x and /Users/user1/y",
         "/Volumes/Data/Users/user2/x and /Users/USERNAME/y"},
        // After an address's authority the path starts.
        {"smb://nas/home/alice/share", "smb://nas/home/USERNAME/share"},
        {"https://h/home/alice?x=1", "https://h/home/USERNAME?x=1"},
        {"/home/alice.b/x", "/home/USERNAME/x"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Service::shareSafePath(input), expected) << input;
        // A masked path still looks like a home path, with USERNAME as the folder name, and has to
        // map to itself.
        EXPECT_EQ(Service::shareSafePath(Service::shareSafePath(input)), expected) << "twice: " << input;
    }
    // An unset value stays unset and does not turn into an empty path.
    EXPECT_EQ(Service::shareSafePath(std::optional<std::string>()), std::nullopt);
}

TEST(SharePathRule, AddressesLoseTheirQueryAndFragmentPathsKeepThem) {
    // The cut applies to texts with a scheme and "://". In a plain path "#" and "?" are ordinary
    // characters of a file name, so "Notes #1?.txt" must survive.
    const std::pair<const char*, const char*> cases[] = {
        {"https://h/p?token=t#f", "https://h/p"},
        {"https://h/p#section", "https://h/p"},
        {"https://h/p", "https://h/p"},
        {"smb://nas/share?x", "smb://nas/share"},
        {"/home/alice/Notes #1?.txt", "/home/alice/Notes #1?.txt"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Service::withoutQueryAndFragment(input), expected) << input;
}

TEST(SharePathRule, DropsTheUserInfoOfAddressesOnly) {
    // Only the part between "://" and the next slash is searched, up to its last "@". So
    // "a:b@c@host:21" leaves "host:21", while the "@" in "?y=@z" stays. A mailto address has no
    // such part and is left alone.
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:pw@example.com/page", "https://example.com/page"},
        {"smb://bob@nas.local/share", "smb://nas.local/share"},
        {"ftp://a:b@c@host:21/x?y=@z", "ftp://host:21/x?y=@z"},
        {"https://example.com/a@b", "https://example.com/a@b"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"/data/name@host/file", "/data/name@host/file"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(Service::withoutUserInfo(input), expected) << input;
}

TEST(ShareSecretRedaction, RemovesSecretKeysAtEveryDepthAndMasksTexts) {
    // Keys match by a part of their name and without regard to case: "APIKey" goes, and so does
    // "tokenCount", though it holds a mere number. "api-key", "pass" and "key" do not match. A
    // secret key takes its whole value along, as with the object under "accessToken". A null
    // member is dropped from an object, but a null in a list stays so that the other entries keep
    // their positions.
    const auto input = Json::parse(R"({
        "apiKey": "a", "APIKey": 1, "api_key_v2": "b", "accessToken": {"x": 1}, "tokenCount": 3,
        "clientSecret": "s", "userPassword": "p", "api-key": "kept", "pass": "p", "key": "k", "gone": null,
        "nested": {"refreshToken": "t", "label": "/Users/user1/a"},
        "list": [{"clientSecret": "s", "n": 1}, {"n": 2}, null, "/home/bob/x"]
    })");
    const auto expected = Json::parse(R"({
        "api-key": "kept", "pass": "p", "key": "k",
        "nested": {"label": "/Users/USERNAME/a"},
        "list": [{"n": 1}, {"n": 2}, null, "/home/USERNAME/x"]
    })");
    EXPECT_EQ(Service::redactingSecrets(input, std::nullopt), expected);
    EXPECT_EQ(Service::redactingSecrets(expected, std::nullopt), expected);
    // The second argument is the key the value is stored under. A value under a secret key comes
    // back as null, whatever it holds.
    EXPECT_TRUE(Service::redactingSecrets("x", std::string("myToken")).is_null());
}

TEST(ShareWidgetRules, ResetPrivateDataOfTheFourWidgetsAndEmptyWhatDoesNotRead) {
    const struct {
        const char* widget;
        const char* configuration;
        const char* expected;  // empty: no configuration at all
    } cases[] = {
        {"com.wharfside.widget.folderstack",
         R"({"sourceFolderPaths":["/Users/u/a"],"sourceFolderPath":"/Users/u/a","customVisibleName":"Mine",
             "openWithAppPath":"/usr/bin/x","alwaysDisplayName":true,"tintColor":"#FF0000"})",
         R"({"alwaysDisplayName":false,"sourceFolderPaths":[],"tintColor":"#FF0000"})"},
        {"com.wharfside.widget.dockfolder", R"({"name":"Apps","color":"#00FF00","items":[{"path":"/a"}]})",
         R"({"color":"#00FF00","items":[],"name":"Apps"})"},
        {"com.wharfside.widget.ip", R"({"text":"203.0.113.7","id":"X"})",
         R"({"id":"X","text":"255.255.255.255"})"},
        {"com.wharfside.widget.ip", R"({})", R"({"text":"255.255.255.255"})"},
        {"com.wharfside.widget.pixiepaw", R"({"petName":"Rex","statsEnabled":true,"hunger":3})",
         R"({"hunger":3,"statsEnabled":false})"},
        {"com.wharfside.widget.clock",
         R"({"apiKey":"k","nested":{"refreshToken":"t","label":"/Users/user1/a"}})",
         R"({"nested":{"label":"\/Users\/USERNAME\/a"}})"},
        {"com.wharfside.widget.ip", R"([{"text":"1.2.3.4"}])", R"([{"text":"1.2.3.4"}])"},
        {"com.wharfside.widget.clock", "not json", ""},
        {"com.wharfside.widget.clock", R"("a bare string")", ""},
        {"com.wharfside.widget.clock", "", ""},
    };
    for (const auto& c : cases) {
        const Bytes once = Service::shareSafeWidgetConfiguration(bytesFromString(c.configuration), c.widget);
        // The comparison is on text, so it also fixes the form of the output: keys in sorted order
        // and slashes written as "\/".
        EXPECT_EQ(stringFromBytes(once), c.expected) << c.widget << " " << c.configuration;
        EXPECT_EQ(Service::shareSafeWidgetConfiguration(once, c.widget), once)
            << "twice: " << c.configuration;
    }
}

TEST(ShareSafeDock, DropsTheKeyBindingLayoutAndHoverHidingAndCleansEveryElement) {
    auto dock = makeDock("Work", 0);
    dock.behavior.hotkey = DockDataV5::DockBehavior::HotkeySettings{true, 2.0};
    dock.behavior.layout = "notch";
    dock.behavior.hideOnWindowHover = true;
    // Autohide is set to distinct values because, unlike the three settings above it, it has to
    // come through unchanged.
    dock.behavior.autohide = {true, 0.5, 0.2};
    auto item = makeItem("Report", "/Users/user1/Documents/Report.pdf");
    item.customDisplayName = "/home/alice/Report";
    item.customVisibleName = "Mine";
    item.networkURL = "smb://alice:pw@nas/Users/alice/share";
    item.customIconId = "not-a-uuid";
    item.iconTintColor = "#FF0000FF";
    auto site = makeItem("Site", "https://user:pw@example.com/Users/user1/page?token=abc123#top",
                         DockDataV5::DockItem::ItemType::url);
    dock.elements = {
        {item},
        {site},
        {makeWidget("com.wharfside.widget.ip", R"({"text":"10.0.0.1"})")},
        {DockDataV5::UndecodedElement{Json::parse(R"({"type":"future","data":{"token":"t"}})")}},
        {makeWidget("com.example.widget.future", R"({"credential":"c","folder":"/home/alice/Private"})")}};

    // The predicate tells which widget types can be read. Where it says no, the settings are
    // emptied without looking at them, since there is no way to know which of them are private.
    const auto safe = Service::shareSafeDock(dock, readsBuiltInWidgetType);

    EXPECT_EQ(safe.behavior.hotkey, std::nullopt);
    EXPECT_EQ(safe.behavior.layout, std::nullopt);
    EXPECT_FALSE(safe.behavior.hideOnWindowHover);
    EXPECT_EQ(safe.behavior.autohide, dock.behavior.autohide);
    EXPECT_EQ(safe.metadata, dock.metadata);
    ASSERT_EQ(safe.elements.size(), 4u);  // the unread element is not shared
    const auto& safeItem = *safe.elements[0].item();
    EXPECT_EQ(safeItem.path, "/Users/USERNAME/Documents/Report.pdf");
    EXPECT_EQ(safeItem.customDisplayName, "/home/USERNAME/Report");
    // Two rules meet in one address: "alice:pw@" is dropped, and the home folder after the host is
    // masked.
    EXPECT_EQ(safeItem.networkURL, "smb://nas/Users/USERNAME/share");
    // The icon identifier is carried over unchecked, even when it is not a UUID; sorting out such
    // identifiers is left to the package export.
    EXPECT_EQ(safeItem.customIconId, "not-a-uuid");
    EXPECT_EQ(safeItem.iconTintColor, "#FF0000FF");
    // An item's path can be an address, so it loses the user info, the query and the fragment, and
    // its home folder is masked as well.
    EXPECT_EQ(safe.elements[1].item()->path, "https://example.com/Users/USERNAME/page");
    EXPECT_EQ(stringFromBytes(safe.elements[2].widget()->configurationData), R"({"text":"255.255.255.255"})");
    // A widget of a type this version cannot read stays in its place, without any of its settings.
    const auto& future = *safe.elements[3].widget();
    // The undecoded element at index 3 is gone, so the widget from index 4 has moved up by one.
    EXPECT_EQ(future.id, dock.elements[4].widget()->id);
    EXPECT_EQ(future.widgetIdentifier, "com.example.widget.future");
    EXPECT_TRUE(future.configurationData.empty());
    EXPECT_EQ(Service::shareSafeDock(safe, readsBuiltInWidgetType), safe);
}

}  // namespace
}  // namespace wharfside::testing
