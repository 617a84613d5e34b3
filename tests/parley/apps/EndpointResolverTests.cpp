// Endpoint answers with a fake workspace: the consumer's requests and the replies it takes, and what
// the provider answers and to whom.
#include <gtest/gtest.h>

#include <errno.h>

#include <future>
#include <set>
#include <variant>

#include "ConnectionTestSupport.h"
#include "parley/apps/EndpointResolver.h"
#include "parley/core/ParleyError.h"
#include "platform/AsciiCase.h"

namespace wharfside::testing {
namespace {

using parley::EndpointResolver;
using parley::ParleyError;

// Plays both sides of the endpoint exchange against a fake workspace that records the URLs it is
// asked to open. For the consumer, resolve blocks on a thread of its own, so a test waits for the
// opened connect URL, takes its request item and passes a reply to handle, which ends the wait.
// Deadlines come from a manual timer source and pass when a test advances it. For the provider,
// makeReply turns a connect URL into a reply or nothing, and respond also looks up the running
// callback application and opens the reply there; both are static and need no resolver.
const Uuid kPairing = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
const std::filesystem::path kProviderEntry = "/usr/share/applications/com.example.Provider.desktop";

// A workspace that keeps what it was asked to open and fails when told to.
class FakeWorkspace {
  public:
    struct Opened {
        std::string url;
        std::filesystem::path application;
    };

    EndpointResolver::Workspace workspace() {
        return {.open =
                    [this](const std::string& url, const std::filesystem::path& application,
                           std::function<void(int)> failed) {
                        {
                            std::lock_guard guard(lock);
                            opened.push_back({url, application});
                        }
                        // Runs after the lock is let go, on the thread that called open, so the
                        // hook may itself call all() and finds the URL already recorded.
                        if (onOpen) onOpen(url);
                        // The failure comes from another thread and may arrive after open has
                        // returned. The callback and the code are copied into that thread because
                        // it is detached and can outlast this call.
                        if (failure) std::thread([failed, code = *failure] { failed(code); }).detach();
                    },
                .runningApplicationURL =
                    [this](std::string_view bundleID) -> std::optional<std::filesystem::path> {
                    const auto it = running.find(std::string(bundleID));
                    if (it == running.end()) return std::nullopt;
                    return it->second;
                }};
    }

    std::vector<Opened> all() {
        std::lock_guard guard(lock);
        return opened;
    }

    std::mutex lock;
    std::vector<Opened> opened;
    std::optional<int> failure;
    std::function<void(const std::string& url)> onOpen;
    std::map<std::string, std::filesystem::path> running;
};

class Endpoints : public ::testing::Test {
  protected:
    // Folds the three ways resolve can end into one value: a port, a Parley error, or true for a
    // cancelled wait. The future comes from std::async with launch::async, so its destructor
    // blocks until resolve has returned; a request left unanswered would hang the test there, as
    // the manual timers do not run out alone.
    std::future<std::variant<std::uint16_t, ParleyError, bool>> resolveAsync(
        std::stop_token cancellation = {}) {
        return std::async(
            std::launch::async, [this, cancellation]() -> std::variant<std::uint16_t, ParleyError, bool> {
                try {
                    return resolver.resolve(kPairing, kProviderEntry, "com.example.Consumer", cancellation);
                } catch (const MCPHostError& error) {
                    return *parley::parleyErrorOf(error);
                } catch (const parley::CancellationError&) {
                    return true;
                }
            });
    }
    // The request of the n-th connect message opened.
    std::string requestOf(std::size_t index) {
        // The open happens on the resolving thread, so wait for it first. Indexes count all opens
        // since the test began, finished requests included.
        EXPECT_TRUE(eventually([&] { return workspace.all().size() > index; }));
        return itemsOf(workspace.all().at(index).url).at("request");
    }
    static std::string endpoint(const std::string& query) {
        return "parley-spike-consumer://endpoint?" + query;
    }

