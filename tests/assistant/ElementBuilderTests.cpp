// The element builder: item objects made into checked dock elements, new ones and replacements.
#include <QImage>
#include <fstream>

#include "AssistantHost.h"
#include "platform/FileIcons.h"
#include "platform/JsonText.h"
#include "widgets/stripe/StripeWidget.h"

namespace wharfside::testing {
namespace {

namespace fs = std::filesystem;
using bridge::JSONValue;

// One picture for every path, so that a built item's icon can be recognised.
class GreenIcons final : public platform::FileIcons {
  public:
    explicit GreenIcons(platform::Scheduler& scheduler) : FileIcons(scheduler) {}

  protected:
    // Ignores the path, so the same solid green comes back even for a file that has no picture of
    // its own.
    QImage loadIcon(const std::string&) override {
        QImage image(16, 16, QImage::Format_ARGB32);
        // A QImage made from a size and format starts with uninitialised pixels, so the fill is
        // what makes the later pixel comparison reliable.
        image.fill(Qt::green);
        return image;
    }
};

// Creates missing parent folders first, because opening an ofstream does not create them. The
// stream is a temporary that closes at the end of its statement, so the text is flushed before the
// caller goes on to read the file. A failed open raises nothing here and would only show later as
// a missing path.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A folder, a file and desktop entries of three kinds, with their paths put into item objects
// through the markers {dir}, {file}, {app}, {loud}, {link} and {home}.
class ElementBuilder : public AssistantHost {
  protected:
    // Runs after the members declared at the bottom of the class have been initialised, so tree
    // and fileIcons are ready to use here. The three desktop entries differ on purpose: a plain
    // application, one with an upper-case extension, and one with the right extension but
    // Type=Link, which the builder must not take for an application.
    ElementBuilder() {
        fs::create_directories(tree / "Docs");
        writeFile(tree / "notes.txt", "notes");
        writeFile(tree / "files.desktop", "[Desktop Entry]\nType=Application\nName=Files\nExec=files\n");
        writeFile(tree / "Editor.DESKTOP", "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
        writeFile(tree / "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
        // Puts the green icons in place before a test builds its first element. The services are
        // given the address of a fixture member, not an object of their own.
        world.context.services.icons = &fileIcons;
    }

    std::string expand(std::string text) const {
        const std::pair<const char*, fs::path> markers[] = {
            {"{dir}", tree / "Docs"},          {"{file}", tree / "notes.txt"},
            {"{app}", tree / "files.desktop"}, {"{loud}", tree / "Editor.DESKTOP"},
            {"{link}", tree / "site.desktop"}, {"{home}", tree}};
        // The search starts again from the front after each replacement, so repeated markers are
        // all replaced. It ends only because no path contains its own marker.
        for (const auto& [marker, path] : markers)
            for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker))
                text.replace(at, std::string(marker).size(), path.string());
        return text;
    }
    // Without existing the object describes a new element; with it the object is a patch on that
    // element. The text must parse to a JSON object, since the result is dereferenced unchecked.
    // The parsed value is a temporary that lives until the whole expression ends, which covers the
    // call to makeElement.
    DockElement make(const std::string& item, const DockElement* existing = nullptr) {
        return adapter->makeElement(*JSONValue::parse(expand(item)).objectValue(), existing);
    }
    // The message the builder refuses the object with; empty when it builds.
    std::string refusal(const std::string& item, const DockElement* existing = nullptr) {
        // Only MCPHostError counts as a refusal. An exception of another type escapes and fails
        // the test instead of passing for a message.
        try {
            make(item, existing);
        } catch (const MCPHostError& error) {
            // Checked here so that every refusal in these tests must carry the same code, while
            // the tables and tests compare the message alone.
            EXPECT_EQ(error.code(), "invalid_argument");
            return error.message();
        }
        // Reached only when make() returned. Callers rely on the empty text to tell a successful
        // build from a refusal.
        return {};
    }
    // Reads a widget's settings through its own encoding, so tests can compare what would be
    // stored without knowing the concrete type. The element must be a widget, as widget() is
    // dereferenced.
    Json configurationOf(const DockElement& element) {
        const Bytes data = element.widget()->encodeConfiguration();
        return parseJson(std::string(data.begin(), data.end()));
    }

