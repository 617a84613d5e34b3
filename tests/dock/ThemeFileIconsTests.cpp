// Application icons as the desktop's own docks find them: the icon theme's scalable and sized icons,
// the pixmaps folder last, absolute paths; the generic picture only where none of them has one.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "../platform/TestSupport.h"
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
        }
    }
}

}  // namespace
}  // namespace wharfside
