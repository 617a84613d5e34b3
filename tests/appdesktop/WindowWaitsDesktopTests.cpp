#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "../desktop/DesktopTestSupport.h"
#include "WindowsOnX.h"

namespace wharfside::testing {
namespace {

std::unique_ptr<QWidget> openWindow(const QString& title, int x) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    window->setGeometry(x, 200, 160, 90);
    window->show();
    return window;
}

class WindowWaitsOnX : public XServerTest {};

// A wait that runs out says what it waited for and what it saw instead: no window of the name, or
// more than one; once there is exactly one, managed, it gives that window by id.
TEST_F(WindowWaitsOnX, ARunOutWaitSaysWhatItSawAndAFoundWindowComesWithItsId) {
    OwnWindow found;
    const auto none = windowShown("Twin", found, 300);
    EXPECT_FALSE(none);
    EXPECT_TRUE(contains(none.message(), "one window named \"Twin\"")) << none.message();
    EXPECT_TRUE(contains(none.message(), "saw 0 window(s)")) << none.message();
    EXPECT_EQ(found.id, 0u);

    std::vector<std::unique_ptr<QWidget>> twins;
    twins.push_back(openWindow("Twin", 100));
    twins.push_back(openWindow("Twin", 400));
    ASSERT_TRUE(waitForWindows("Twin", 2, 10000));
    const auto two = windowShown("Twin", found, 300);
    EXPECT_FALSE(two);
    EXPECT_TRUE(contains(two.message(), "saw 2 window(s)")) << two.message();
    const auto counted = waitForWindows("Twin", 1, 300);
    EXPECT_FALSE(counted);
    EXPECT_TRUE(contains(counted.message(), "for 1 window(s) named \"Twin\" on screen; saw 2 160x90+"))
        << counted.message();
    EXPECT_TRUE(contains(counted.message(), "the window manager lists \"Twin\", \"Twin\""))
        << counted.message();

    twins.pop_back();
    ASSERT_TRUE(windowShown("Twin", found, 10000));
    EXPECT_EQ(found.id, twins.front()->winId());
    EXPECT_EQ(found.width, 160);
    EXPECT_EQ(found.now().x, found.x);
}

}  // namespace
}  // namespace wharfside::testing