    // Initialised before the constructor body, which fills it. Keep it above any member whose
    // initialiser comes to need it.
    fs::path tree = folder / "tree";
    GreenIcons fileIcons{world.scheduler.manual};
};

// Blueprint entries reach the builder without any schema check, so it refuses every malformed
// object itself.
TEST_F(ElementBuilder, BlueprintEntriesAreRefusedWithTheBuildersOwnMessages) {
    // Saved so that the table holds both outcomes for an icon id: this one builds, while a freshly
    // generated UUID and the word "star" are refused.
    const Uuid icon =
        icons.saveIcon(QImage(8, 8, QImage::Format_ARGB32), {IconSource::SourceType::file, "x"});
    const std::string knownIcon = icon.toString();
    // Each row pairs an item with the message expected, an empty message meaning that it builds.
    // Some rows fix the order of checks: an unknown widget type with an array as configuration is
    // reported as unavailable, so the type is looked up before the configuration is read. In the
    // large clicker row count and step each fit a signed 64-bit integer, but their sum,
    // 9300000000000000000, exceeds its maximum of 9223372036854775807; the message names step, so
    // the range of the step decides first.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"kind":"folder","path":"{dir}","colour":"red"})", "Unknown item setting"},
        {R"({"path":"{dir}"})", "kind is required"},
        {R"({"kind":"","path":"{dir}"})", "kind is required"},
        {R"({"kind":"Folder","path":"{dir}"})", "Unsupported item kind"},
        {R"({"kind":"script","path":"{dir}"})", "Unsupported item kind"},
        {R"({"kind":"folder","path":"{dir}","configuration":{}})",
         "Widget fields are not valid for an app or folder"},
        {R"({"kind":"file","path":"{file}","widget_type":"x"})",
         "Widget fields are not valid for an app or folder"},
        {R"({"kind":"folder"})", "path is required"},
        {R"({"kind":"folder","path":7})", "path is required"},
        {R"({"kind":"folder","path":"Docs"})", "Use an absolute local path"},
        {R"({"kind":"folder","path":"./Docs"})", "Use an absolute local path"},
        {R"({"kind":"folder","path":"~user/Docs"})", "Use an absolute local path"},
        {R"({"kind":"folder","path":"{home}/Gone"})", "Item path does not exist"},
        // The system would read each only up to the byte: as the folder, or the file before it.
        {R"({"kind":"file","path":"{dir}\u0000.png"})", "path must not hold a NUL byte"},
        {R"({"kind":"folder","path":"{dir}\u0000"})", "path must not hold a NUL byte"},
        {R"({"kind":"application","path":"{file}\u0000.desktop"})", "path must not hold a NUL byte"},
        {R"({"kind":"application","path":"{file}"})", "Path is not an application bundle"},
        {R"({"kind":"application","path":"{link}"})", "Path is not an application bundle"},
        {R"({"kind":"application","path":"{dir}"})", "Path is not an application bundle"},
        {R"({"kind":"file","path":"{dir}"})", "Use application or folder kind for a directory"},
        {R"({"kind":"folder","path":"{file}"})", "Path is not a folder"},
        {R"({"kind":"folder","path":"{dir}","alwaysDisplayName":1})", "Expected a boolean"},
        {R"({"kind":"folder","path":"{dir}","hideFileExtension":"yes"})", "Expected a boolean"},
        {R"({"kind":"folder","path":"{dir}","name":5})", "Invalid text value"},
        {R"({"kind":"folder","path":"{dir}","customVisibleName":")" + std::string(201, 'x') + R"("})",
         "Invalid text value"},
        {R"({"kind":"folder","path":"{dir}","displayNameMode":"loud"})", "Invalid displayNameMode"},
        {R"({"kind":"folder","path":"{dir}","customIconId":")" + Uuid::generate().toString() + R"("})",
         "Custom icon not found in the native library"},
        {R"({"kind":"folder","path":"{dir}","customIconId":"star"})",
         "Custom icon not found in the native library"},
        {R"({"kind":"folder","path":"{dir}","iconTintColor":"red"})", "Expected #RRGGBB or #RRGGBBAA color"},
        {R"({"kind":"folder","path":"{dir}","folderBrowser":[]})", "Expected an object"},
        {R"({"kind":"folder","path":"{dir}","folderBrowser":{"zoom":2}})",
         "Unknown configuration field: zoom"},
        // The browser's own reading brings columns into range and ignores text where it wants a number.
        {R"({"kind":"folder","path":"{dir}","folderBrowser":{"columns":20}})",
         "configuration.columns was rejected by its native configuration"},
        {R"({"kind":"folder","path":"{dir}","folderBrowser":{"showNames":"no"}})",
         "configuration.showNames was rejected by its native configuration"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clock","name":"Clock"})",
         "Widget items accept kind, widget_type and configuration only"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clock","path":"{dir}"})",
         "Widget items accept kind, widget_type and configuration only"},
        {R"({"kind":"widget"})", "widget_type is required"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.nothing"})",
         "Widget unavailable in Wharfside 4"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.probe"})",
         "Widget unavailable in Wharfside 4"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.nothing","configuration":[]})",
         "Widget unavailable in Wharfside 4"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clock","configuration":[]})",
         "Expected an object"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clock","configuration":{"colour":1}})",
         "Unknown configuration field: colour"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.stripe","configuration":{"hasAPIKey":true}})",
         "Unknown configuration field: hasAPIKey"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.shelf","configuration":{"cloudSyncEnabled":false}})",
         "Unknown configuration field: cloudSyncEnabled"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.sample","configuration":{"size":250}})",
         "Invalid widget configuration: configuration.size was rejected by its native configuration"},
        // The clock holds its size to its range: 300 is not what it would get.
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clock","configuration":{"clockSize":300}})",
         "Invalid widget configuration: configuration.clockSize was rejected by its native configuration"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clock","configuration":{"dateFormat":"long"}})",
         // The standard layout shows no date: its format is the layout's.
         "Invalid widget configuration: configuration.dateFormat was rejected by its native configuration"},
        // The timer's own reading makes a duration of none one second: not what was asked for.
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.timer","configuration":{"durationSeconds":0}})",
         "Invalid widget configuration: configuration.durationSeconds was rejected by its native "
         "configuration"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clicker","configuration":{"step":0}})",
         "Invalid widget configuration: configuration.step was rejected by its native configuration"},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clicker","configuration":{"count":9000000000000000000,"step":300000000000000000}})",
         // Refused already by the clicker's own reading, which holds its step to the stepper's range.
         "Invalid widget configuration: configuration.step was rejected by its native configuration"},
        // What builds.
        {R"({"kind":"folder","path":"{dir}","displayNameMode":5,"customIconId":")" + knownIcon + R"("})", ""},
        {R"({"kind":"application","path":"{loud}"})", ""},
        {R"({"kind":"file","path":"{app}","iconTintColor":"#00FF0080","folderBrowser":{"columns":6}})", ""},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.sample","configuration":{"note":null}})",
         ""},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.clicker","configuration":{"count":-5,"step":3}})",
         ""},
        {R"({"kind":"widget","widget_type":"com.wharfside.widget.timer","configuration":{"durationSeconds":90,"label":"tea"}})",
         ""},
    };
    // EXPECT lets the remaining rows run after a mismatch. The item is printed with its markers
    // unexpanded, which makes the row easy to find in the table.
    for (const auto& [item, message] : cases) EXPECT_EQ(refusal(item), message) << item;

    // A field the type requires, sent as null, fails in the type's own reading.
    EXPECT_TRUE(
        refusal(
            R"({"kind":"widget","widget_type":"com.wharfside.widget.sample","configuration":{"label":null}})")
            .starts_with("Invalid widget configuration: "));
}

