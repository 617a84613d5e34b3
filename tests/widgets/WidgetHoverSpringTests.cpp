#include <gtest/gtest.h>

#include <QWidget>

#include "../support/Spin.h"
#include "widgets/core/WidgetHoverSpring.h"

namespace wharfside {
namespace {

using testing::spinUntil;

// A widget's growth under the pointer moves only while its scale has somewhere to go: a pointer
// passing over it faster than the first step leaves nothing ticking, and neither does a spring told
// to go where it is.
TEST(WidgetHoverSpring, TicksOnlyWhileTheScaleMoves) {
    QWidget owner;
    WidgetHoverSpring spring(owner, 1.05, 100);
    spring.setHovered(true);
    EXPECT_TRUE(spring.isMoving());
    spring.setHovered(false);
    EXPECT_EQ(spring.scale(), 1.0) << "left before the first step";
    EXPECT_FALSE(spring.isMoving()) << "an animation from 1 to 1";

    spring.springTo(1.0);
    EXPECT_FALSE(spring.isMoving());

    spring.setHovered(true);
    ASSERT_TRUE(spinUntil([&] { return !spring.isMoving(); }, 2000));
    EXPECT_DOUBLE_EQ(spring.scale(), 1.05);
    spring.springTo(1.05);
    EXPECT_FALSE(spring.isMoving()) << "already grown";
    spring.setHovered(false);
    EXPECT_TRUE(spring.isMoving()) << "back to 1";
    ASSERT_TRUE(spinUntil([&] { return !spring.isMoving(); }, 2000));
    EXPECT_DOUBLE_EQ(spring.scale(), 1.0);
}

}  // namespace
}  // namespace wharfside
