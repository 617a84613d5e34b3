/*
 * Runs CustomIconManager against real folders, files, pipes and local servers. An icon is a PNG
 * file in the library folder plus an entry in library.json, and the tests check that the two stay
 * in step through saving, importing, downloading, renaming and deleting. What reached the disk is
 * proved by opening another manager on the same folder, which starts with nothing in memory.
 * Background reads and downloads answer through the main thread's event loop, so the tests must
 * keep processing events, through waitFor, until the answer is there.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "../support/SpecialFiles.h"
#include "SettingsTestSupport.h"
#include "model/CustomIconManager.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/sim/ManualClock.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

// A temporary home for one test, deleted with it. The order of the members matters, because folder
// is computed from root. The icons folder itself is not created here, so a manager may find it
// missing. Declare this before the managers that use it, so that they are destroyed first.
struct Library {
    QTemporaryDir root;
    fs::path folder = fs::path(root.path().toStdString()) / "icons";
    platform::sim::ManualClock clock{Date{0}};
};

QImage picture(int width, int height, Qt::GlobalColor color = Qt::blue) {
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(color);
    return image;
}

void writePicture(const fs::path& file, const char* format = "PNG") {
    // A failed assertion leaves this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(picture(16, 16).save(QString::fromStdString(file.string()), format));
}

// Processes events until the condition holds or the time is up. A condition that already holds
// returns without processing any. It is evaluated once more for the result, so it has to bear
// being called again after it was true.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20'000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Every object's keys in sorted order, as they stand in the text.
bool keysSorted(const nlohmann::ordered_json& value) {
    // The type must be ordered_json, which keeps the members as they stand in the text. Plain
    // nlohmann::json sorts them itself, and the check could never fail.
    if (value.is_array())
        return std::all_of(value.begin(), value.end(), [](const auto& e) { return keysSorted(e); });
    if (!value.is_object()) return true;
    std::string previous;
    for (const auto& [key, member] : value.items()) {
        // The empty starting value is not greater than any key, so the first member passes.
        if (key < previous || !keysSorted(member)) return false;
        previous = key;
    }
    return true;
}

TEST(CustomIconLibrary, PicturesAreScaledDownToTheTargetSizeAtTwiceThePixelsAndNeverUp) {
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    struct Case {
        int width, height;
        std::int64_t storedWidth, storedHeight;
        QSize pixels;
    };
    // The longer side may be 512 points, stored at up to two pixels a point, hence 1024 pixels.
    // 2048x1024 is halved to 1024x512 pixels and recorded as 512x256 points. 683x1024 keeps its
    // pixels and is recorded as 341x512, with 341.5 cut down. 300x200 is already below 512 and is
    // recorded at its pixel size.
    for (const Case& c : std::vector<Case>{{2048, 1024, 512, 256, {1024, 512}},
                                           {683, 1024, 341, 512, {683, 1024}},
                                           {300, 200, 300, 200, {300, 200}},
                                           {512, 512, 512, 512, {512, 512}}}) {
        const Uuid id = icons.saveIcon(picture(c.width, c.height),
                                       {IconSource::SourceType::url, "https://example.org/a.png"});
        // New icons are appended, so the one just saved is the last.
        const auto& item = icons.library().items.back();
        EXPECT_EQ(item.id, id);
        EXPECT_EQ(item.width, c.storedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(item.height, c.storedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(QImage(QString::fromStdString((l.folder / item.filename).string())).size(), c.pixels);
    }
    // Read back from its file, a scaled picture has its size in points again.
    CustomIconManager reread(l.folder, l.clock);
    const auto first = reread.loadIcon(reread.library().items.front().id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(1024, 512));
    // 1024 pixels for a recorded width of 512 points make a ratio of 2.
    EXPECT_DOUBLE_EQ(first->devicePixelRatio(), 2.0);
}

TEST(CustomIconLibrary, TheIndexIsSortedPrettyJsonThatSurvivesARestartAndKeepsItsVersion) {
    Library l;
    // Saving takes the added date from this clock, which makes the exact text below possible.
    l.clock.set(Date::fromUnixSeconds(1735787045));  // 2025-01-02T03:04:05Z
    Uuid kept;
    {
        CustomIconManager icons(l.folder, l.clock);
        EXPECT_TRUE(icons.library().items.empty());
        EXPECT_FALSE(fs::exists(icons.libraryURL())) << "written with the first icon";
        kept = icons.saveIcon(picture(8, 8), {IconSource::SourceType::url, "https://example.org/i/a.png"},
                              "Files");
        EXPECT_TRUE(icons.renameIcon(kept, "Mine"));
        // An id the library does not hold is answered with false, not with an exception.
        EXPECT_FALSE(icons.renameIcon(Uuid::generate(), "x"));
    }
    const std::string text = *platform::readWholeFile(l.folder / "library.json");
    // Pins the layout of the text and not just its content: slashes are escaped, a space stands on
    // both sides of the colon, and the indent is two spaces. A parser would not notice a change in
    // any of these.
    EXPECT_NE(text.find("\"https:\\/\\/example.org\\/i\\/a.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"addedDate\" : \"2025-01-02T03:04:05Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\n  \"version\" : 1"), std::string::npos) << text;
    EXPECT_TRUE(keysSorted(nlohmann::ordered_json::parse(text)));

    CustomIconManager reread(l.folder, l.clock);
    ASSERT_EQ(reread.library().items.size(), 1u);
    const auto& item = reread.library().items[0];
    EXPECT_EQ(item.id, kept);
    EXPECT_EQ(item.displayName, "Mine");
    EXPECT_EQ(item.associatedAppName, "Files");
    EXPECT_EQ(item.displayTitle(), "Mine");
    // An empty name removes the display name, and the title falls back to the source, for a web
    // address its host. Two spaces are not empty: they are kept untrimmed and become the title.
    EXPECT_TRUE(reread.renameIcon(kept, ""));
    EXPECT_FALSE(reread.library().items[0].displayName);
    EXPECT_EQ(reread.library().items[0].displayTitle(), "example.org");
    EXPECT_TRUE(reread.renameIcon(kept, "  "));
    EXPECT_EQ(reread.library().items[0].displayTitle(), "  ");

    // A version other than 1 is read and written back as it is.
    auto versioned = *platform::readWholeFile(reread.libraryURL());
    // The text "version" : 1 is 13 characters long with its quotes and spaces.
    versioned.replace(versioned.find("\"version\" : 1"), 13, "\"version\" : 2");
    platform::writeFileAtomically(reread.libraryURL(), versioned);
    CustomIconManager second(l.folder, l.clock);
    EXPECT_EQ(second.library().version, 2);
    // Writes the index from memory, so the 2 found afterwards was carried through the manager and
    // is not just the edited file.
    second.saveLibrary();
    EXPECT_NE(platform::readWholeFile(second.libraryURL())->find("\"version\" : 2"), std::string::npos);
}

TEST(CustomIconLibrary, AnUnreadableIndexIsMovedAsideBeforeTheNextWriteInsteadOfLost) {
    Library l;
    {
        CustomIconManager icons(l.folder, l.clock);
        icons.saveIcon(picture(8, 8), {IconSource::SourceType::file, "/pics/a.png"});
    }
    // One unknown source type makes the whole index unreadable.
    auto text = *platform::readWholeFile(l.folder / "library.json");
    // The quotes belong to the search: "file" with both of them cannot match the key "filename".
    text.replace(text.find("\"file\""), 6, "\"disk\"");
    platform::writeFileAtomically(l.folder / "library.json", text);

    CustomIconManager damaged(l.folder, l.clock);
    EXPECT_TRUE(damaged.library().items.empty());
    EXPECT_EQ(damaged.library().version, 1);
    // Opening a damaged library must not write. The text on disk may be the last copy of the
    // user's entries.
    EXPECT_EQ(*platform::readWholeFile(damaged.libraryURL()), text) << "untouched until a write";

    damaged.saveIcon(picture(8, 8), {IconSource::SourceType::file, "/pics/b.png"});
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(l.folder))
        if (entry.path().filename().string().starts_with("library.json.corrupt-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // Eight digits, a hyphen and six digits follow the prefix.
    EXPECT_TRUE(QRegularExpression("^library\\.json\\.corrupt-\\d{8}-\\d{6}$")
                    .match(QString::fromStdString(aside[0].filename().string()))
                    .hasMatch());
    // The file set aside holds the damaged text byte for byte.
    EXPECT_EQ(*platform::readWholeFile(aside[0]), text);
    // The new index starts from the empty library in memory: it lists the second icon, and the
    // first one's entry is found only in the file set aside.
    EXPECT_EQ(CustomIconManager(l.folder, l.clock).library().items.size(), 1u);
}

TEST(CustomIconLibrary, AnIconWhoseIndexCannotBeWrittenIsNotKept) {
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    // A folder with something in it cannot be replaced by the index file.
    fs::create_directories(icons.libraryURL() / "blocked");
    try {
        icons.saveIcon(picture(8, 8), {IconSource::SourceType::file, "/pics/a.png"});
        FAIL() << "saved without an index";
    } catch (const CustomIconError& error) {
        EXPECT_EQ(error.code(), CustomIconError::Code::saveFailed);
        EXPECT_TRUE(std::string(error.what()).starts_with("Failed to save icon: ")) << error.what();
    }
    // Both halves of the save are undone: no entry stays in memory, and no PNG is left in the
    // folder without an entry.
    EXPECT_TRUE(icons.library().items.empty());
    for (const auto& entry : fs::directory_iterator(l.folder))
        EXPECT_NE(entry.path().extension(), ".png") << entry.path();
}

TEST(CustomIconLibrary, ListsSearchesLoadsAndDeletes) {
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    // One second between the icons gives them different added dates; the newest-first order below
    // rests on that.
    const auto add = [&](const std::string& path, std::optional<std::string> app) {
        l.clock.advance(1);
        return icons.saveIcon(picture(8, 8), {IconSource::SourceType::file, path}, std::move(app));
    };
    const Uuid git = add("/icons/tools/git-logo.png", "Git");
    const Uuid files = add("/icons/files.png", "Files");
    const Uuid plain = add("/icons/plain.png", std::nullopt);
    icons.renameIcon(plain, "Paper");
    const auto ids = [](const std::vector<CustomIconLibraryItem>& items) {
        std::vector<Uuid> out;
        for (const auto& item : items) out.push_back(item.id);
        return out;
    };
    using Ids = std::vector<Uuid>;
    EXPECT_EQ(ids(icons.allIcons()), (Ids{plain, files, git}));
    // Icons of the named app come first, and the rest follow newest first. Nothing is filtered
    // out.
    EXPECT_EQ(ids(icons.allIcons("Git")), (Ids{git, plain, files}));
    EXPECT_EQ(ids(icons.allIcons("git")), (Ids{plain, files, git})) << "names compare exactly";
    EXPECT_EQ(ids(icons.searchIcons("")), ids(icons.allIcons()));
    // Unlike the app names above, a search ignores case.
    EXPECT_EQ(ids(icons.searchIcons("GIT")), (Ids{git}));
    EXPECT_EQ(ids(icons.searchIcons("paper")), (Ids{plain}));
    EXPECT_EQ(ids(icons.searchIcons("/icons/")), (Ids{git, files, plain})) << "library order";
    EXPECT_TRUE(icons.searchIcons(".png").size() == 3u);
    EXPECT_TRUE(icons.searchIcons(git.toString()).empty()) << "ids are not searched";
    // The stored file name begins with the id, so its first eight characters would find the icon
    // if file names were searched.
    EXPECT_TRUE(icons.searchIcons(files.toString().substr(0, 8)).empty()) << "stored file names neither";

    // A picture comes from memory, then from its file once memory was emptied.
    EXPECT_TRUE(icons.loadIcon(git));
    // With the file gone, a picture that still loads can only come from memory.
    fs::remove(l.folder / (git.toString() + ".png"));
    EXPECT_TRUE(icons.loadIcon(git)) << "from memory";
    // Empties the pictures in memory too, so the next load has to go to the missing file.
    icons.reloadLibrary();
    platform::LogCapture log;
    EXPECT_FALSE(icons.loadIcon(git));
    EXPECT_TRUE(log.contains("Failed to load icon file: " + git.toString() + ".png", "CustomIcons"));
    const Uuid unknown = Uuid::generate();
    EXPECT_FALSE(icons.loadIcon(unknown));
    EXPECT_TRUE(log.contains("Icon not found in library: " + unknown.toString(), "CustomIcons"));

    // An entry whose file is gone is still removed; a deleted icon no longer loads.
    EXPECT_TRUE(icons.deleteIcon(git));
    // Brings the picture into memory first. The failed load after the deletion then shows that
    // deleting drops it there as well as on disk.
    EXPECT_TRUE(icons.loadIcon(files));
    EXPECT_TRUE(icons.deleteIcon(files));
    EXPECT_FALSE(icons.loadIcon(files));
    EXPECT_FALSE(fs::exists(l.folder / (files.toString() + ".png")));
    EXPECT_FALSE(icons.deleteIcon(files));
    // A manager opened afresh sees one icon, so both deletions reached the index on disk.
    EXPECT_EQ(ids(CustomIconManager(l.folder, l.clock).allIcons()), (Ids{plain}));
}

// A picture for the windows is read away from the main thread: at once none, then the picture for
// whoever asked. A named pipe put in an icon's place is refused by its kind, never opened, and asked
// for again the stand-in shows at once; a start with it is not held up.
TEST(CustomIconLibrary, WindowsGetPicturesReadAwayFromTheMainThreadAndAPipeInTheirPlaceNeverHolds) {
    testing::ensureApplication();
    Library l;
    CustomIconManager made(l.folder, l.clock);
    const Uuid shown = made.saveIcon(picture(32, 32), {IconSource::SourceType::file, "/a.png"});
    const Uuid piped = made.saveIcon(picture(32, 32), {IconSource::SourceType::file, "/b.png"});
    // The real picture has to go first, as a pipe cannot be created under a name that is taken.
    fs::remove(l.folder / (piped.toString() + ".png"));
    const wharfside::testing::UnwrittenPipe pipe(l.folder / (piped.toString() + ".png"));
    ASSERT_TRUE(pipe.made());

    QElapsedTimer clock;
    clock.start();
    // A second manager, because it has read no pictures yet; the first saved both icons itself.
    CustomIconManager icons(l.folder, l.clock);
    platform::LogCapture log;
    std::vector<std::string> arrived;
    QObject context;
    // The first request answers with nothing and starts the reading. The callback fires once the
    // picture is there.
    EXPECT_FALSE(icons.iconIfLoaded(shown, &context, [&](const QImage&) { arrived.push_back("shown"); }));
    EXPECT_FALSE(icons.iconIfLoaded(piped, &context, [&](const QImage&) { arrived.push_back("piped"); }));
    // Covers opening the library as well as both requests, as the clock was started before the
    // manager was made.
    EXPECT_LT(clock.elapsed(), 1000) << "nothing waited on the pipe";
    // Asks without a callback, so the polling adds nothing to the list of arrivals.
    ASSERT_TRUE(waitFor([&] { return icons.iconIfLoaded(shown).has_value(); }, 5000));
    EXPECT_TRUE(waitFor([&] { return log.mentions("it is a named pipe", "CustomIcons"); }, 5000));
    EXPECT_EQ(arrived, std::vector<std::string>{"shown"});
    EXPECT_FALSE(icons.iconIfLoaded(piped)) << "the stand-in, at once";
    clock.restart();
    EXPECT_FALSE(icons.loadIcon(piped)) << "the reading that may wait refuses it too";
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(CustomIconLibrary, AStoredFileNameIsUsedOnlyAsAPlainNameInsideTheFolder) {
    Library l;
    fs::create_directories(l.folder);
    const fs::path outside = l.folder.parent_path() / "outside.png";
    // A real, readable picture one level above the library. A load that followed "../outside.png"
    // would succeed, so its failure shows that the name was refused and not that the file was
    // missing.
    writePicture(outside);
    // The last three names point at folders, the library itself or its parent, which a careless
    // deletion would hit.
    for (const std::string name : {"../outside.png", "sub/outside.png", "..", "", "."}) {
        const Uuid id = Uuid::generate();
        // Written by hand, since saving an icon makes the file name from its id. The additional
        // braces round the entry make "items" an array of one object; without them nlohmann would
        // build a plain object.
        nlohmann::json index = {{"version", 1},
                                {"items",
                                 {{{"id", id.toString()},
                                   {"filename", name},
                                   {"originalSource", {{"type", "app"}, {"value", "Mail"}}},
                                   {"addedDate", "2025-01-02T03:04:05Z"},
                                   {"width", 16},
                                   {"height", 16}}}}};
        platform::writeFileAtomically(l.folder / "library.json", index.dump());
        CustomIconManager icons(l.folder, l.clock);
        ASSERT_EQ(icons.allIcons().size(), 1u) << name;
        EXPECT_EQ(icons.allIcons()[0].displayTitle(), "Mail");
        EXPECT_FALSE(icons.loadIcon(id)) << name;
        // The entry goes although no file is deleted for it, so a bad name cannot stay stuck in
        // the library.
        EXPECT_TRUE(icons.deleteIcon(id)) << name;
        EXPECT_TRUE(fs::exists(outside)) << name;
        EXPECT_TRUE(fs::exists(l.folder)) << name;
    }
}

TEST(CustomIconLibrary, ImportsEachFileAndReportsThoseThatHoldNoImage) {
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    const fs::path dir = l.folder.parent_path();
    writePicture(dir / "one.png");
    // The name promises a picture but the content is text: the content decides.
    std::ofstream(dir / "two.png") << "not a picture";
    writePicture(dir / "three.jpg", "JPEG");
    const auto results = icons.importIcons({dir / "one.png", dir / "two.png", dir / "three.jpg"}, "Mail");
    // One result for each path, in the order given. The failure in the middle does not stop the
    // file after it.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<Uuid>(results[0].second));
    ASSERT_TRUE(std::holds_alternative<CustomIconError>(results[1].second));
    EXPECT_STREQ(std::get<CustomIconError>(results[1].second).what(),
                 "The file does not contain a valid image");
    ASSERT_TRUE(std::holds_alternative<Uuid>(results[2].second));
    ASSERT_EQ(icons.library().items.size(), 2u);
    // The second entry is the third file, as a refused file leaves no gap in the library.
    EXPECT_EQ(icons.library().items[1].originalSource,
              (IconSource{IconSource::SourceType::file, (dir / "three.jpg").string()}));
    EXPECT_EQ(icons.library().items[1].displayTitle(), "three.jpg");
    EXPECT_EQ(icons.library().items[1].associatedAppName, "Mail");

    // The desktop's icon files of the other platform read too, when the image formats are there.
    if (!QImageWriter::supportedImageFormats().contains("icns")) GTEST_SKIP() << "no ICNS plugin";
    writePicture(dir / "four.icns", "ICNS");
    EXPECT_NO_THROW(icons.importIcon(dir / "four.icns"));
}

TEST(CustomIconLibrary, AFileOfAnotherKindIsRefusedByItsKindAndImportsAwayFromTheMainThreadKeepTheirOrder) {
    testing::ensureApplication();
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    const fs::path dir = l.folder.parent_path();
    // Nobody writes to this pipe, so simply opening it for reading would block the test.
    const testing::UnwrittenPipe pipe(dir / "x.png");
    ASSERT_TRUE(pipe.made());
    writePicture(dir / "one.png");
    writePicture(dir / "two.png");
    QElapsedTimer timer;
    timer.start();
    // The kind of a file is judged before any of it is read: /dev/zero would never come to an end.
    // For the folder the text is left open and just the error code is checked.
    const std::pair<fs::path, const char*> refused[] = {
        {pipe.path(), "Cannot read x.png: it is a named pipe."},
        {"/dev/zero", "Cannot read zero: it is a device."},
        {dir, nullptr},
    };
    for (const auto& [file, text] : refused) {
        try {
            (void)icons.importIcon(file);
            ADD_FAILURE() << file << " was imported";
        } catch (const CustomIconError& error) {
            EXPECT_EQ(error.code(), CustomIconError::Code::unreadableFile) << file;
            if (text) {
                EXPECT_STREQ(error.what(), text);
            }
        }
    }
    EXPECT_LT(timer.elapsed(), 1000) << "a file was waited on";

    // Read on the file readers; saved here, in the order given, whatever order the readings end in.
    std::optional<CustomIconImports> results;
    QObject context;
    icons.importIconsInBackground({dir / "one.png", pipe.path(), dir / "two.png", dir / "missing.png"},
                                  "Mail", &context,
                                  [&](CustomIconImports done) { results = std::move(done); });
    // The callback must not run inside the call, not even for files that are refused at once.
    EXPECT_FALSE(results) << "answered later, on the main thread";
    timer.restart();
    ASSERT_TRUE(waitFor([&] { return results.has_value(); }, 1000));
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_EQ(results->size(), 4u);
    EXPECT_TRUE(std::holds_alternative<Uuid>((*results)[0].second));
    ASSERT_TRUE(std::holds_alternative<CustomIconError>((*results)[1].second));
    EXPECT_STREQ(std::get<CustomIconError>((*results)[1].second).what(),
                 "Cannot read x.png: it is a named pipe.");
    // The place in the results tells which file is meant: the refused pipe keeps position 1 and
    // the missing file position 3.
    EXPECT_TRUE(std::holds_alternative<Uuid>((*results)[2].second));
    EXPECT_TRUE(std::holds_alternative<CustomIconError>((*results)[3].second));
    // Four files were given and two saved, in the order of the list, even if the second reading
    // ended first.
    ASSERT_EQ(icons.library().items.size(), 2u);
    EXPECT_EQ(icons.library().items[0].originalSource.value, (dir / "one.png").string());
    EXPECT_EQ(icons.library().items[1].originalSource.value, (dir / "two.png").string());
    EXPECT_EQ(icons.library().items[1].associatedAppName, "Mail");
}

// A drawing, the form theme icons come in, is rendered at the size library icons are used, not at
// the few points it names.
TEST(CustomIconLibrary, AnSvgDrawingIsReadAtTheLibrarysIconSize) {
    if (!QImageReader::supportedImageFormats().contains("svg")) GTEST_SKIP() << "no SVG plugin";
    testing::ensureApplication();
    QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="24">)"
                         R"(<rect width="48" height="24" fill="#3366cc"/></svg>)";
    // The buffer works on the byte array itself and does not copy it, so the array has to outlive
    // the buffer.
    QBuffer buffer(&drawing);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    const QImage image = readIconImage(buffer);
    // 48x24 is enlarged until the longer side is 512, which makes 512x256. Unlike the pictures
    // saved above, a drawing may grow, as it loses nothing by it.
    EXPECT_EQ(image.size(), QSize(512, 256));
    // A pixel from the middle shows that the drawing was really rendered and not just an empty
    // image of the right size.
    EXPECT_EQ(image.pixelColor(256, 128), QColor("#3366cc"));
}

TEST(CustomIconLibrary, APictureThatWouldDecodeBeyondTheLimitIsRefused) {
    QTemporaryDir dir;
    const QString file = dir.filePath("big.png");
    ASSERT_TRUE(picture(200, 200).save(file));
    QFile input(file);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    // The limit counts decoded bytes, four to a pixel: 200x200 needs 160000 and the limit is
    // 40000. The PNG of a single colour is itself far smaller, so the size of the file would not
    // give it away.
    EXPECT_TRUE(readIconImage(input, 100 * 100 * 4).isNull());
    // The first attempt may have moved the read position, and the second must start at the
    // beginning.
    input.seek(0);
    // A picture that needs exactly the limit is still accepted.
    EXPECT_FALSE(readIconImage(input, 200 * 200 * 4).isNull());
}

// A web server on the loopback address serving a folder, as `python3 -m http.server` does.
struct WebServer {
    QTemporaryDir root;
    QProcess process;
    int port = 0;

    WebServer() {
        testing::ensureApplication();
        process.setWorkingDirectory(root.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        // Without -u Python would hold the greeting back in its buffer when writing to a pipe, and
        // the port would not be seen.
        process.start("python3", {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1"});
        QByteArray output;
        waitFor([&] {
            output += process.readAll();
            const auto match = QRegularExpression("port (\\d+)").match(QString::fromUtf8(output));
            if (match.hasMatch()) port = match.captured(1).toInt();
            // Also stops when the process has ended, so a server that cannot start does not use up
            // the whole waiting time.
            return port != 0 || process.state() == QProcess::NotRunning;
        });
    }
    ~WebServer() {
        process.kill();
        // Waits for the end, so the process is gone before its QProcess and the folder it serves
        // are destroyed.
        process.waitForFinished(5000);
    }
    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

// Gives nullopt when no answer came within the limit of waitFor. That also fails the count of
// calls.
std::optional<CustomIconOutcome> download(CustomIconManager& icons, const std::string& address) {
    std::optional<CustomIconOutcome> outcome;
    int calls = 0;
    icons.downloadIcon(address, "Browser", [&](CustomIconOutcome result) {
        ++calls;
        outcome = std::move(result);
    });
    waitFor([&] { return calls > 0; });
    // Exactly once: nothing more arrives later.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(calls, 1) << address;
    return outcome;
}

std::string failure(const std::optional<CustomIconOutcome>& outcome) {
    // No answer and success give the same words, so a comparison with an expected message fails
    // for both.
    if (!outcome || !std::holds_alternative<CustomIconError>(*outcome)) return "(no failure)";
    return std::get<CustomIconError>(*outcome).what();
}

TEST(CustomIconLibrary, DownloadsWebAddressesOnly) {
    testing::ensureApplication();
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    for (const std::string address : {"not a url", "file:///etc/passwd", "ftp://127.0.0.1/a.png",
                                      "data:image/png;base64,AAAA", "http://"}) {
        bool called = false;
        icons.downloadIcon(address, std::nullopt, [&](CustomIconOutcome outcome) {
            called = true;
            EXPECT_EQ(failure(outcome), "Invalid URL format") << address;
        });
        // An address that is refused needs no network, so the answer comes within the call and no
        // events have to be processed.
        EXPECT_TRUE(called) << "answered before the call returns: " << address;
    }
    EXPECT_TRUE(icons.library().items.empty());
}

TEST(CustomIconLibrary, DownloadsAPictureAndJudgesEveryAnswerByItsBody) {
    WebServer server;
    ASSERT_NE(server.port, 0) << "python3 http.server did not start";
    writePicture(fs::path(server.root.path().toStdString()) / "icon.png");
    Library l;
    CustomIconManager icons(l.folder, l.clock);

    // Saved with the address as typed; the log leaves out who asked and what the query carries.
    platform::LogCapture log;
    const std::string typed = server.address("/icon.png?token=secret#part").replace(7, 0, "user:pw@");
    const auto saved = download(icons, typed);
    ASSERT_TRUE(saved && std::holds_alternative<Uuid>(*saved)) << failure(saved);
    ASSERT_EQ(icons.library().items.size(), 1u);
    // The library keeps the whole address, including the parts that the log leaves out.
    EXPECT_EQ(icons.library().items[0].originalSource, (IconSource{IconSource::SourceType::url, typed}));
    EXPECT_EQ(icons.library().items[0].associatedAppName, "Browser");
    EXPECT_TRUE(icons.loadIcon(std::get<Uuid>(*saved)));
    EXPECT_TRUE(log.contains("Downloading icon from: " + server.address("/icon.png"), "CustomIcons"));
    for (const char* secret : {"user", "pw@", "token", "secret", "#part"})
        EXPECT_FALSE(log.mentions(secret, "CustomIcons")) << secret;

    // A missing file's HTML page is no picture.
    EXPECT_EQ(failure(download(icons, server.address("/missing.png"))),
              "The file does not contain a valid image");
    EXPECT_TRUE(log.contains("Invalid image data from URL", "CustomIcons"));

    // A body beyond the limit is not taken.
    std::ofstream(server.root.filePath("huge.png").toStdString())
        << std::string(CustomIconManager::kMaxDownloadBytes + 1, 'x');
    EXPECT_EQ(failure(download(icons, server.address("/huge.png"))),
              "Failed to download icon: The file is too large.");

    // Nobody listening.
    const int port = server.port;
    server.process.kill();
    server.process.waitForFinished(5000);
    const auto refused = failure(download(icons, "http://127.0.0.1:" + std::to_string(port) + "/icon.png"));
    EXPECT_TRUE(refused.starts_with("Failed to download icon: ")) << refused;
    // Some reason must follow the colon, though its wording is left to the network library.
    EXPECT_NE(refused, "Failed to download icon: ");
    // None of the three failures added an entry; the first download is still the one icon.
    EXPECT_EQ(icons.library().items.size(), 1u);
}

TEST(CustomIconLibrary, ADownloadThatNeverAnswersEndsAtTheTimeLimit) {
    testing::ensureApplication();
    QTcpServer silent;  // accepts and says nothing
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    // 300 milliseconds, far below the 20 seconds that download waits, so the manager's own limit
    // ends the request and not the test's.
    icons.setDownloadTimeoutForTesting(300);
    EXPECT_EQ(failure(download(icons, "http://127.0.0.1:" + std::to_string(silent.serverPort()) + "/a.png")),
              "Failed to download icon: The request timed out.");
}

}  // namespace
}  // namespace wharfside