TEST_F(ElementBuilder, ItemsAreBuiltFromTheStandardisedPathWithTheDesktopsIconAndName) {
    // The path takes a detour through Docs and back, and must come out as the plain path of
    // Editor.DESKTOP with the case of its extension kept.
    const DockElement app = make(R"({"kind":"application","path":"{home}/./Docs/../Editor.DESKTOP"})");
    // A reference is enough because app stays alive for the whole test. The items below are
    // copied, since the element make() returns there ends with its statement.
    const DockItem& editor = *app.item();
    EXPECT_EQ(editor.path, (tree / "Editor.DESKTOP").string());
    EXPECT_EQ(editor.name, "Editor");
    // The entry's Exec value is the lower-case "editor", so it is not the source of this
    // identifier.
    EXPECT_EQ(editor.bundleID, "Editor");
    EXPECT_EQ(editor.type, DockItemType::application);
    // ASSERT stops the test here, as the next line would otherwise dereference a missing icon.
    ASSERT_TRUE(editor.icon);
    // Green can only have come from GreenIcons, which shows that the builder asks the icon service
    // of the context.
    EXPECT_EQ(editor.icon->pixelColor(0, 0), QColor(Qt::green));

    const DockItem file = *make(R"({"kind":"file","path":"{file}","alwaysDisplayName":true})").item();
    // The extension is dropped from the default name: notes.txt becomes "notes".
    EXPECT_EQ(file.name, "notes");
    // A file shares the application type. What sets it apart from the editor above is the absent
    // bundle identifier.
    EXPECT_EQ(file.type, DockItemType::application);
    EXPECT_EQ(file.bundleID, std::nullopt);
    EXPECT_TRUE(file.alwaysDisplayName);
    // A visible name that was not sent stays unset, whereas the folder below sends an empty one
    // and gets an empty text.
    EXPECT_EQ(file.customVisibleName, std::nullopt);

    const DockItem docs = *make(R"({"kind":"folder","path":"{dir}/","name":"Papers","customVisibleName":"",
                                    "displayNameMode":"fullPath","folderOpenWithAppBundleID":null})")
                               .item();
    // The trailing slash of the request is gone from the stored path.
    EXPECT_EQ(docs.path, (tree / "Docs").string());
    EXPECT_EQ(docs.name, "Papers");
    EXPECT_EQ(docs.customVisibleName, "");
    EXPECT_EQ(docs.displayNameMode, FolderDisplayNameMode::fullPath);
    // No folderBrowser was sent, so a new item gets the default settings.
    EXPECT_EQ(docs.folderBrowser, FolderBrowserSettings{});

    // "~/" is the user's home folder.
    const QByteArray home = qgetenv("HOME");
    // HOME is read when the item is built, so changing it here is enough to send "~/Docs" into the
    // test's tree. The refusal table covers the other form, "~user/Docs", which is not expanded.
    qputenv("HOME", QByteArray::fromStdString(tree.string()));
    EXPECT_EQ(make(R"({"kind":"folder","path":"~/Docs"})").item()->path, (tree / "Docs").string());
    // HOME belongs to the whole process, so it must be put back for later tests. The check above
    // is an EXPECT, which carries on after a mismatch; an ASSERT there would skip this line.
    qputenv("HOME", home);
}

