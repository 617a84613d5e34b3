#pragma once

#include <QLockFile>
#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ReleasedAtForcedEnd.h"

class QLocalServer;
class QLocalSocket;

namespace wharfside {

// One running copy per profile, a profile being one user's home folder. The first start holds a
// lock named from a hash of the home folder in the private folder where that user's programs of
// that home meet (never one the starting environment chose) and listens on a local socket beside
// it; a later start hands its arguments to that copy and ends, so the docks are never shown twice
// nor saved over each other. A lock left by a copy that died is taken over.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim {
        primary,     // this copy runs the profile and takes later starts' arguments
        handedOver,  // the running copy took the arguments: this start ends
        unanswered,  // a running copy holds the profile but did not answer in time: this start ends
        unguarded,   // no private folder or lock to be had: this copy runs as if alone
    };

    // `folder` holds the lock and the socket; without one every claim is unguarded.
    SingleInstance(const std::filesystem::path& home, std::optional<std::filesystem::path> folder);
    ~SingleInstance() override;

    // Takes the profile, or hands the arguments to the copy that has it, trying for at most `patience`
    // (the running copy may still be starting). Called once.
    Claim claim(const std::vector<std::string>& arguments, std::chrono::milliseconds patience);
    // Later starts' arguments, on the main thread, while this copy is the primary one.
    std::function<void(const std::vector<std::string>& arguments)> onHandover;
    // The process that took the arguments, after `handedOver`.
    qint64 primaryProcess() const { return primaryProcess_; }
    // Whether this copy holds the profile's lock: no other copy of this home runs.
    bool isPrimary() const { return lock_ && lock_->isLocked(); }
    // Takes no more hand-overs; the lock is kept until this object ends.
    void stopListening();

    // The name of a home folder's lock and socket: the same for every spelling of the folder.
    static std::string profileKey(const std::filesystem::path& home);
    // A hand-over is one line of JSON; anything longer is refused.
    static constexpr qint64 kMaximumMessage = 256 * 1024;

  private:
    // Where the copies meet: the socket in the folder, however long its path.
    std::filesystem::path socketPath() const;
    bool listen();
    bool handOver(const std::vector<std::string>& arguments, std::chrono::steady_clock::time_point deadline);
    void accept();
    void receive(QLocalSocket* connection);

    std::optional<std::filesystem::path> folder_;
    std::string key_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    // Let go of at a forced end, which does not wait for this object's end.
    platform::ReleasedAtForcedEnd heldLock_;
    platform::ReleasedAtForcedEnd heldSocket_;
    // The socket this copy listens on, removed when it stops.
    std::optional<std::filesystem::path> listening_;
    qint64 primaryProcess_ = 0;
};

}  // namespace wharfside
