/*
 * Finds the running copies of an application, proves who they are and passes URLs to their
 * inboxes. Presence records from the service directory are only a starting point: a copy counts
 * once its inbox answers from the process named and that process runs a registered executable.
 * Identity is a separate step that rests on signatures, with the process image compared before and
 * after so that an exec in between is noticed. Sending to a proved process repeats both steps,
 * while opening at a location works on a background thread and reports failure as an errno value.
 * Those threads use this object, so its destructor stops and joins them.
 */
#include "parley/apps/ParleyApplications.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <set>

#include "bridge/MCPHostError.h"
#include "parley/core/ParleyError.h"
#include "platform/FileCallPath.h"
#include "platform/MainQueue.h"

namespace wharfside::parley {

namespace {

constexpr std::string_view kServiceTypes[] = {kProviderServiceType, kConsumerServiceType};

// Reads a whole decimal process id. The first character must be a digit, which rules out "-5", and
// parsing must reach the end of the text, which rules out "12a". "0" and numbers too large for an
// int give nothing as well, while "007" reads as 7.
std::optional<int> processIdentifier(std::string_view text) {
    int pid = 0;
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid < 1) return std::nullopt;
    return pid;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The launcher belongs to the main thread: from another thread the start runs there and is waited for.
std::vector<int> launchOnMainThread(platform::Applications& launcher, const std::filesystem::path& location,
                                    std::stop_token cancellation) {
    // Without a Qt application the launch runs right here. It must do so on the main thread too:
    // waiting there for work queued to that same thread would never end.
    if (!QCoreApplication::instance() || platform::MainQueue::isMainThread())
        return launcher.launchFile(location);
    struct Outcome {
        std::mutex lock;
        std::condition_variable_any done;
        bool finished = false;
        std::vector<int> pids;
        std::exception_ptr error;
    };
    // Shared between the queued job and the waiting thread, because a cancelled wait returns while
    // the job may still be queued or running and will write its outcome later.
    auto outcome = std::make_shared<Outcome>();
    platform::MainQueue::async([outcome, launcher = &launcher, location] {
        std::vector<int> pids;
        std::exception_ptr error;
        try {
            pids = launcher->launchFile(location);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard guard(outcome->lock);
        outcome->pids = std::move(pids);
        outcome->error = error;
        outcome->finished = true;
        outcome->done.notify_all();
    });
    // The wait returns the value of the predicate, so a launch that has finished counts even if
    // cancellation arrived as well. Cancelling ends only the wait; it does not take back the
    // queued launch.
    std::unique_lock guard(outcome->lock);
    if (!outcome->done.wait(guard, cancellation, [&] { return outcome->finished; }))
        throw CancellationError();
    // Rethrown on the calling thread, so that launch can catch a LaunchError wherever the launcher
    // ran.
    if (outcome->error) std::rethrow_exception(outcome->error);
    return outcome->pids;
}

}  // namespace

// Brings a path to one form for comparison: "." and ".." are folded first, then symbolic links are
// resolved for the part that exists. If resolving fails, the folded path is used, so the function
// still gives an answer for a location that cannot be read.
std::filesystem::path normalizedLocation(const std::filesystem::path& location) {
    std::error_code ec;
    auto resolved = std::filesystem::weakly_canonical(location.lexically_normal(), ec);
    return ec ? location.lexically_normal() : resolved;
}

// A missing first location matches nothing, so a running copy of unknown location never passes for
// the one asked for.
bool isSameApplicationLocation(const std::optional<std::filesystem::path>& first,
                               const std::filesystem::path& second) {
    return first && normalizedLocation(*first) == normalizedLocation(second);
}

// Browsing starts here for both service types, as runningApplications reads the directory's
// records of these same types.
ParleyApplications::ParleyApplications(Collaborators collaborators) : c_(std::move(collaborators)) {
    for (const auto type : kServiceTypes) c_.directory.browse(std::string(type));
}

ParleyApplications::~ParleyApplications() {
    std::list<Delivery> deliveries;
    {
        // The list is taken out under the lock but joined after its release. All threads are asked
        // to stop before the first is joined, so they wind down together and not one after the
        // other.
        std::lock_guard guard(deliveriesLock_);
        deliveries.swap(deliveries_);
    }
    // Each stops through its token and is joined as the list goes.
    for (auto& delivery : deliveries) delivery.thread.request_stop();
}

std::vector<RunningApplication> ParleyApplications::runningApplications(std::string_view bundleID) const {
    std::vector<RunningApplication> running;
    if (!isValidBundleIdentifier(bundleID)) return running;
    // A process may announce the same inbox under both service types, and the pair makes it count
    // once. Two different inboxes of one process remain two entries, which callers that want a
    // single copy treat as ambiguous. The insertion stands last in its condition, so pairs refused
    // by the earlier tests are not entered.
    std::set<std::pair<int, std::filesystem::path>> seen;
    for (const auto type : kServiceTypes) {
        for (const auto& record : c_.directory.records(std::string(type))) {
            const auto id = record.text.find("id");
            const auto pidText = record.text.find("pid");
            const auto inboxText = record.text.find("inbox");
            if (id == record.text.end() || id->second != bundleID || pidText == record.text.end() ||
                inboxText == record.text.end())
                continue;
            const auto pid = processIdentifier(pidText->second);
            const std::filesystem::path inbox = inboxText->second;
            // Only an inbox of this user's folder: a record cannot send messages elsewhere.
            if (!pid || inbox.parent_path() != c_.inboxFolder || inbox.filename() == "." ||
                inbox.filename() == ".." || !seen.emplace(*pid, inbox).second)
                continue;
            // lstat does not follow a symbolic link, so a link to a socket is refused; the entry
            // itself must be a socket owned by the effective user.
            struct stat info {};
            if (::lstat(platform::fileCallPath(inbox), &info) != 0 || !S_ISSOCK(info.st_mode) ||
                info.st_uid != ::geteuid())
                continue;
            // A record proves nothing by itself: its inbox must answer from the process it names.
            const auto listener = platform::inboxListener(inbox);
            if (!listener || listener->pid() != *pid || listener->user() != ::geteuid()) continue;
            // Nor does a claim: a process counts as the identifier's only while it runs one of the
            // identifier's registered copies.
            auto location = locationOf(*listener, bundleID);
            if (!location) continue;
            // The handle kept is the one obtained from the inbox, so later checks concern the
            // process that answered there and not merely a number from a record.
            running.push_back({*pid, listener, inbox, std::move(location)});
        }
    }
    return running;
}

std::optional<std::filesystem::path> ParleyApplications::locationOf(const platform::ProcessHandle& process,
                                                                    std::string_view bundleID) const {
    // The process is matched by the identity of its executable file and not by path. If an
    // unsigned copy matches first and a verified one later, the later one is returned; the first
    // match is the answer only when none verifies.
    const auto runs = process.executable();
    if (!runs) return std::nullopt;
    std::optional<std::filesystem::path> first;
    for (const auto& location : c_.bundles.registeredLocations(std::string(bundleID))) {
        const auto bundle = c_.bundles.open(location);
        if (!bundle || !bundle->executable || platform::fileIdentity(*bundle->executable) != runs) continue;
        // A signed copy is the one that proves the process, also behind an unsigned one of the same
        // program earlier in precedence (the user's folder comes first).
        if (!bundle->signature.empty() && c_.signatures.verify(*bundle)) return location;
        if (!first) first = location;
    }
    return first;
}

std::optional<AuthenticatedAppMessage> ParleyApplications::receive(
    std::string_view url, const platform::InboxDelivery* delivery) const {
    // The URL must equal the one delivered, and the sender's image must have come with the
    // delivery, because verifiedSender compares it with what the process runs now. Without either
    // there is no message.
    if (!delivery || !delivery->sender || !delivery->senderImage || url.size() > kMaximumURLBytes ||
        delivery->url != url)
        return std::nullopt;
    try {
        return AuthenticatedAppMessage{std::string(url),
                                       verifiedSender(delivery->sender, delivery->senderImage)};
    } catch (const std::exception&) {
        // A sender that cannot be proved gives the same empty result as a malformed delivery; the
        // reason is not passed on.
        return std::nullopt;
    }
}

VerifiedApplication ParleyApplications::verifiedSender(
    std::shared_ptr<const platform::ProcessHandle> process,
    const std::optional<platform::ProcessImage>& image) const {
    // An image given by the caller must still be the current one, so a process that has since run
    // another program is refused. Without one, only the comparison at the end guards against a
    // change.
    const auto before = process ? process->image() : std::nullopt;
    if (!before || process->pid() < 1 || (image && before != image)) fail(ParleyError::permissionDenied);
    const auto runs = before->executable;
    std::optional<VerifiedApplication> proved;
    // The search goes on after the first proof, since a later bundle with the same executable may
    // prove another identity. Matches proving A and A give the first location; matches proving A
    // and B are refused.
    for (const auto& bundle : c_.bundles.signedBundles()) {
        if (!bundle.executable || platform::fileIdentity(*bundle.executable) != runs) continue;
        const auto identity = c_.signatures.verify(*process, bundle);
        if (!identity || !isValidBundleIdentifier(identity->identifier) ||
            !isValidTeamIdentifier(identity->team))
            continue;
        const AppIdentity found{identity->identifier, identity->team};
        // Copies of one identity: the first in precedence. Different identities sharing one
        // program: none can be told from the other.
        if (proved && proved->identity != found) fail(ParleyError::permissionDenied);
        if (!proved) proved = VerifiedApplication{found, bundle.location, process->pid(), process, before};
    }
    // The program proved is the one that ran before: no exec came between.
    if (!proved || process->image() != before) fail(ParleyError::permissionDenied);
    return *proved;
}

// Lists the identifiers that matching signed bundles carry, without verifying a signature here, so
// it is no proof of identity. An identifier appears once for each matching bundle, and the list is
// empty when the executable cannot be determined.
std::vector<std::string> ParleyApplications::identifiersRunBy(const platform::ProcessHandle& process) const {
    const auto runs = process.executable();
    std::vector<std::string> identifiers;
    if (!runs) return identifiers;
    for (const auto& bundle : c_.bundles.signedBundles())
        if (bundle.executable && platform::fileIdentity(*bundle.executable) == runs)
            identifiers.push_back(bundle.identifier);
    return identifiers;
}

platform::ForeignCode ParleyApplications::foreignCode(const platform::ProcessHandle& process,
                                                      const platform::CodeTrust& trust) const {
    const auto runs = process.executable();
    // Stays refused when the executable cannot be determined or no signed bundle matches it.
    auto compiled = platform::CompiledCode::refused;
    for (const auto& bundle : c_.bundles.signedBundles()) {
        if (!runs || !bundle.executable || platform::fileIdentity(*bundle.executable) != runs) continue;
        if (bundle.compilesCode) compiled = platform::CompiledCode::declared;
        // The first matching bundle decides, whether or not it declares compiled code; a later
        // bundle with the same executable cannot change the answer.
        break;
    }
    return process.foreignCode(trust, compiled);
}

VerifiedApplication ParleyApplications::verifiedRunning(const RunningApplication& running,
                                                        const AppIdentity& identity) const {
    // Taken before the bundle is opened and compared again after the signature check, so the proof
    // and the returned image belong to the same program.
    const auto image = running.process ? running.process->image() : std::nullopt;
    if (!image || !running.bundleURL) fail(ParleyError::permissionDenied);
    const auto bundle = c_.bundles.open(*running.bundleURL);
    if (!bundle || bundle->identifier != identity.bundleID) fail(ParleyError::permissionDenied);
    const auto proved = c_.signatures.verify(*running.process, *bundle);
    if (!proved || proved->identifier != identity.bundleID || proved->team != identity.teamID ||
        running.process->image() != image)
        fail(ParleyError::permissionDenied);
    return {identity, *running.bundleURL, running.pid, running.process, image};
}

platform::ApplicationBundle ParleyApplications::verifyInstallation(
    const std::filesystem::path& applicationURL, const AppIdentity& identity) const {
    // Checked before the bundle is opened. The extension may be in any case, so "App.DESKTOP"
    // passes.
    if (!isValidBundleIdentifier(identity.bundleID) || !isValidTeamIdentifier(identity.teamID) ||
        lowerCase(applicationURL.extension().string()) != ".desktop")
        fail(ParleyError::permissionDenied);
    const auto bundle = c_.bundles.open(applicationURL);
    if (!bundle || bundle->identifier != identity.bundleID) fail(ParleyError::permissionDenied);
    // The identifier is compared twice: above as the bundle states it, here as the signature
    // proves it. The team comes from the signature alone.
    const auto proved = c_.signatures.verify(*bundle);
    if (!proved || proved->identifier != identity.bundleID || proved->team != identity.teamID)
        fail(ParleyError::permissionDenied);
    return *bundle;
}

void ParleyApplications::verifyApplication(const std::filesystem::path& applicationURL,
                                           std::string_view bundleID, std::string_view teamID) const {
    // The bundle is dropped; returning without a throw is the whole answer.
    verifyInstallation(applicationURL, {std::string(bundleID), std::string(teamID)});
}

VerifiedApplication ParleyApplications::resolve(const std::filesystem::path& applicationURL,
                                                const AppIdentity& identity,
                                                std::stop_token cancellation) const {
    checkCancellation(cancellation);
    // Comes before any launch, so nothing is started from a bundle that fails the check.
    verifyInstallation(applicationURL, identity);
    auto running = runningApplications(identity.bundleID);
    if (running.size() > 1) fail(ParleyError::ambiguousProvider);
    // Launches only when no copy runs. A copy already running from another location is not
    // replaced; the location test below refuses it.
    if (running.empty()) running = launch(applicationURL, identity.bundleID, cancellation);
    // What runs now must be the one copy, from the bundle asked for.
    if (running.size() != 1 || !isSameApplicationLocation(running.front().bundleURL, applicationURL))
        fail(ParleyError::ambiguousProvider);
    checkCancellation(cancellation);
    // The earlier check covered the files at the location; this one proves the process that was
    // found.
    return verifiedRunning(running.front(), identity);
}

std::vector<RunningApplication> ParleyApplications::launch(const std::filesystem::path& applicationURL,
                                                           std::string_view bundleID,
                                                           std::stop_token cancellation) const {
    std::vector<int> pids;
    try {
        pids = launchOnMainThread(c_.launcher, applicationURL, cancellation);
    } catch (const platform::LaunchError&) {
        fail(ParleyError::unavailable);
    }
    // Holds process handles so that liveness is asked of the processes opened here. Ids that can
    // no longer be opened are left out; if none remain, the test for ended processes is skipped
    // and the wait goes on until a copy appears, time runs out or it is cancelled.
    std::vector<std::shared_ptr<platform::ProcessHandle>> started;
    for (const int pid : pids)
        if (auto process = platform::ProcessHandle::open(pid)) started.push_back(std::move(process));
    // Started and finished launching once its presence is there; ended before that, it never will.
    return withTimeout(
        kLaunchSeconds,
        [&](std::stop_token token) {
            for (;;) {
                // Presence is looked for before liveness, so a copy that is already there counts
                // even if every process the launcher reported has ended.
                auto running = runningApplications(bundleID);
                if (!running.empty()) return running;
                if (!started.empty() && std::none_of(started.begin(), started.end(),
                                                     [](const auto& process) { return process->isAlive(); }))
                    fail(ParleyError::unavailable);
                wait(kPollSeconds, token, c_.timers);
            }
        },
        std::move(cancellation), c_.timers);
}

void ParleyApplications::send(std::string_view url, const VerifiedApplication& target) const {
    if (url.size() > kMaximumURLBytes || !target.process || !target.process->isAlive())
        fail(ParleyError::unavailable);
    const auto running = runningApplications(target.identity.bundleID);
    const auto it = std::find_if(running.begin(), running.end(), [&](const RunningApplication& app) {
        return app.pid == target.processIdentifier;
    });
    // Tested before the count: if the target is missing while two other copies run, the error is
    // unavailable; if the target is one of two copies, it is ambiguousProvider.
    if (it == running.end() || !isSameApplicationLocation(it->bundleURL, target.applicationURL))
        fail(ParleyError::unavailable);
    if (running.size() != 1) fail(ParleyError::ambiguousProvider);
    // The process held since it was proved still runs, so the id is still its; it must still prove
    // the same, running what it ran then.
    if (!target.image) fail(ParleyError::permissionDenied);
    const auto again = verifiedSender(target.process, target.image);
    if (again.identity != target.identity || again.processIdentifier != target.processIdentifier ||
        !isSameApplicationLocation(again.applicationURL, target.applicationURL))
        fail(ParleyError::permissionDenied);
    int error = 0;
    // Delivery is given the proved process and image along with the inbox. EACCES becomes
    // permissionDenied, and every other failure unavailable.
    if (!platform::deliverToProcess(it->inbox, url, *target.process, *target.image, &error))
        fail(error == EACCES ? ParleyError::permissionDenied : ParleyError::unavailable);
}

void ParleyApplications::openMessage(std::string_view url, const std::filesystem::path& applicationURL,
                                     OpenFailed failed) {
    std::lock_guard guard(deliveriesLock_);
    // Clears out finished deliveries on each call, so they do not pile up. Erasing an entry joins
    // its thread, which is brief because the flag is set as the thread's last step.
    deliveries_.remove_if([](const Delivery& delivery) { return delivery.done->load(); });
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto& delivery = deliveries_.emplace_back();
    delivery.done = done;
    delivery.thread = std::jthread([this, done, url = std::string(url), applicationURL,
                                    failed = std::move(failed)](std::stop_token cancellation) {
        // The flag goes up only after the failure callback has returned. A callback that calls
        // openMessage again therefore finds its own entry unfinished, and its thread is not made
        // to join itself.
        struct Finished {
            std::atomic<bool>& done;
            ~Finished() { done = true; }
        } finished{*done};
        const int code = deliverAtLocation(url, applicationURL, cancellation);
        // Runs on the delivery thread, with an errno value; success is not reported.
        if (code != 0 && failed) failed(code);
    });
}

int ParleyApplications::deliverAtLocation(const std::string& url, const std::filesystem::path& applicationURL,
                                          std::stop_token cancellation) const {
    try {
        const auto bundle = c_.bundles.open(applicationURL);
        if (!bundle) return ENOENT;
        // Copies running from other locations are left out, so unlike in send they do not make the
        // target ambiguous. Two entries at this very location still do.
        const auto atLocation = [&](std::vector<RunningApplication> running) {
            std::erase_if(running, [&](const RunningApplication& app) {
                return !isSameApplicationLocation(app.bundleURL, applicationURL);
            });
            return running;
        };
        auto running = atLocation(runningApplications(bundle->identifier));
        // The filter applies after a launch as well: if only a copy from elsewhere shows up, the
        // result is ESRCH.
        if (running.empty()) running = atLocation(launch(applicationURL, bundle->identifier, cancellation));
        if (running.empty()) return ESRCH;
        if (running.size() > 1) return ENOTUNIQ;
        int error = 0;
        return platform::deliverToInbox(running.front().inbox, url, &error) ? 0 : error;
    } catch (const CancellationError&) {
        return ECANCELED;
    } catch (const MCPHostError& error) {
        // An error that is no ParleyError case is treated as unavailable and so becomes ESRCH;
        // cases not named here become EIO.
        switch (parleyErrorOf(error).value_or(ParleyError::unavailable)) {
            case ParleyError::unavailable:
                return ESRCH;
            case ParleyError::timedOut:
                return ETIMEDOUT;
            case ParleyError::ambiguousProvider:
                return ENOTUNIQ;
            case ParleyError::permissionDenied:
                return EACCES;
            default:
                return EIO;
        }
    } catch (const std::exception&) {
        return EIO;
    }
}

std::optional<std::filesystem::path> ParleyApplications::runningApplicationURL(
    std::string_view bundleID) const {
    const auto running = runningApplications(bundleID);
    // No copy and several copies give the same empty result, as neither names one location.
    if (running.size() != 1) return std::nullopt;
    return running.front().bundleURL;
}

}  // namespace wharfside::parley