TEST_F(ElementBuilder, AnUpdatePatchesTheItemsFormAndKeepsItsIdentity) {
    // Built directly, not through make(), so that it can hold a notification count and a network
    // address that no item object in these tests sends. The update has to carry them over from the
    // existing item.
    DockItem original("Docs", (tree / "Docs").string(), DockItemType::folder);
    original.notificationCount = 3;
    original.networkURL = "smb://share/Docs";
    original.folderBrowser.layout = FolderBrowserSettings::Layout::list;
    original.folderBrowser.showHiddenFiles = true;
    const DockElement existing(original);

    // Only the columns change; the item's other browser choices stay (not the defaults).
    const DockItem updated = *make(R"({"folderBrowser":{"columns":6}})", &existing).item();
    // The patch names neither kind nor path, so both come from the existing item, and the rebuilt
    // one keeps its id.
    EXPECT_EQ(updated.id, original.id);
    EXPECT_EQ(updated.folderBrowser.columns, 6);
    EXPECT_EQ(updated.folderBrowser.layout, FolderBrowserSettings::Layout::list);
    EXPECT_TRUE(updated.folderBrowser.showHiddenFiles);
    EXPECT_EQ(updated.notificationCount, 3);
    EXPECT_EQ(updated.networkURL, "smb://share/Docs");
    // The form carries unset names as empty texts, so the rebuilt item has empty ones.
    EXPECT_EQ(updated.customVisibleName, "");

    // An update may not turn a folder into a file; the message points to removing and adding
    // instead.
    EXPECT_EQ(refusal(R"({"kind":"file"})", &existing), "Remove and add an item to change its kind");
    EXPECT_EQ(refusal(R"({"configuration":{}})", &existing),
              "Widget fields are not valid for an app or folder");
    // A path sent in a patch meets the same NUL check as one in a new item.
    EXPECT_EQ(refusal(R"({"path":"{dir}\u0000"})", &existing), "path must not hold a NUL byte");
    // An empty update rebuilds the item, so it fails once its folder is gone.
    fs::remove_all(tree / "Docs");
    // Keep this last: Docs has been deleted, and the updates above need it to exist.
    EXPECT_EQ(refusal("{}", &existing), "Item path does not exist");
}

