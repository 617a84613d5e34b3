// Application icons as the desktop's own docks find them: the icon theme's scalable and sized icons,
// the pixmaps folder last, absolute paths; the generic picture only where none of them has one.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "../platform/TestSupport.h"
#include "../support/SpecialFiles.h"
#include "platform/FileIcons.h"
#include "platform/Log.h"
#include "platform/linux/ThemeFileIcons.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside {
namespace {

using testing::TempFolder;
using testing::writeText;

TEST(ThemeFileIcons, EachKindOfIconKeyShowsItsOwnPictureAndOnlyAMissingOneTheGenericOne) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("svg"))
        << "most application icons are SVG: Qt's SVG plugins (libqt6svg6) are needed";
    TempFolder folder;
    writeText(folder / "magenta.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
              "<rect width='16' height='16' fill='#ff00ff'/></svg>");
    QImage cyan(32, 32, QImage::Format_ARGB32);
    cyan.fill(QColor(0, 255, 255));
    ASSERT_TRUE(cyan.save(QString::fromStdString((folder / "cyan.png").string())));
    QImage red(256, 256, QImage::Format_Mono);
    red.setColorTable({qRgb(224, 16, 16), qRgb(224, 16, 16)});
    red.fill(0);
    ASSERT_TRUE(red.save(QString::fromStdString((folder / "red.png").string())));
    const auto entry = [&folder](const std::string& name, const std::string& icon) {
        const auto file = folder / (name + ".desktop");
        writeText(file,
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\nIcon=" + icon + "\n");
        return file.string();
    };
    platform::sim::ManualScheduler scheduler;
    platform::ThemeFileIcons icons(scheduler);
    const QImage generic = icons.highResolutionIcon(entry("missing", "wharfside-no-such-icon"));
    ASSERT_FALSE(generic.isNull());

    const struct {
        const char* name;
        std::string icon;
        std::optional<QColor> centre;
        std::optional<int> size;
    } cases[] = {
        // Installed with xterm and openbox, which the setup brings.
        {"XTerm's icon: an SVG of the theme's scalable folder only", "mini.xterm", std::nullopt, 256},
        {"Openbox's icon: in the pixmaps folder only", "openbox", std::nullopt, std::nullopt},
        {"a name written with its file extension", "openbox.png", std::nullopt, std::nullopt},
        {"an absolute SVG path, drawn at the icon's size", (folder / "magenta.svg").string(),
         QColor(255, 0, 255), 256},
        {"an absolute PNG path", (folder / "cyan.png").string(), QColor(0, 255, 255), 32},
        {"an absolute PNG of a one-colour palette", (folder / "red.png").string(), QColor(224, 16, 16), 256},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = icons.highResolutionIcon(entry("item" + std::to_string(++index), c.icon));
        ASSERT_FALSE(image.isNull());
        EXPECT_NE(image, generic) << "the generic executable icon";
        if (c.size) {
            EXPECT_EQ(image.size(), QSize(*c.size, *c.size));
        }
        if (c.centre) {
            EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), *c.centre);
            // As the settings windows show it: scaled down smoothly.
            const QImage small = image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            EXPECT_EQ(small.pixelColor(32, 32), *c.centre);
        }
    }

    // A pipe named as the picture is refused by its kind: the generic icon, never a wait for a writer.
    testing::UnwrittenPipe pipe(folder / "pipe.png");
    ASSERT_TRUE(pipe.made());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(icons.highResolutionIcon(entry("piped", pipe.path().string())), generic);
    EXPECT_LT(clock.elapsed(), testing::UnwrittenPipe::kReleaseMilliseconds / 2);
}

