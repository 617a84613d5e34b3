/*
 * Sends press and release events straight to buttons and judges their look from images rendered at
 * rest, while held and after release. Progress runs from 0 at rest to 1 fully held, where scale is
 * 0.95 and opacity 0.8. The second test renders the styles at one common size and probes single
 * pixels where their plates, corners and shadows differ, then compares size hints.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "ControlsTestSupport.h"
#include "controls/StyledButton.h"

namespace wharfside {
namespace {

// The press test loops over this list, so a new style is covered there only once it is added here.
constexpr ButtonStyle kStyles[] = {ButtonStyle::primary, ButtonStyle::secondary,
                                   ButtonStyle::compactSecondary};

TEST(StyledButton, ShrinksAndFadesWhileHeldAndEasesBackOnRelease) {
    for (const ButtonStyle style : kStyles) {
        StyledButton button("Add Dock", style);
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
        button.resize(button.sizeHint());
        button.show();
        const QImage rest = testing::rendered(button);

        testing::sendButton(button, QEvent::MouseButtonPress);
        EXPECT_EQ(button.pressScale(), 1) << "the change is animated, not immediate";
        QElapsedTimer held;
        held.start();
        ASSERT_TRUE(testing::spinUntil([&] { return button.pressProgress() == 1; }, 2000)) << int(style);
        // The timer starts after the press has been delivered, so it can read slightly less than
        // the full animation; 20 ms of slack allows for that.
        EXPECT_GE(held.elapsed(), StyledButton::kAnimationMilliseconds - 20);
        EXPECT_DOUBLE_EQ(button.pressScale(), 0.95);
        EXPECT_DOUBLE_EQ(button.pressOpacity(), 0.8);
        const QImage pressed = testing::rendered(button);
        EXPECT_NE(pressed, rest) << int(style);
        // Scaled about the centre, the plate's edge in the middle of the left side moves inward.
        const QPoint leftEdge(4, button.height() / 2);
        // At scale 0.95 a button 120 wide draws its left end 3 pixels further in (120 × 0.05 / 2),
        // so a point 4 pixels from the edge loses coverage.
        EXPECT_GT(rest.pixelColor(leftEdge).alpha(), pressed.pixelColor(leftEdge).alpha()) << int(style);

        testing::sendButton(button, QEvent::MouseButtonRelease);
        EXPECT_EQ(clicks, 1);
        EXPECT_GT(button.pressProgress(), 0) << "eases back";
        ASSERT_TRUE(testing::spinUntil([&] { return button.pressProgress() == 0; }, 2000));
        // The image must return pixel for pixel, which is why the wait above is for a progress of
        // exactly 0 and not merely a small one.
        EXPECT_EQ(testing::rendered(button), rest) << int(style);
    }
}

TEST(StyledButton, LooksDifferByStyleAndRoomFollowsTheLabel) {
    StyledButton primary("Save", ButtonStyle::primary), secondary("Save", ButtonStyle::secondary),
        compact("Save", ButtonStyle::compactSecondary);
    // Images of different sizes compare unequal whatever they show, so all three buttons get the
    // same size before their looks are compared.
    for (StyledButton* button : {&primary, &secondary, &compact}) button->resize(primary.sizeHint());
    const QImage a = testing::rendered(primary), b = testing::rendered(secondary),
                 c = testing::rendered(compact);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // Only the primary look casts a shadow below its plate.
    const QPoint belowPlate(primary.width() / 2, primary.height() - 2);
    EXPECT_GT(a.pixelColor(belowPlate).alpha(), 0);
    EXPECT_EQ(b.pixelColor(belowPlate).alpha(), 0);
    // The compact plate's tighter corners cover a point the round corners leave out.
    const QPoint nearCorner(6, 6);
    EXPECT_GT(c.pixelColor(nearCorner).alpha(), b.pixelColor(nearCorner).alpha());

    StyledButton longer("Save All Changes", ButtonStyle::primary);
    EXPECT_GT(longer.sizeHint().width(), primary.sizeHint().width());
    EXPECT_EQ(longer.sizeHint().height(), primary.sizeHint().height());
}

}  // namespace
}  // namespace wharfside
