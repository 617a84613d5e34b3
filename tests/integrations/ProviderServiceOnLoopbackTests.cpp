/*
 * Runs one paired consumer against the service over real loopback servers, with background work
 * and the system clock. The service answers on the main thread, so the consumer's blocking calls
 * go to another thread through onConsumerThread while spinUntil keeps the event loop going. Only
 * the scheduler stays manual: what waits on it moves when the test advances it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <future>

#include "ProviderServiceWorld.h"
#include "parley/core/HandlerCapacity.h"

namespace wharfside::testing {
namespace {

namespace docks = parley::contracts::WharfsideDocks;

// Runs the main loop until the condition holds (false after 10 s).
bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // Looked at only between passes, so the condition itself must not block.
        if (clock.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void spinFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A consumer's blocking call, made on a thread of its own while the main loop answers it.
template <class Call>
auto onConsumerThread(Call call) {
    // The call may capture the test's locals by reference, as this function does not return before
    // the call has ended.
    auto result = std::async(std::launch::async, std::move(call));
    EXPECT_TRUE(
        spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
}

class ProviderServiceOnLoopback : public ::testing::Test {
  protected:
    // Drops the service first, then runs the loop until no handler is retained, while the dock
    // world still exists. The count is shared by the process, so leftovers would reach into later
    // tests.
    ~ProviderServiceOnLoopback() override {
        service.reset();
        spinUntil([] { return parley::HandlerCapacity::shared().retained() == 0; });
    }

    DockWorld world;
    std::shared_ptr<MemoryPersistence> persistence = std::make_shared<MemoryPersistence>();
    std::unique_ptr<Service> service;
};

TEST_F(ProviderServiceOnLoopback, APairedConsumerReadsHidesADockAndIsToldOfTheChangeOnce) {
    auto& first = world.addDock({}, [](DockState& s) { s.setCustomName("First"); });
    world.addDock({}, [](DockState& s) { s.setCustomName("Second"); });
    // All three scopes are needed: the default of consumerRecord is read alone, and the test also
    // hides a dock and subscribes.
    const auto record =
        consumerRecord(1, companionIdentity(), "Tidewalk",
                       {"wharfside.docks.read", "wharfside.docks.control", "wharfside.docks.observe"});
    persistence->stored = {record};
    service = std::make_unique<Service>(Service::Collaborators{
        std::make_shared<parley::IntegrationStore>(persistence), parley::ParleyProvider::loopbackServers(),
        world.context, platform::NotificationCenter::shared(), world.scheduler.manual,
        platform::Clock::system(), Service::BlockingWork::background()});
    service->start();
    ASSERT_TRUE(spinUntil([&] { return service->isReady() && !service->busy(); }));
    // Stops the test here if the pairing is not served, since at() below would throw.
    ASSERT_TRUE(service->endpoints().contains(record.credential.id()));

    const auto transport = std::make_shared<parley::ParleyClient>(
        service->endpoints().at(record.credential.id()), record.credential);
    const docks::WharfsideDocksClient client(transport);
    const auto snapshot = onConsumerThread([&] {
        client.connect();
        return client.subscribe();
    });
    ASSERT_EQ(snapshot.docks.size(), 2u);
    EXPECT_EQ(snapshot.docks[0].name, "First");
    EXPECT_EQ(snapshot.docks[1].name, "Second");

    const auto result = onConsumerThread([&] {
        return client.setVisibility(docks::SetDockVisibilityRequest(
            {docks::DockVisibilityChange(first.state->id(), docks::DockVisibilityAction::hide)}));
    });
    ASSERT_EQ(result.outcomes.size(), 1u);
    EXPECT_EQ(result.outcomes[0].status, docks::DockVisibilityStatus::applied);
    EXPECT_FALSE(first.window->isDockVisible);

    // Lets a publication that waits on the manual scheduler go out.
    world.scheduler.advance(0.3);
    const auto event = onConsumerThread([&] {
        std::stop_source limit;
        // Gives up after 100 sleeps of 50 ms, about 5 s. When the event comes sooner, the
        // jthread's destructor stops the loop and joins; declared after `limit`, it ends before
        // it.
        std::jthread watchdog([&limit](std::stop_token done) {
            for (int i = 0; i < 100 && !done.stop_requested(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            limit.request_stop();
        });
        return transport->events()->next(limit.get_token());
    });
    ASSERT_TRUE(event);
    const auto changed =
        std::get<docks::WharfsideDocksClient::Events::changed>(client.decodeEvent(*event)).value;
    // The change is published as the revision right after the reply's: a reply with 7 means an
    // event with 8.
    EXPECT_EQ(changed.revision, result.revision + 1);
    EXPECT_FALSE(changed.docks[0].isVisible);
    // The request's own publication and the settings service's notification made one event.
    world.scheduler.advance(1);
    // Time enough for a second event to arrive.
    spinFor(500);
    EXPECT_EQ(transport->events()->waiting(), 0u);
    // The subscription and the visibility request; connecting is not a contract call.
    EXPECT_EQ(service->callCount(), 2);
    transport->close();
}

}  // namespace
}  // namespace wharfside::testing
