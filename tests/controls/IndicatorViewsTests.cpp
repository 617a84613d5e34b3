/*
 * Checks the small indicator widgets and the named symbols they draw. The badge and the
 * orientation tag are read through their text and symbol names, then one badge is rendered to tell
 * its faint plate from its ink. The colour dot and the symbols are judged by the alpha of chosen
 * pixels on a transparent image, where untouched pixels stay at 0.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <limits>

#include "ControlsTestSupport.h"
#include "controls/ColorIndicatorView.h"
#include "controls/IconSizeBadgeView.h"
#include "controls/NamedSymbol.h"
#include "controls/OrientationIndicatorView.h"

namespace wharfside {
namespace {

TEST(IconSizeBadgeView, NamesTheSizeClassAndTruncatesThePixels) {
    // Each class starts at its lower bound: below 35 is small, from 35 medium, from 50 large and
    // from 65 extra large. The class uses the untruncated size, so 34.9 is small and shows 34.
    // Negative sizes fall to extra large, and -0.5 truncates toward zero to 0px. NaN, infinity and
    // 1e300 have no usable whole number, so the pixel part is left out.
    const struct {
        double size;
        const char* text;
    } cases[] = {
        {0, "Small (0px)"},
        {34.9, "Small (34px)"},
        {35, "Medium (35px)"},
        {47.9, "Medium (47px)"},
        {49.99, "Medium (49px)"},
        {50, "Large (50px)"},
        {64.5, "Large (64px)"},
        {65, "Extra Large (65px)"},
        {512, "Extra Large (512px)"},
        {-1, "Extra Large (-1px)"},
        {-0.5, "Extra Large (0px)"},
        {std::nan(""), "Extra Large"},
        {std::numeric_limits<double>::infinity(), "Extra Large"},
        {1e300, "Extra Large"},
    };
    for (const auto& c : cases) {
        IconSizeBadgeView badge(c.size);
        EXPECT_EQ(badge.text().toStdString(), c.text) << c.size;
        EXPECT_EQ(badge.symbol(), "arrow.up.left.and.arrow.down.right");
    }
    IconSizeBadgeView badge(20);
    // Changing the size must refresh the caption of an existing badge, here from small to large.
    badge.setIconSize(55);
    EXPECT_EQ(badge.text().toStdString(), "Large (55px)");
}

TEST(OrientationIndicatorView, ShowsSideArrowsOnlyForHorizontal) {
    OrientationIndicatorView tag(DockOrientation::horizontal);
    EXPECT_EQ(tag.text().toStdString(), "Horizontal");
    EXPECT_EQ(tag.symbol(), "arrow.left.and.right");
    tag.setOrientation(DockOrientation::vertical);
    EXPECT_EQ(tag.text().toStdString(), "Vertical");
    EXPECT_EQ(tag.symbol(), "arrow.up.and.down");
    // The tag grows with its text and keeps room for the symbol and padding.
    EXPECT_GT(tag.sizeHint().width(), 6 + 11 + 4 + 6);
}

TEST(IndicatorTag, PaintsItsSymbolAndTextOnAFaintPlate) {
    IconSizeBadgeView badge(48);
    badge.resize(badge.sizeHint());
    const QImage image = testing::rendered(badge);
    // One pixel in from the left at half height lies in the padding, where only the plate is
    // drawn.
    const QColor plate = image.pixelColor(1, image.height() / 2);
    EXPECT_GT(plate.alpha(), 0);
    EXPECT_LT(plate.alpha(), 40) << "the plate is the text colour at 5 %";
    int inked = 0;
    // Five per cent of 255 is about 13, so an alpha above 60 cannot come from the plate alone and
    // must be symbol or caption.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) inked += image.pixelColor(x, y).alpha() > 60;
    EXPECT_GT(inked, 20) << "symbol and caption draw over the plate";
}

TEST(ColorIndicatorView, AClearColourStillShowsItsOutline) {
    ColorIndicatorView dot(Color::clear(), 16);
    // No resize is called: the dot takes its size from the diameter, here and again after
    // setDiameter.
    EXPECT_EQ(dot.size(), QSize(16, 16));
    const QImage clear = testing::rendered(dot);
    EXPECT_GT(clear.pixelColor(0, 8).alpha(), 0) << "the rim";
    EXPECT_GT(clear.pixelColor(8, 0).alpha(), 0);
    EXPECT_EQ(clear.pixelColor(8, 8).alpha(), 0) << "the clear middle";
    // The corner is about 11 from the centre at (8, 8), well beyond the radius of 8.
    EXPECT_EQ(clear.pixelColor(0, 0).alpha(), 0) << "outside the circle";

    dot.setColor({1, 0, 0, 1});
    dot.setDiameter(48);
    EXPECT_EQ(dot.size(), QSize(48, 48));
    EXPECT_TRUE(testing::near(testing::rendered(dot).pixelColor(24, 24), QColor(255, 0, 0)));
}

TEST(NamedSymbol, DrawsEverySymbolTheControlsName) {
    for (const char* name :
         {"arrow.left.and.right", "arrow.up.and.down", "arrow.up.left.and.arrow.down.right",
          "rectangle.tophalf.inset.filled", "rectangle.bottomhalf.inset.filled",
          "rectangle.lefthalf.inset.filled", "rectangle.righthalf.inset.filled", "lock.fill", "trash"}) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        EXPECT_TRUE(paintNamedSymbol(painter, name, QRectF(0, 0, 24, 24), Qt::black)) << name;
        // The painter is ended before the pixels are read, so that all drawing has reached the
        // image.
        painter.end();
        int inked = 0;
        for (int x = 0; x < 24; ++x)
            for (int y = 0; y < 24; ++y) inked += image.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(inked, 20) << name;
        EXPECT_FALSE(namedSymbolIcon(name).isNull()) << name;
    }
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // An unknown name is reported by the return value, and the icon lookup answers with a null
    // icon, so callers can leave the symbol out.
    EXPECT_FALSE(paintNamedSymbol(painter, "no.such.symbol", QRectF(0, 0, 24, 24), Qt::black));
    EXPECT_TRUE(namedSymbolIcon("no.such.symbol").isNull());
}

// The halves of the edge symbols are where their names say.
TEST(NamedSymbol, EdgeRectanglesFillTheirNamedHalf) {
    // The two points of each case mirror each other about the centre at 50, for example y 35 and
    // 65 for the top half, so a symbol filled on the wrong side fails both checks.
    const struct {
        const char* name;
        QPoint filled, empty;
    } cases[] = {
        {"rectangle.tophalf.inset.filled", {50, 35}, {50, 65}},
        {"rectangle.bottomhalf.inset.filled", {50, 65}, {50, 35}},
        {"rectangle.lefthalf.inset.filled", {30, 50}, {70, 50}},
        {"rectangle.righthalf.inset.filled", {70, 50}, {30, 50}},
    };
    for (const auto& c : cases) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintNamedSymbol(painter, c.name, QRectF(0, 0, 100, 100), Qt::black);
        painter.end();
        // Full alpha shows that the point lies inside the solid half and not on a softened edge,
        // while 0 at the other shows that the rest of the frame is left open.
        EXPECT_EQ(image.pixelColor(c.filled).alpha(), 255) << c.name;
        EXPECT_EQ(image.pixelColor(c.empty).alpha(), 0) << c.name;
    }
}

}  // namespace
}  // namespace wharfside
