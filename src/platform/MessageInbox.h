#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProcessHandle.h"
#include "platform/ReleasedAtForcedEnd.h"

class QSocketNotifier;
class QTimer;

namespace wharfside::platform {

// A URL another application wrote into this one's inbox, and the process that wrote it as the kernel
// recorded it when it connected.
struct InboxDelivery {
    std::string url;
    std::shared_ptr<const ProcessHandle> sender;
    // What the sender ran when its connection was taken, when nothing had come before, it still ran
    // it when the first bytes were read and once the URL was whole, the kernel names it as the writer
    // of every byte, and no other process held the connection's other end: only then did its program
    // write the URL (a process may write and then exec another program, even before the connection
    // is taken, or hand the connection to a child that writes once it let go). None otherwise.
    std::optional<ProcessImage> senderImage = std::nullopt;
};

// An application's inbox: a Unix socket in a folder of the user's only, into which the user's other
// applications write URLs, one per connection (InboxConnectionReader). A connection that sends nothing
// only asks who listens (`inboxListener`) and is dropped without a word, as is one that breaks the
// format or stays longer than 5 s. With 16 open, a newcomer takes the place of one that has sent
// nothing, or stopped inside its URL, or never ended, once its moment to write is over, by the pools'
// one rule (admitNewcomer); while none gives way, newcomers wait in the socket's queue in the order
// they came (up to 256), so that connections held open cannot keep the senders out. Main thread.
class MessageInbox : public QObject {
    Q_OBJECT

  public:
    using Handler = std::function<void(InboxDelivery)>;

    // Listens at `socket`, whose folder must be this user's only; a socket left at that path by an
    // ended process is replaced. Throws std::system_error when it cannot listen.
    MessageInbox(std::filesystem::path socket, Handler handler, QObject* parent = nullptr);
    // Removes the socket.
    ~MessageInbox() override;

    const std::filesystem::path& path() const { return path_; }

    static constexpr int kMaximumConnections = 16;
    // Connections the system keeps for the inbox while it has no place for them.
    static constexpr int kWaitingConnections = 256;
    static constexpr int kConnectionMilliseconds = 5000;

  private:
    struct Connection;

    void accept();
    // Frees a place for a newcomer; false when none gives way, and then takes no newcomer until a
    // place frees or one may give way.
    bool makeRoom();
    void resume();
    void readFrom(int descriptor);
    std::optional<ProcessImage> writtenBySender(const Connection& connection) const;
    void close(int descriptor, bool later = true);

    std::filesystem::path path_;
    Handler handler_;
    int listener_ = -1;
    ReleasedAtForcedEnd held_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> resume_;
    std::map<int, std::unique_ptr<Connection>> connections_;
};

// Writes one URL into the inbox at `socket`, once the inbox has taken the connection (what comes
// before cannot be held to the sender's program); false when no inbox takes it within a sender's turn
// (as long as a connection may stay, while those queued before it are taken), with the error number of
// the failure in `error` when one is given.
bool deliverToInbox(const std::filesystem::path& socket, std::string_view url, int* error = nullptr);
// The same into exactly the inbox of `recipient` while it runs `image`: its process listens at the
// socket and is the only one that holds the connection once accepted, so the URL reaches its program
// alone. EACCES when another process listens or holds the connection, or it runs another image;
// ETIMEDOUT when it does not accept within a sender's turn.
bool deliverToProcess(const std::filesystem::path& socket, std::string_view url,
                      const ProcessHandle& recipient, const ProcessImage& image, int* error = nullptr);

// The process that listens at `socket`, as the kernel recorded it; nothing when none answers there
// within a sender's turn.
std::shared_ptr<ProcessHandle> inboxListener(const std::filesystem::path& socket);

}  // namespace wharfside::platform
