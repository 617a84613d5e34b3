#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "model/CustomIconManager.h"
#include "platform/AtomicFile.h"
#include "platform/sim/ManualClock.h"

namespace wharfside {
namespace {

namespace fs = std::filesystem;

struct Library {
    QTemporaryDir root;
    fs::path folder = fs::path(root.path().toStdString()) / "icons";
    platform::sim::ManualClock clock{Date{0}};
};

TEST(CustomIconLibrary, PicturesAreScaledDownToTheTargetSizeAndNeverUp) {
    Library l;
    CustomIconManager icons(l.folder, l.clock);
    struct Case {
        int width, height;
        std::int64_t storedWidth, storedHeight;
        QSize pixels;
    };
    for (const Case& c : std::vector<Case>{{2048, 1024, 512, 256, {1024, 512}},
                                           {683, 1024, 341, 512, {683, 1024}},
                                           {300, 200, 300, 200, {300, 200}},
                                           {512, 512, 512, 512, {512, 512}}}) {
        QImage picture(c.width, c.height, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        const Uuid id = icons.saveIcon(picture, {IconSource::SourceType::url, "https://example.org/a.png"});
        const auto& item = icons.library().items.back();
        EXPECT_EQ(item.id, id);
        EXPECT_EQ(item.width, c.storedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(item.height, c.storedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(QImage(QString::fromStdString((l.folder / item.filename).string())).size(), c.pixels);
    }
}

TEST(CustomIconLibrary, TheIndexReadsBackAndAnUnreadableOneStartsEmpty) {
    Library l;
    Uuid kept;
    {
        CustomIconManager icons(l.folder, l.clock);
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        kept = icons.saveIcon(picture, {IconSource::SourceType::file, "/pics/a.png"}, "Files");
        EXPECT_TRUE(icons.renameIcon(kept, "Mine"));
        EXPECT_TRUE(icons.renameIcon(kept, "Mine"));
        EXPECT_FALSE(icons.renameIcon(Uuid::generate(), "x"));
    }
    CustomIconManager reread(l.folder, l.clock);
    ASSERT_EQ(reread.library().items.size(), 1u);
    EXPECT_EQ(reread.library().items[0].displayName, "Mine");
    EXPECT_EQ(reread.library().items[0].associatedAppName, "Files");
    EXPECT_TRUE(reread.renameIcon(kept, ""));
    EXPECT_FALSE(reread.library().items[0].displayName);

    // One unknown source type makes the whole index unreadable; it is replaced at the next write.
    auto text = *platform::readWholeFile(reread.libraryURL());
    text.replace(text.find("\"file\""), 6, "\"disk\"");
    platform::writeFileAtomically(reread.libraryURL(), text);
    CustomIconManager damaged(l.folder, l.clock);
    EXPECT_TRUE(damaged.library().items.empty());
    EXPECT_EQ(damaged.library().version, 1);

    // Deleting removes the picture but only a plain file name inside the folder.
    EXPECT_TRUE(reread.deleteIcon(kept));
    EXPECT_FALSE(fs::exists(l.folder / (kept.toString() + ".png")));
    EXPECT_FALSE(reread.deleteIcon(kept));
}

}  // namespace
}  // namespace wharfside