    // Declared before the resolver, which keeps callbacks pointing into it: members are destroyed
    // in reverse order, so the resolver goes first.
    FakeWorkspace workspace;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    EndpointResolver resolver{workspace.workspace(), timers};
};

TEST_F(Endpoints, ARequestAsksTheProviderAndTakesTheFirstReply) {
    auto port = resolveAsync();
    const auto request = requestOf(0);
    const auto opened = workspace.all().at(0);
    EXPECT_EQ(opened.application, kProviderEntry);
    // Items in the order request, pairing, callback.
    EXPECT_EQ(opened.url, "parley-spike-provider://connect?request=" + request +
                              "&pairing=" + kPairing.toString() + "&callback=com.example.Consumer");
    EXPECT_EQ(Uuid::parse(request)->toString(), request);
    resolver.handle(endpoint("request=" + request + "&port=8080"));
    EXPECT_EQ(std::get<std::uint16_t>(port.get()), 8080);
    // A second reply finds nothing waiting.
    resolver.handle(endpoint("request=" + request + "&port=9090"));
    EXPECT_EQ(resolver.pendingCount(), 0u);

    // A reply that comes before the wait begins still counts.
    workspace.onOpen = [this](const std::string& url) {
        // Answers from inside open, on the resolving thread itself, so resolve cannot have begun
        // to wait yet.
        resolver.handle(endpoint("port=7070&request=" + itemsOf(url).at("request")));
    };
    auto early = resolveAsync();
    EXPECT_EQ(std::get<std::uint16_t>(early.get()), 7070);
}

TEST_F(Endpoints, AReplyMustBeAnEndpointOfTwoItemsWithAPort) {
    auto port = resolveAsync();
    const auto request = requestOf(0);
    // Each of these must leave the request waiting: ports outside 1 to 65535 or not plain numbers,
    // a missing port, a third item, a well-formed request nobody waits for, and a scheme or host
    // in another letter case. One that used the request up would also spoil the proper reply after
    // the loop.
    for (const std::string& ignored : std::vector<std::string>{
             endpoint("request=" + request + "&port=0"),
             endpoint("request=" + request + "&port="),
             endpoint("request=" + request + "&port"),
             endpoint("request=" + request + "&port=65536"),
             endpoint("request=" + request + "&port=-1"),
             endpoint("request=" + request + "&port=-0"),
             endpoint("request=" + request + "&port=80a"),
             endpoint("request=" + request + "&port=80&extra=1"),
             endpoint("request=" + request + "&request=" + request),
             endpoint("request=" + Uuid::generate().toString() + "&port=80"),
             endpoint("request=R&port=80"),
             "parley-spike-consumer://Endpoint?request=" + request + "&port=80",
             "PARLEY-SPIKE-CONSUMER://endpoint?request=" + request + "&port=80",
             "parley-spike-provider://endpoint?request=" + request + "&port=80",
             "parley-spike-consumer://endpoint",
             "not a url",
         }) {
        resolver.handle(ignored);
        EXPECT_EQ(resolver.pendingCount(), 1u) << ignored;
    }
    // Leading zeros and a plus sign read as the same port, in either order of the items; the path and
    // fragment are not looked at.
    resolver.handle("parley-spike-consumer://endpoint/any?port=+0080&request=" + request + "#x");
    EXPECT_EQ(std::get<std::uint16_t>(port.get()), 80);
    auto lower = resolveAsync();
    // Index 1, as the first request's open is still on record. In lower case the text differs from
    // what was sent, so the reply has to be matched by UUID value.
    std::string lowerRequest = requestOf(1);
    for (char& c : lowerRequest) c = asciiLower(c);
    resolver.handle(endpoint("request=" + lowerRequest + "&port=65535"));
    EXPECT_EQ(std::get<std::uint16_t>(lower.get()), 65535);
}

TEST_F(Endpoints, FourWaitAtOnceAndEachEndsAtItsDeadlineOrFailure) {
    std::vector<std::future<std::variant<std::uint16_t, ParleyError, bool>>> waiting;
    for (int i = 0; i < 4; ++i) waiting.push_back(resolveAsync());
    // Both conditions are needed: opening and arming happen on the resolving threads, and a timer
    // armed after the advance further down would get a later deadline than the others.
    ASSERT_TRUE(eventually([&] { return workspace.all().size() == 4 && timers->armed() == 4; }));
    EXPECT_EQ(std::get<ParleyError>(resolveAsync().get()), ParleyError::busy);
    EXPECT_EQ(workspace.all().size(), 4u);

    // One ends; a new one is taken.
    resolver.handle(endpoint("request=" + requestOf(0) + "&port=1"));
    ASSERT_TRUE(eventually([&] { return resolver.pendingCount() == 3 && timers->armed() == 3; }));
    std::stop_source stop;
    auto cancelled = resolveAsync(stop.get_token());
    // Five opened in all, the busy one not among them, and four timers armed again. Waiting for
    // this makes the stop arrive while the request is under way, not before it was opened.
    ASSERT_TRUE(eventually([&] { return workspace.all().size() == 5 && timers->armed() == 4; }));
    stop.request_stop();
    EXPECT_TRUE(std::get<bool>(cancelled.get()));

    // The others end at 15 s, not before.
    timers->advance(14.9);
    EXPECT_EQ(resolver.pendingCount(), 3u);
    // The timers were all armed before the manual time first moved, so 14.9 s left them waiting
    // and 0.1 s more brings them to 15.
    timers->advance(0.1);
    // The four threads open in no fixed order, so the request answered with port 1 need not be
    // that of waiting[0]. A multiset compares the outcomes whatever their order.
    std::multiset<std::string> outcomes;
    for (auto& one : waiting) {
        const auto outcome = one.get();
        outcomes.insert(std::holds_alternative<std::uint16_t>(outcome)
                            ? "port " + std::to_string(std::get<std::uint16_t>(outcome))
                            : std::string(toRaw(std::get<ParleyError>(outcome))));
    }
    EXPECT_EQ(outcomes, (std::multiset<std::string>{"port 1", "timedOut", "timedOut", "timedOut"}));
    EXPECT_EQ(resolver.pendingCount(), 0u);

    // A provider that cannot be opened is unavailable at once, not at the deadline.
    workspace.failure = ENOENT;
    // No timer is advanced here, so the result can come only through the failure callback.
    EXPECT_EQ(std::get<ParleyError>(resolveAsync().get()), ParleyError::unavailable);
    EXPECT_EQ(resolver.pendingCount(), 0u);
}

TEST(EndpointReply, OnlyAStrictConnectForThePairingIsAnswered) {
    const std::string request = "7C9E6679-7425-40DE-944B-E07FC1F90AE7";
    const auto connect = [](const std::string& query) { return "parley-spike-provider://connect?" + query; };
    const std::string good =
        connect("request=" + request + "&pairing=" + kPairing.toString() + "&callback=com.example.C");
    const auto reply = EndpointResolver::makeReply(good, kPairing, 4242, std::nullopt);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->url, "parley-spike-consumer://endpoint?port=4242&request=" + request);
    EXPECT_EQ(reply->callback, "com.example.C");

