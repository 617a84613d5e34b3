// The desktop's pictures of paths read on the file readers: one reading per path however many ask, a
// stand-in for those who asked once a reading is past its deadline, and the picture for all of them
// when it comes, while a hung path holds one reader and the other goes on reading.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <memory>
#include <vector>

#include "../support/Spin.h"
#include "../support/StallingFileIcons.h"
#include "platform/FileIcons.h"
#include "platform/sim/ManualScheduler.h"

namespace wharfside::testing {
namespace {

bool isPicture(const QImage& image, const StallingFileIcons& icons) {
    return !image.isNull() && image.pixelColor(0, 0) == icons.picture().pixelColor(0, 0);
}

TEST(FileIconReading, AHungPathHoldsOneReaderAndItsAskersGetAStandInThenThePicture) {
    platform::sim::ManualScheduler scheduler;
    StallingFileIcons icons(scheduler);
    auto context = std::make_unique<QObject>();
    const std::string hung = "/disk/stalled/report.pdf";

    // Asked for again and again, as rows rebuilt on every change do.
    std::vector<std::vector<QImage>> answers(5);
    for (auto& answer : answers)
        icons.requestIcon(hung, context.get(), [&answer](const QImage& image) { answer.push_back(image); });
    std::vector<QImage> arrivals;
    QElapsedTimer clock;
    clock.start();
    const QImage now = icons.iconWithoutWaiting(
        hung, context.get(), [&](const QImage& image) { arrivals.push_back(image); }, true);
    EXPECT_LT(clock.elapsed(), 100) << "nothing waits on the file";
    EXPECT_FALSE(isPicture(now, icons)) << "a stand-in at once";
    EXPECT_TRUE(now == platform::genericFileIcon(true)) << "a folder's, as asked";

    // The hung path holds one reader: another path is read meanwhile.
    std::vector<QImage> other;
    icons.requestIcon("/disk/fine.png", context.get(), [&](const QImage& image) { other.push_back(image); });
    ASSERT_TRUE(spinUntil([&] { return !other.empty(); }, 1500)) << "one reading per path, not one per asker";
    EXPECT_TRUE(isPicture(other[0], icons));

    // At the deadline each asker gets a stand-in; who asks after it gets one at once.
    ASSERT_TRUE(spinUntil([&] { return !answers.back().empty(); },
                          platform::FileIcons::kReadDeadlineMilliseconds + 2000));
    for (const auto& answer : answers) {
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_FALSE(isPicture(answer[0], icons));
    }
    std::vector<QImage> late;
    icons.requestIcon(hung, context.get(), [&](const QImage& image) { late.push_back(image); });
    EXPECT_EQ(late.size(), 1u) << "the stand-in within the call";
    EXPECT_TRUE(arrivals.empty()) << "who shows a stand-in of their own is not given another";

    // The disk answers at last: everyone gets the picture, from the one reading.
    StallingFileIcons::release();
    ASSERT_TRUE(spinUntil([&] { return !arrivals.empty(); }));
    for (const auto& answer : answers) {
        ASSERT_EQ(answer.size(), 2u);
        EXPECT_TRUE(isPicture(answer[1], icons));
    }
    ASSERT_EQ(late.size(), 2u);
    EXPECT_TRUE(isPicture(late[1], icons));
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_TRUE(isPicture(arrivals[0], icons));
    EXPECT_EQ(StallingFileIcons::readCount(), 2) << "the hung path and the other, each once";
    const auto kept = icons.iconIfKept(hung);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(isPicture(*kept, icons));
    EXPECT_EQ(icons.callingThreadReads(), 0) << "no path was read on the main thread";
}

TEST(FileIconReading, NothingIsAnsweredOnceTheAskerIsGone) {
    platform::sim::ManualScheduler scheduler;
    StallingFileIcons icons(scheduler);
    int answers = 0;
    {
        QObject gone;
        icons.requestIcon("/disk/stalled/a.png", &gone, [&](const QImage&) { ++answers; });
        icons.iconWithoutWaiting("/disk/b.png", &gone, [&](const QImage&) { ++answers; });
    }
    StallingFileIcons::release();
    ASSERT_TRUE(spinUntil([] { return StallingFileIcons::readCount() == 2; }));
    spinFor(20);
    EXPECT_EQ(answers, 0);
    EXPECT_TRUE(icons.iconIfKept("/disk/b.png")) << "what was read is kept for the next asker";
}

}  // namespace
}  // namespace wharfside::testing
