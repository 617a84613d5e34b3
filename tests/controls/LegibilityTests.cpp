#include <gtest/gtest.h>

#include "dock/views/Legibility.h"

namespace wharfside::testing {
namespace {

// The guidelines' own figures: black on white 21, white on white 1, and the greys either side of 4.5.
TEST(Legibility, TheRatioIsTheGuidelinesOne) {
    const struct {
        QColor text, ground;
        double ratio;
    } cases[] = {{Qt::black, Qt::white, 21},
                 {Qt::white, Qt::white, 1},
                 {QColor("#767676"), Qt::white, 4.54},
                 {QColor("#777777"), Qt::white, 4.48},
                 {QColor(0, 0, 0, 128), Qt::white, 4.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(contrastRatio(c.text, c.ground), c.ratio, 0.01)
            << c.text.name(QColor::HexArgb).toStdString();
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), contrastRatio(Qt::black, Qt::white));
}

// A colour that reads already is kept; one that does not is taken toward black on a light ground and
// toward white on a dark one until it reads, keeping its hue.
TEST(Legibility, AFaintColourIsTakenFarEnoughToRead) {
    const QColor green("#28CD41"), orange("#FF9500"), navy("#0D2B6B");
    for (const QColor& ground : {QColor(Qt::white), QColor("#1E1E1E"), QColor("#F0F0F0"), QColor("#3A3A3A")})
        for (const QColor& text : {green, orange, navy}) {
            SCOPED_TRACE(text.name().toStdString() + " on " + ground.name().toStdString());
            const QColor shown = legibleOn(text, ground);
            EXPECT_GE(contrastRatio(shown, ground), kLegibleContrast);
            if (contrastRatio(text, ground) >= kLegibleContrast)
                EXPECT_EQ(shown, text);
            else
                EXPECT_NEAR(shown.hueF(), text.hueF(), 0.03);
        }
}

}  // namespace
}  // namespace wharfside::testing
