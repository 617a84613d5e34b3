#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "parley/core/Deadline.h"
#include "parley/pairing/AppIdentity.h"
#include "platform/ApplicationBundles.h"
#include "platform/Applications.h"
#include "platform/CodeSignatures.h"
#include "platform/MessageInbox.h"
#include "platform/ProcessHandle.h"
#include "platform/ServiceDirectory.h"

namespace wharfside::parley {

// The URL schemes of the two roles, and the DNS-SD types of the running applications that declare
// them.
inline constexpr std::string_view kProviderScheme = "parley-spike-provider";
inline constexpr std::string_view kConsumerScheme = "parley-spike-consumer";
inline constexpr std::string_view kProviderServiceType = "_parley-provider._tcp";
inline constexpr std::string_view kConsumerServiceType = "_parley-consumer._tcp";

// A running application whose signature was proved.
struct VerifiedApplication {
    AppIdentity identity;
    // The location of its bundle (its desktop entry).
    std::filesystem::path applicationURL;
    int processIdentifier = 0;
    // The very process that was proved, held so that a message later goes to it and to no other
    // that may have its id by then.
    std::shared_ptr<const platform::ProcessHandle> process;
    // What it ran when proved, or when it connected to send what it was proved for: an answer goes
    // to it only while it still runs that.
    std::optional<platform::ProcessImage> image = std::nullopt;
};

// A URL message another application wrote into this one's inbox, with its proved sender.
struct AuthenticatedAppMessage {
    std::string url;
    VerifiedApplication sender;
};

// A running Parley application as its presence announces it: a record whose inbox lies in this
// user's inbox folder and answers from the process the record names, which runs a registered copy
// of the identifier the record claims.
struct RunningApplication {
    int pid = 0;
    std::shared_ptr<const platform::ProcessHandle> process;
    std::filesystem::path inbox;
    // The registered copy of its bundle whose executable it runs: the first in precedence whose
    // signature holds, else the first.
    std::optional<std::filesystem::path> bundleURL;
};

// A location as locations are compared: without dot components, links resolved as far as they exist.
std::filesystem::path normalizedLocation(const std::filesystem::path& location);
// Whether the first location is given and names the same file as the second, links resolved.
bool isSameApplicationLocation(const std::optional<std::filesystem::path>& first,
                               const std::filesystem::path& second);

// How Parley applications of this desktop find, prove, start and write to each other: a sender is
// proved from the process that wrote into an inbox, a peer from the presence records and the
// process behind its inbox, an installation from its bundle's signature. Nothing here logs; every
// refusal is a ParleyError case, and the incoming direction turns each into no message.
//
// `resolve` blocks its caller, up to 15 s while an application starts, and starts applications
// through the launcher on the main thread: call it off the main thread while the main loop runs (or
// with a launcher that does not need the main thread). The others do not wait on anything but
// local sockets and files. Any thread.
class ParleyApplications {
  public:
    struct Collaborators {
        const platform::ApplicationBundles& bundles;
        const platform::CodeSignatures& signatures;
        platform::ServiceDirectory& directory;
        platform::Applications& launcher;
        // This user's inbox folder: a record whose inbox lies elsewhere counts for nothing.
        std::filesystem::path inboxFolder;
        TimerSource& timers = TimerSource::system();
    };

    static constexpr std::size_t kMaximumURLBytes = 8192;
    static constexpr double kLaunchSeconds = 15;
    static constexpr double kPollSeconds = 0.05;

    explicit ParleyApplications(Collaborators collaborators);
    // Stops the deliveries of `openMessage` still under way and waits for them.
    ~ParleyApplications();
    ParleyApplications(const ParleyApplications&) = delete;
    ParleyApplications& operator=(const ParleyApplications&) = delete;

    const Collaborators& collaborators() const { return c_; }

    // The running applications with the bundle identifier: a record counts only when its process
    // runs a registered copy of it.
    std::vector<RunningApplication> runningApplications(std::string_view bundleID) const;

    // The message of a URL delivered to this application's inbox, once its sender is proved; none
    // without a delivery (a URL opened by the desktop names no sender), for a URL of more than 8192
    // bytes or other than the one delivered, for a delivery whose URL the inbox cannot tell was written
    // by the sender's program (no `senderImage`), or when the sender cannot be proved running it still.
    std::optional<AuthenticatedAppMessage> receive(std::string_view url,
                                                   const platform::InboxDelivery* delivery) const;

