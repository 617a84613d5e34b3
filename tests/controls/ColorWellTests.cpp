/*
 * Drives a ColorWell through a getter and a setter bound to the fixture, so the tests can change
 * the colour behind its back and count what it writes. Picks go through the well's own
 * QColorDialog: a change there reaches the bound colour at once, reject puts the opening colour
 * back and accept keeps the pick.
 */
#include <gtest/gtest.h>

#include <QColorDialog>

#include "ControlsTestSupport.h"
#include "controls/ColorWell.h"

namespace wharfside {
namespace {

// One 8-bit channel step, the rounding allowed when a 0...255 channel comes back as a fraction.
constexpr double kStep = 1.0 / 255;

class ColorWellTest : public ::testing::Test {
  protected:
    QColor swatchCentre() { return testing::rendered(well).pixelColor(well.width() / 2, well.height() / 2); }

    // Declared before the well, whose callbacks use both members, so they exist before it is built
    // and outlive it.
    Color bound{1, 0, 0, 1};
    int writes = 0;
    ColorWell well{{[this] { return bound; },
                    [this](const Color& color) {
                        bound = color;
                        ++writes;
                    }}};
};

TEST_F(ColorWellTest, ShowsAColourSetFromOutsideAtTheNextUpdate) {
    well.resize(well.sizeHint());
    EXPECT_TRUE(testing::near(swatchCentre(), QColor(255, 0, 0)));
    // Nothing tells the well about this change; the next rendering has to read the getter again.
    bound = {0, 0.5, 1, 1};
    EXPECT_TRUE(testing::near(swatchCentre(), QColor(0, 128, 255)));
    EXPECT_EQ(writes, 0) << "showing never writes";
}

TEST_F(ColorWellTest, WritesEachPickAtOnceAlphaIncludedAndCancelRestores) {
    well.resize(well.sizeHint());
    well.click();
    QColorDialog* dialog = well.dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_TRUE(testing::near(dialog->currentColor(), QColor(255, 0, 0)));

    dialog->setCurrentColor(QColor(51, 102, 153, 128));
    EXPECT_NEAR(bound.red, 0.2, kStep);
    EXPECT_NEAR(bound.green, 0.4, kStep);
    EXPECT_NEAR(bound.blue, 0.6, kStep);
    EXPECT_NEAR(bound.alpha, 128.0 / 255, kStep);
    // Half of the colour over the white or the grey of the checkerboard.
    const QColor shown = swatchCentre();
    // At alpha 128 a channel of 51 gives (51 * 128 + 255 * 127) / 255 = 152 over white and 127
    // over the grey 204. The centre may fall on either square, so both results are accepted.
    const auto over = [](int background) {
        const auto half = [background](int channel) { return (channel * 128 + background * 127) / 255; };
        return QColor(half(51), half(102), half(153));
    };
    EXPECT_TRUE(testing::near(shown, over(255)) || testing::near(shown, over(204)))
        << shown.name().toStdString();

    // A second click brings the open dialog forward instead of opening another.
    well.click();
    EXPECT_EQ(well.dialog(), dialog);

    dialog->reject();
    EXPECT_EQ(bound, (Color{1, 0, 0, 1}));
    // The dialog pointer may clear only after reject has returned, hence the wait.
    ASSERT_TRUE(testing::spinUntil([this] { return well.dialog() == nullptr; }));
}

TEST_F(ColorWellTest, AnAcceptedPickStays) {
    well.click();
    well.dialog()->setCurrentColor(QColor(0, 255, 0, 255));
    well.dialog()->accept();
    EXPECT_EQ(bound, (Color{0, 1, 0, 1}));
}

}  // namespace
}  // namespace wharfside