// The dock draws each theme icon once for its theme, name and size, and the many files of one type
// share the picture: drawing it again reads nothing (a file rewritten with the same size and time
// still shows the first picture), another size is drawn on its own, and what else Qt keeps in its
// pixmap cache (the windows' style pictures) stays there.
// A path holding a NUL byte names no file, whatever is found before the byte: what it is made of
// reads as for a missing file, on any number of workers at once, and its name never reaches the
// type database.
TEST(ThemeFileIcons, APathHoldingANulReadsAsAMissingFileOnEveryWorker) {
    using namespace std::string_literals;
    TempFolder folder;
    writeText(folder / "hostname", "host\n");
    writeText(folder / "app.desktop", "[Desktop Entry]\nType=Application\nName=A\nIcon=folder\n");
    const std::vector<std::string> paths = {
        (folder / "hostname").string() + "\0.png"s,
        folder.path().string() + "\0"s,
        (folder / "app.desktop").string() + "\0.desktop"s,
        "\0"s,
    };
    const auto missing = platform::ThemeFileIcons::readIconSource((folder / "gone.png").string());
    const auto same = [&missing](const platform::FileIconSource& source) {
        return source.folder == missing.folder && source.special == missing.special &&
               source.desktopIcon == missing.desktopIcon && source.typeIconNames == missing.typeIconNames;
    };
    for (const auto& path : paths) EXPECT_TRUE(same(platform::ThemeFileIcons::readIconSource(path))) << path;

    std::vector<std::thread> workers;
    std::atomic<int> differing = 0;
    for (int worker = 0; worker < 8; ++worker)
        workers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                for (const auto& path : paths)
                    if (!same(platform::ThemeFileIcons::readIconSource(path))) ++differing;
        });
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(differing, 0);
}

TEST(ThemeFileIcons, EachThemeIconIsDrawnOnceForItsNameAndSizeAndQtsPixmapCacheIsLeftAlone) {
    platform::preferFullIconTheme();
    TempFolder folder;
    const auto file = folder / "wharfside-test" / "512x512" / "apps" / "wharfside-test-picture.png";
    std::filesystem::create_directories(file.parent_path());
    writeText(folder / "wharfside-test" / "index.theme",
              "[Icon Theme]\nName=Test\nInherits=hicolor\nDirectories=512x512/apps\n\n"
              "[512x512/apps]\nSize=512\nType=Threshold\n");
    const auto paint = [&file](QColor colour) {
        QImage picture(512, 512, QImage::Format_ARGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
    };
    paint(Qt::red);
    const auto written = std::filesystem::last_write_time(file);
    // The theme of this test only, whatever ends it.
    struct ThemeOfTheTest {
        QStringList searchPaths = QIcon::themeSearchPaths();
        QString name = QIcon::themeName();
        ~ThemeOfTheTest() {
            QIcon::setThemeName(name);
            QIcon::setThemeSearchPaths(searchPaths);
        }
    } theme;
    QIcon::setThemeSearchPaths(QStringList{QString::fromStdString(folder.path().string())} +
                               theme.searchPaths);
    QIcon::setThemeName("wharfside-test");
    QPixmap kept(8, 8);
    kept.fill(Qt::green);
    ASSERT_TRUE(QPixmapCache::insert("wharfside-test-kept", kept));

    platform::LogCapture log;
    const QImage drawn = platform::themeIcon("wharfside-test-picture", 256);
    ASSERT_EQ(drawn.size(), QSize(256, 256));
    EXPECT_EQ(drawn.pixelColor(128, 128), QColor(Qt::red));
    paint(Qt::blue);
    std::filesystem::last_write_time(file, written);
    const QImage again = platform::themeIcon("wharfside-test-picture", 256);
    EXPECT_EQ(again.pixelColor(128, 128), QColor(Qt::red)) << "the file was read again";
    EXPECT_EQ(again.constBits(), drawn.constBits()) << "one picture for every file of the type";
    EXPECT_EQ(platform::themeIcon("wharfside-test-picture", 128).size(), QSize(128, 128));
    const auto decodes = log.messages("FileIcons");
    EXPECT_EQ(std::count(decodes.begin(), decodes.end(),
                         "Drew the theme's icon wharfside-test-picture at 256 pixels"),
              1);
    EXPECT_EQ(std::count(decodes.begin(), decodes.end(),
                         "Drew the theme's icon wharfside-test-picture at 128 pixels"),
              1);
    EXPECT_TRUE(platform::themeIcon("wharfside-no-such-icon", 256).isNull());
    EXPECT_TRUE(platform::drawnIconOnce(QIcon(), 256).isNull());

    QPixmap stillKept;
    EXPECT_TRUE(QPixmapCache::find("wharfside-test-kept", &stillKept)) << "Qt's pixmap cache was emptied";
}

}  // namespace
}  // namespace wharfside