    // The request is echoed as it came.
    std::string lower = request;
    for (char& c : lower) c = asciiLower(c);
    EXPECT_EQ(EndpointResolver::makeReply(
                  connect("request=" + lower + "&pairing=" + kPairing.toString() + "&callback=com.example.C"),
                  kPairing, 80, std::nullopt)
                  ->url,
              "parley-spike-consumer://endpoint?port=80&request=" + lower);

    // Unlike the request, the pairing is compared as text: kPairing holds letters, so its
    // lower-case form is the same UUID but another string, and it goes unanswered.
    std::string lowerPairing = kPairing.toString();
    for (char& c : lowerPairing) c = asciiLower(c);
    const auto with = [&](const std::string& callback) {
        return connect("request=" + request + "&pairing=" + kPairing.toString() + "&callback=" + callback);
    };
    // Each row departs from a connect that is answered. The lengths sit one past their limits: 513
    // bytes for 512, 256 for 255, and padding that brings the whole URL to 2049 for 2048.
    const struct {
        const char* what;
        std::string url;
    } unanswered[] = {
        {"the pairing in lower case",
         connect("request=" + request + "&pairing=" + lowerPairing + "&callback=c.d")},
        {"another pairing",
         connect("request=" + request + "&pairing=" + Uuid::generate().toString() + "&callback=c.d")},
        {"a request that is no UUID", connect("request=R&pairing=" + kPairing.toString() + "&callback=c.d")},
        {"an extra item", good + "&extra=1"},
        {"a path", "parley-spike-provider://connect/x?" + good.substr(good.find('?') + 1)},
        {"a fragment", good + "#f"},
        {"a value over 512 bytes", with(std::string(513, 'c'))},
        {"over 2048 bytes", good + std::string(2049 - good.size(), 'c')},
        {"a callback of 256 bytes", with(std::string(256, 'c'))},
        {"an empty callback", with("")},
        {"a callback with an underscore", with("com.example_C")},
        {"a callback with a space", with("com.example%20C")},
        {"the consumer scheme", "parley-spike-consumer://connect?" + good.substr(good.find('?') + 1)},
    };
    for (const auto& c : unanswered)
        EXPECT_FALSE(EndpointResolver::makeReply(c.url, kPairing, 4242, std::nullopt)) << c.what;
    EXPECT_TRUE(EndpointResolver::makeReply(with(std::string(255, 'c')), kPairing, 4242, std::nullopt));
    EXPECT_FALSE(EndpointResolver::makeReply(good, kPairing, 0, std::nullopt));
    // An allowed set must hold the callback.
    EXPECT_TRUE(
        EndpointResolver::makeReply(good, kPairing, 1, std::set<std::string>{"com.example.C", "x.y"}));
    // With nullopt a well-formed callback needs no listing, as above; a set restricts the answer
    // to its members, so an empty set lets none through.
    EXPECT_FALSE(EndpointResolver::makeReply(good, kPairing, 1, std::set<std::string>{"x.y"}));
    EXPECT_FALSE(EndpointResolver::makeReply(good, kPairing, 1, std::set<std::string>{}));
}

TEST(EndpointReply, TheAnswerGoesToTheOneRunningCallbackApplication) {
    FakeWorkspace workspace;
    const auto answer = [&](std::string_view url) {
        EndpointResolver::respond(workspace.workspace(), url, kPairing, 4242, std::nullopt);
    };
    const std::string request = Uuid::generate().toString();
    const std::string connect = "parley-spike-provider://connect?request=" + request +
                                "&pairing=" + kPairing.toString() + "&callback=com.example.C";
    // Not running, or running more than once (the lookup gives nothing): no reply.
    answer(connect);
    EXPECT_TRUE(workspace.all().empty());
    workspace.running["com.example.C"] = "/home/u/.local/share/applications/com.example.C.desktop";
    answer(connect);
    ASSERT_EQ(workspace.all().size(), 1u);
    // The reply is opened with the location the lookup gave; the connect URL itself holds just the
    // callback's identifier.
    EXPECT_EQ(workspace.all()[0].application, workspace.running["com.example.C"]);
    EXPECT_EQ(workspace.all()[0].url, "parley-spike-consumer://endpoint?port=4242&request=" + request);
    // Messages for another pairing, or of another kind, are no business of this one.
    EndpointResolver::respond(workspace.workspace(), connect, Uuid::generate(), 4242, std::nullopt);
    answer("parley-spike-provider://integration-connect?request=" + request);
    EXPECT_EQ(workspace.all().size(), 1u);
}

}  // namespace
}  // namespace wharfside::testing
