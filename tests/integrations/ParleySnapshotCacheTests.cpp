// The snapshot that contract reads are answered with: one build on the main thread per change of the
// docks, shared by every read, and reads that cost the main thread nothing in between.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <vector>

#include "bridge/MCPHostError.h"
#include "integrations/ParleySnapshotCache.h"
#include "parley/core/Deadline.h"
#include "parley/core/ParleyError.h"

namespace wharfside::testing {
namespace {

// Pumps the main thread's events until every read is answered (at most 20 s).
template <class T>
bool answeredWhilePumping(std::vector<std::future<T>>& reads) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (auto& read : reads)
        while (read.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > until) return false;
            QCoreApplication::processEvents();
        }
    return true;
}

class ParleySnapshotCacheTest : public ::testing::Test {
  protected:
    // A snapshot that tells which build made it.
    parley::JSONValue build() {
        EXPECT_TRUE(QCoreApplication::instance()->thread() == QThread::currentThread());
        if (failing) parley::fail(parley::ParleyError::unavailable);
        return parley::JSONValue::integer(++builds);
    }
    std::future<parley::JSONValue> readElsewhere(std::stop_token cancellation = {}) {
        return std::async(std::launch::async, [this, cancellation] {
            return cache->current([this] { return build(); }, cancellation);
        });
    }

    std::shared_ptr<ParleySnapshotCache> cache = std::make_shared<ParleySnapshotCache>();
    std::atomic<int> builds = 0;
    bool failing = false;
};

TEST_F(ParleySnapshotCacheTest, ReadsShareOneBuildPerChange) {
    // Many reads at once from the provider's threads: one build on the main thread answers them all.
    std::vector<std::future<parley::JSONValue>> reads;
    for (int i = 0; i < 16; ++i) reads.push_back(readElsewhere());
    ASSERT_TRUE(answeredWhilePumping(reads));
    for (auto& read : reads) EXPECT_EQ(read.get(), parley::JSONValue::integer(1));
    EXPECT_EQ(builds, 1);

    // Until the docks change, reads need nothing of the main thread, which does not run here.
    for (int i = 0; i < 16; ++i) {
        auto read = readElsewhere();
        ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        EXPECT_EQ(read.get(), parley::JSONValue::integer(1));
    }
    // A change: the next read builds again, on the main thread (here the caller).
    cache->invalidate();
    EXPECT_EQ(cache->current([this] { return build(); }), parley::JSONValue::integer(2));
    EXPECT_EQ(cache->current([this] { return build(); }), parley::JSONValue::integer(2));
    EXPECT_EQ(builds, 2);

    // A publication's snapshot serves the reads after it, unless the docks changed since it was built.
    const auto built = cache->generation();
    cache->offer(built, parley::JSONValue::integer(10));
    EXPECT_EQ(cache->current([this] { return build(); }), parley::JSONValue::integer(10));
    cache->invalidate();
    cache->offer(built, parley::JSONValue::integer(11));
    EXPECT_EQ(cache->current([this] { return build(); }), parley::JSONValue::integer(3));
}

TEST_F(ParleySnapshotCacheTest, AFailedBuildFailsItsReadsAndTheNextReadBuildsAgain) {
    failing = true;
    std::vector<std::future<parley::JSONValue>> reads;
    for (int i = 0; i < 4; ++i) reads.push_back(readElsewhere());
    ASSERT_TRUE(answeredWhilePumping(reads));
    for (auto& read : reads) EXPECT_THROW(read.get(), MCPHostError);
    failing = false;
    EXPECT_EQ(cache->current([this] { return build(); }), parley::JSONValue::integer(1));
}

TEST_F(ParleySnapshotCacheTest, AReadWaitingForTheMainThreadEndsWithItsConsumer) {
    std::stop_source gone;
    auto read = readElsewhere(gone.get_token());
    gone.request_stop();
    ASSERT_EQ(read.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_THROW(read.get(), parley::CancellationError);
    // Whether or not its build began, the next read gets one snapshot.
    std::vector<std::future<parley::JSONValue>> next;
    next.push_back(readElsewhere());
    ASSERT_TRUE(answeredWhilePumping(next));
    EXPECT_EQ(next[0].get(), parley::JSONValue::integer(1));
    EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace wharfside::testing
