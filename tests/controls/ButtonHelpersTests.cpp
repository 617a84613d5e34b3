#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "ControlsTestSupport.h"
#include "controls/ButtonStyleCompat.h"
#include "controls/IconTitleLabel.h"

namespace wharfside {
namespace {

// How many pixels of the image are this colour, opaque enough to see.
int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.alpha() > 200 && testing::near(QColor(pixel.rgb()), colour, 10);
        }
    return count;
}

TEST(ButtonHelpers, AProminentButtonCarriesItsSymbolInItsOwnTextColourAndBorderedUndoesIt) {
    QPushButton save;
    makeIconTitleLabel("Save Key", "lock.fill").applyTo(save);
    ProminentButtonStyleCompat::apply(save);
    EXPECT_EQ(save.text(), "Save Key");
    EXPECT_EQ(save.palette().color(QPalette::Button), save.palette().color(QPalette::Highlight));
    const QColor text = save.palette().color(QPalette::ButtonText);
    EXPECT_EQ(text, save.palette().color(QPalette::HighlightedText));
    const QImage icon = save.icon().pixmap(32, 32).toImage();
    EXPECT_GT(pixelsOf(icon, text), 20);

    BorderedButtonStyleCompat::apply(save);
    EXPECT_EQ(save.palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
    const QImage plain = save.icon().pixmap(32, 32).toImage();
    EXPECT_GT(pixelsOf(plain, QApplication::palette().color(QPalette::ButtonText)), 20)
        << "the symbol follows the button's palette at each paint";
}

TEST(ButtonHelpers, AnIconTitleRowShowsTheSymbolBesideTheTitle) {
    std::unique_ptr<QWidget> row(makeIconTitleRow("Delete Key", "trash"));
    ASSERT_NE(row->findChild<QLabel*>("icon"), nullptr);
    EXPECT_FALSE(row->findChild<QLabel*>("icon")->pixmap().isNull());
    EXPECT_EQ(row->findChild<QLabel*>("title")->text(), "Delete Key");

    // A symbol we cannot draw leaves the title alone rather than an empty gap.
    std::unique_ptr<QWidget> plain(makeIconTitleRow("Upload", "icloud.and.arrow.up"));
    EXPECT_EQ(plain->findChild<QLabel*>("icon"), nullptr);
    EXPECT_EQ(plain->findChild<QLabel*>("title")->text(), "Upload");
    EXPECT_TRUE(makeIconTitleLabel("Upload", "icloud.and.arrow.up").icon.isNull());
}

}  // namespace
}  // namespace wharfside