    // The sender of a delivery: the signed bundle whose executable the process runs, proved for it,
    // while it runs `image` (when given; else what it runs now). permissionDenied when it has ended,
    // runs another image, runs as another user, runs no signed bundle, or runs one that bundles of
    // different identities share.
    VerifiedApplication verifiedSender(
        std::shared_ptr<const platform::ProcessHandle> process,
        const std::optional<platform::ProcessImage>& image = std::nullopt) const;
    // The identifiers of the signed bundles whose executable is the file the process runs, in order
    // of precedence; nothing is proved by it (any program can be a copy of another's file).
    std::vector<std::string> identifiersRunBy(const platform::ProcessHandle& process) const;
    // What may run in the process besides its program, judged as its proof judges it: code of no file
    // counts where the first of those bundles declares that its program compiles code.
    platform::ForeignCode foreignCode(const platform::ProcessHandle& process,
                                      const platform::CodeTrust& trust) const;
    // A running application proved to have the identity. permissionDenied otherwise.
    VerifiedApplication verifiedRunning(const RunningApplication& running, const AppIdentity& identity) const;

    // The bundle at a location when it is a desktop entry (".desktop" in any letter case) of the
    // identity's identifier, signed by its team for its present executable. permissionDenied
    // otherwise, also for an identity that breaks the identifier rules.
    platform::ApplicationBundle verifyInstallation(const std::filesystem::path& applicationURL,
                                                   const AppIdentity& identity) const;
    void verifyApplication(const std::filesystem::path& applicationURL, std::string_view bundleID,
                           std::string_view teamID) const;

    // The proved running copy of the installation at `applicationURL`, started without activation
    // when none runs; a started one counts once its presence appears. permissionDenied for an
    // installation or a process that cannot be proved, ambiguousProvider for two running copies
    // (before anything starts) or one at another location, unavailable at once when the start
    // fails or when the started process ends, timedOut after 15 s without its presence, and
    // CancellationError when `cancellation` is stopped.
    VerifiedApplication resolve(const std::filesystem::path& applicationURL, const AppIdentity& identity,
                                std::stop_token cancellation = {}) const;
    VerifiedApplication launchVerifiedApplication(const std::filesystem::path& applicationURL,
                                                  const AppIdentity& identity,
                                                  std::stop_token cancellation = {}) const {
        return resolve(applicationURL, identity, std::move(cancellation));
    }

    // Writes a URL into the inbox of exactly the proved process, which must still run the image it
    // was proved with and alone hold the connection it accepts (`deliverToProcess`). unavailable for a
    // URL of more than 8192 bytes, a target that has ended, no longer announces itself or runs from
    // elsewhere, or an inbox that does not take it; ambiguousProvider while another copy runs;
    // permissionDenied when it no longer proves the same, runs another image, or shares its inbox's
    // connection with another process. What the receiver makes of it is not reported: a reply tells.
    void send(std::string_view url, const VerifiedApplication& target) const;
    void sendMessage(std::string_view url, const VerifiedApplication& target) const { send(url, target); }

    // Told, on a thread of its own, that an open did not deliver, with an error number: ENOENT when no
    // bundle opens at the location, ENOTUNIQ for two running copies there, ESRCH when a started copy
    // ended or none runs after the start, ETIMEDOUT when it did not appear within 15 s, EACCES when
    // it could not be proved, ECANCELED when the object went first, EIO for any other failure of the
    // start, or the inbox's own error number.
    using OpenFailed = std::function<void(int code)>;
    // Writes a URL into the inbox of the one running copy of the bundle at `applicationURL`, started
    // first (without activation) when none runs; returns at once. Only a failure is reported, through
    // `failed`; two copies at that location, or one that does not appear within 15 s, get nothing.
    void openMessage(std::string_view url, const std::filesystem::path& applicationURL,
                     OpenFailed failed = nullptr);
    // The bundle location of the single running application with the identifier; none when none or
    // several run (an ambiguous peer is never guessed) or it runs from no registered copy.
    std::optional<std::filesystem::path> runningApplicationURL(std::string_view bundleID) const;

  private:
    std::optional<std::filesystem::path> locationOf(const platform::ProcessHandle& process,
                                                    std::string_view bundleID) const;
    // Writes the URL into the one running copy at the location, starting it first; 0, or the error
    // number of openMessage's failure.
    int deliverAtLocation(const std::string& url, const std::filesystem::path& applicationURL,
                          std::stop_token cancellation) const;
    // Starts the bundle and waits for its presence; the running copies then.
    std::vector<RunningApplication> launch(const std::filesystem::path& applicationURL,
                                           std::string_view bundleID, std::stop_token cancellation) const;

    struct Delivery {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };

    Collaborators c_;
    std::mutex deliveriesLock_;
    std::list<Delivery> deliveries_;
};

}  // namespace wharfside::parley
