/*
 * Styles real QPushButtons with the prominent and bordered looks and checks the outcome in two
 * places: the palette the style leaves on the button, and the pixels of its icon or of a grab of
 * the whole widget. The expected fill comes from the style's own colours function, while
 * legibility is measured on the picture, so a correct palette that is painted wrongly still fails.
 * The last test builds icon and title rows and finds their labels by object name.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "../support/MeasuredContrast.h"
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
            // QColor(pixel.rgb()) drops the alpha, so opaque colours are compared: a pixel at
            // alpha 201 can still match, one at 200 is not counted.
            count += pixel.alpha() > 200 && testing::near(QColor(pixel.rgb()), colour, 10);
        }
    return count;
}

TEST(ButtonHelpers, AProminentButtonCarriesItsSymbolInItsOwnTextColourAndBorderedUndoesIt) {
    QPushButton save;
    makeIconTitleLabel("Save Key", "lock.fill").applyTo(save);
    ProminentButtonStyleCompat::apply(save);
    EXPECT_EQ(save.text(), "Save Key");
    EXPECT_EQ(save.palette().color(QPalette::Button),
              ProminentButtonStyleCompat::colours(QApplication::palette()).fill);
    const QColor text = save.palette().color(QPalette::ButtonText);
    EXPECT_EQ(text, save.palette().color(QPalette::HighlightedText));
    const QImage icon = save.icon().pixmap(32, 32).toImage();
    EXPECT_GT(pixelsOf(icon, text), 20);

    BorderedButtonStyleCompat::apply(save);
    EXPECT_EQ(save.palette().color(QPalette::Button), QApplication::palette().color(QPalette::Button));
    // The label is not applied a second time, so a symbol with its colour baked in would keep the
    // prominent text colour here.
    const QImage plain = save.icon().pixmap(32, 32).toImage();
    EXPECT_GT(pixelsOf(plain, QApplication::palette().color(QPalette::ButtonText)), 20)
        << "the symbol follows the button's palette at each paint";
}

// Drawn by the style, at rest, under the pointer and pressed, a prominent button's title reads at
// 4.5:1 on its plate whatever the accent: a light one is deepened under white text, a dark one kept.
TEST(ButtonHelpers, AProminentButtonsTitleReadsOnItsPlateWhateverTheAccent) {
    // White on #6AB0FF is about 2.3:1 and on #FFCC00 about 1.5:1, so both need a deeper fill.
    // White on #0A3D91 is about 10:1 and black on #B8D8FF about 14:1, so those two accents must
    // come through unchanged.
    const struct {
        QColor accent, text;
    } cases[] = {{QApplication::palette().color(QPalette::Highlight), Qt::white},
                 {QColor("#6AB0FF"), Qt::white},
                 {QColor("#FFCC00"), Qt::white},
                 {QColor("#0A3D91"), Qt::white},
                 {QColor("#B8D8FF"), Qt::black}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accent.name().toStdString());
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Highlight, c.accent);
        palette.setColor(QPalette::HighlightedText, c.text);
        QPushButton button("Enable Notification Badges");
        button.setPalette(palette);
        ProminentButtonStyleCompat::apply(button);
        button.resize(button.sizeHint());
        const ProminentButtonStyleCompat::Colours colours = ProminentButtonStyleCompat::colours(palette);
        if (contrastRatio(c.text, c.accent) >= kLegibleContrast) {
            EXPECT_EQ(colours.fill, c.accent);
        }
        for (const bool down : {false, true}) {
            button.setDown(down);
            const QImage picture = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The inset of 3 pixels keeps the button's edge out of the measurement, leaving the
            // plate and the title.
            const auto shown = testing::measureContrast(picture, picture.rect().adjusted(3, 3, -3, -3));
            EXPECT_GE(shown.ratio, kLegibleContrast)
                << shown.ink.name().toStdString() << " on " << shown.ground.name().toStdString();
            // Identical colours give 1; the margin up to 1.2 allows for a measured ink slightly
            // off the pure text colour.
            EXPECT_LT(contrastRatio(shown.ink, c.text), 1.2) << "the title keeps its colour";
        }
    }
}

TEST(ButtonHelpers, AnIconTitleRowShowsTheSymbolBesideTheTitle) {
    std::unique_ptr<QWidget> row(makeIconTitleRow("Delete Key", "trash"));
    // ASSERT rather than EXPECT, because the next line dereferences the label.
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