TEST_F(ElementBuilder, AWidgetUpdateKeepsItsStoredConfigurationAndLeavesHostFieldsToTheType) {
    const DockElement divider = make(R"({"kind":"widget","widget_type":"com.wharfside.widget.sample",
                                         "configuration":{"label":"Desk","tags":["a","b"]}})");
    // An empty patch must leave both the id and the whole encoded configuration as they were.
    const DockElement same = make(R"({"configuration":{}})", &divider);
    EXPECT_EQ(same.id(), divider.id());
    EXPECT_EQ(configurationOf(same), configurationOf(divider));
    // The patch works field by field and does not merge lists: tags goes from ["a","b"] to ["c"],
    // while label, which was not sent, stays "Desk".
    const DockElement shorter = make(R"({"configuration":{"tags":["c"]}})", &divider);
    EXPECT_EQ(configurationOf(shorter)["tags"], Json::array({"c"}));
    EXPECT_EQ(configurationOf(shorter)["label"], "Desk");
    // The const divider is still the first element here, because make() returns a new one each
    // time.
    EXPECT_EQ(refusal(R"({"widget_type":"com.wharfside.widget.clock"})", &divider),
              "Remove and add a widget to change its family");
    EXPECT_EQ(refusal(R"({"kind":"folder"})", &divider), "Remove and add an item to change its kind");
    EXPECT_EQ(refusal(R"({"name":"Clock"})", &divider),
              "Widget items accept kind, widget_type and configuration only");

    // A Stripe widget stored without its key: the type decides the switch again, the patch never can.
    const testing::StripeKeyStored keyStored;
    // Stored with the switch off although the key is present, so the rebuild has something to
    // change. The widget is constructed directly because an item object that sends hasAPIKey is
    // refused.
    StripeConfiguration stored;
    stored.hasAPIKey = false;
    stored.text = "Revenue";
    const DockElement stripe(AnyDockWidget(StripeWidget{Uuid::generate(), stored}));
    const DockElement rebuilt = make(R"({"configuration":{}})", &stripe);
    // Even an empty patch passes through the type's own reading, which turns the stored false into
    // true and leaves the text alone.
    EXPECT_EQ(configurationOf(rebuilt)["hasAPIKey"], true);
    EXPECT_EQ(configurationOf(rebuilt)["text"], "Revenue");
    // Refused although true is the value the type has just chosen: the field itself is not open to
    // patches, whatever it holds.
    EXPECT_EQ(refusal(R"({"configuration":{"hasAPIKey":true}})", &stripe),
              "Unknown configuration field: hasAPIKey");
}

TEST_F(ElementBuilder, ACountersLiveCountIsSetOnlyWhenItIsAdded) {
    // Adding a counter is the one place where count is accepted, as a starting value.
    const DockElement counter = make(
        R"({"kind":"widget","widget_type":"com.wharfside.widget.clicker","configuration":{"count":41}})");
    EXPECT_EQ(configurationOf(counter)["count"], 41);
    // The count sent equals the current 41 and is still refused, so the presence of the field
    // matters and not a change in its value.
    EXPECT_EQ(refusal(R"({"configuration":{"count":41}})", &counter),
              "Use counter runtime actions to change its live count");
    // Other fields can still be patched, and the rebuilt counter carries its count of 41 over.
    EXPECT_EQ(configurationOf(make(R"({"configuration":{"step":2}})", &counter))["count"], 41);
}

}  // namespace
}  // namespace wharfside::testing
