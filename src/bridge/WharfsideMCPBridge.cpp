/*
 * Serves the application's tools to assistant clients over a local socket. Starting claims a
 * private folder, takes its lock, writes a new token and opens the listener; stopping closes the
 * listener, removes the token and gives up the lock, in that order. A request hops from the
 * listener to the main queue, passes the load check in intake, and is answered by route or handed
 * to the host; its outcome returns through one callback that maps errors and replies. The state
 * sits in a shared Core that queued callbacks hold weakly, so they may outlive the bridge.
 */
#include "bridge/WharfsideMCPBridge.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <system_error>

#include "bridge/MCPHostError.h"
#include "bridge/MCPSocketListener.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileCallPath.h"
#include "platform/JsonText.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/ReleasedAtForcedEnd.h"

namespace wharfside::bridge {

namespace {

constexpr const char* kLockFile = "bridge.lock";
constexpr const char* kTokenFile = "mcp.token";
constexpr const char* kSocketFile = "mcp.sock";

// Whether the folder itself (not a link to one) is ours, then made private.
bool claimPrivateDirectory(const std::filesystem::path& directory) {
    // O_NOFOLLOW makes a link in the folder's place fail here. The owner test and the mode change
    // then use this descriptor rather than the path, so both concern the same folder even if the
    // path is renamed in between.
    const int fd = ::open(platform::fileCallPath(directory), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // The chain stops at the first test that fails, so the mode of a folder owned by someone else
    // is left as it was.
    const bool ours = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
                      ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ours;
}

// Gives 32 random bytes as 64 hexadecimal digits, or nothing when the system supplies none.
std::optional<std::string> randomToken() {
    unsigned char bytes[32];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop asks for the rest until the buffer is full.
        const ssize_t count = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        filled += static_cast<std::size_t>(count);
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        // The high half of the byte comes first: 0xA7 gives index 10, "a", then index 7, "7".
        token += hex[byte >> 4];
        token += hex[byte & 0xF];
    }
    return token;
}

// Equal counts plus the presence of each key rule out extra members, provided `keys` has no
// duplicates. With "name" and "arguments" expected, an object holding "name" and "other" passes
// the count but fails the lookup.
bool hasExactKeys(const JSONValue::Object& arguments, std::initializer_list<const char*> keys) {
    if (arguments.size() != keys.size()) return false;
    for (const char* key : keys)
        if (!arguments.count(key)) return false;
    return true;
}

// Inside route the exception is caught by intake and becomes a failure reply; inside start it
// reaches the caller.
[[noreturn]] void refuse(const char* code, const char* message) {
    throw MCPHostError(code, message);
}

}  // namespace

std::string argumentDigest(const JSONValue& arguments) {
    const std::string text = writeJson(arguments.toJson());
    return QCryptographicHash::hash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string serverName(MCPAppIdentity identity) {
    return "wharfside-" + std::string(toRaw(identity));
}

std::string bundleIdentifier(MCPAppIdentity identity) {
    return identity == MCPAppIdentity::v4 ? "corvane.wharfSide" : "com.brindleworks.Wharfside";
}

std::filesystem::path defaultDirectory(MCPAppIdentity identity) {
    return platform::Paths::rendezvousFolder() / "WharfsideMCP" / std::string(toRaw(identity));
}

// In the private folder itself, however long its path: the listener and the tool reach a long one
// through the folder's descriptor.
std::filesystem::path socketPathIn(const std::filesystem::path& directory) {
    return directory / kSocketFile;
}

// Kept apart from the bridge so that callbacks can hold a weak pointer to it. It must be owned by
// a shared_ptr before start runs, since weak_from_this would otherwise give an empty pointer and
// requests would find no core.
struct WharfsideMCPBridge::Core : std::enable_shared_from_this<Core> {
    MCPAppIdentity identity;
    std::filesystem::path directory;
    bool isRunning = false;
    std::deque<MCPAuditEntry> recentAudit;
    std::shared_ptr<WharfsideMCPHost> host;
    std::unique_ptr<MCPSocketListener> listener;
    // Requests accepted by intake whose finish has not run yet. Intake adds one and finish takes
    // one away, so each accepted request must finish exactly once or the capacity drifts.
    int inFlight = 0;
    // Negative while no lock is held; stop relies on this to tell whether the token file belongs
    // to this bridge.
    int lockFD = -1;
    platform::ReleasedAtForcedEnd heldLock;

    void releaseLock() {
        if (lockFD < 0) return;
        // The registration goes before the descriptor is closed, because the system may give the
        // same number to another file afterwards.
        heldLock.forget();
        ::flock(lockFD, LOCK_UN);
        ::close(lockFD);
        lockFD = -1;
    }

    void start() {
        if (isRunning) return;
        platform::Paths::createPrivateDirectories(directory);
        // Comes before the lock and token are created, so neither is written into a folder that
        // others can enter or that is a link.
        if (!claimPrivateDirectory(directory))
            refuse("unauthorized", "MCP directory must be a private directory owned by the current user");
        const int fd = ::open(platform::fileCallPath(directory / kLockFile),
                              O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) refuse("internal_error", "Cannot open bridge lock");
        // LOCK_NB fails at once instead of waiting for the other bridge to end. The lock belongs
        // to this opening of the file, so a second bridge in the same process is refused as well.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            refuse("already_running", "A bridge for this app is already running");
        }
        // Stored before the try block, so that releaseLock in the handler finds the descriptor
        // whichever later step throws.
        lockFD = fd;
        heldLock = platform::ReleasedAtForcedEnd::lockDescriptor("the assistants' bridge lock", fd);
        try {
            const auto token = randomToken();
            if (!token) refuse("internal_error", "Cannot generate connection token");
            const auto tokenPath = directory / kTokenFile;
            // Written private from the start: the temporary file is never readable by others.
            platform::writeFileAtomically(tokenPath, *token, 0600);
            if (::chmod(platform::fileCallPath(tokenPath), 0600) != 0)
                refuse("internal_error", "Cannot protect connection token");
            // Held in a local until start has returned. If it throws, the new listener is
            // destroyed and the member stays empty.
            auto started = std::make_unique<MCPSocketListener>(
                MCPSocketListener::Configuration{socketPathIn(directory).string(), *token,
                                                 std::string(toRaw(identity))},
                [weak = weak_from_this()](MCPToolRequest request, MCPSocketListener::RequestContext context,
                                          MCPSocketListener::Reply reply) {
                    // The host and the counters are used on the main thread only, so the
                    // listener's callback does no work itself and queues the request there.
                    platform::MainQueue::async([weak, request = std::move(request),
                                                context = std::move(context), reply = std::move(reply)] {
                        // A client that left does not read the answer: its waiting requests cost
                        // nothing more than being dropped.
                        if (!context.connectionOpen()) {
                            // Answered before intake, so the request takes no capacity, does not
                            // reach the host and leaves no audit entry.
                            reply(MCPToolResponse::failure(
                                request.id, {MCPErrorCode::disabled, "The connection ended", std::nullopt}));
                            return;
                        }
                        if (auto core = weak.lock()) core->intake(request, {context.connectionID}, reply);
                    });
                },
                [weak = weak_from_this()](const Uuid& connection) {
                    platform::MainQueue::async([weak, connection] {
                        // A closure still queued when stop runs is not passed on to the host.
                        if (auto core = weak.lock(); core && core->isRunning)
                            core->host->connectionClosed(connection);
                    });
                });
            started->start();
            listener = std::move(started);
        } catch (...) {
            releaseLock();
            throw;
        }
        // Set last, so a start that failed leaves the bridge stopped and can be tried again.
        isRunning = true;
    }

    void stop() {
        // Cleared first, so requests already waiting in the main queue are refused by intake when
        // their turn comes. Calling stop again does nothing, since the listener is then empty and
        // the lock descriptor negative.
        isRunning = false;
        if (listener) listener->stop();
        listener.reset();
        // Only the holder of the lock removes the token, so a bridge whose start was refused
        // leaves the running one's token alone. The file goes before the lock is released; in the
        // other order a new bridge could write its token in between and lose it here.
        if (lockFD >= 0) {
            ::unlink(platform::fileCallPath(directory / kTokenFile));
            releaseLock();
        }
    }

    void intake(const MCPToolRequest& request, const MCPRequestContext& context,
                const MCPSocketListener::Reply& reply) {
        // With kMaxInFlight at 64, the request arriving while 64 are unfinished is refused. A
        // refusal here is neither counted nor audited.
        if (!isRunning || inFlight >= kMaxInFlight) {
            reply(MCPToolResponse::failure(
                request.id,
                {MCPErrorCode::disabled, "Bridge unavailable or request capacity exceeded", std::nullopt}));
            return;
        }
        ++inFlight;
        // The single way out of an accepted request. It needs either an error or a value, because
        // the value is dereferenced whenever the error is null. The request and reply are copied,
        // since the host may answer long after intake has returned.
        auto finish = [weak = weak_from_this(), reply, request](std::exception_ptr error,
                                                                std::optional<JSONValue> value) {
            auto core = weak.lock();
            if (!core) return;
            --core->inFlight;
            if (error)
                reply(
                    MCPToolResponse::failure(request.id, core->mapError(error, request.tool, request.args)));
            else
                reply(MCPToolResponse::success(request.id, std::move(*value)));
        };
        try {
            route(request, context, finish);
        } catch (...) {
            // Turns refusals thrown by route, and exceptions from the host's own calls, into a
            // reply that also frees the request's slot.
            finish(std::current_exception(), std::nullopt);
        }
    }

    using Finish = std::function<void(std::exception_ptr, std::optional<JSONValue>)>;

    // Answers the listing and router tools here and passes backing tools to the host. Refusals are
    // thrown as MCPHostError; the host's outcome arrives through `finish`.
    void route(const MCPToolRequest& request, const MCPRequestContext& context, const Finish& finish) {
        const std::string& tool = request.tool;
        // Handled before the arguments are looked at, so a listing succeeds whatever arguments
        // came with it. Answers given here without the host leave no audit entry on success.
        if (tool == "__list_tools") {
            finish(nullptr, descriptorList(MCPToolRouter::listed(host->tools())));
            return;
        }
        const JSONValue::Object* args = request.args.objectValue();
        if (!args) refuse("invalid_argument", "Tool arguments must be an object");
        // One copy of the list serves the whole request, so the iterators found in it below stay
        // valid and the checks agree with each other.
        const auto tools = host->tools();
        if (tool == "wharfside_list_tool_groups") {
            if (!args->empty()) refuse("invalid_argument", "Use the exact router arguments");
            finish(nullptr, MCPToolRouter::groupSummaries(tools));
            return;
        }
        if (tool == "wharfside_discover_tools") {
            if (!hasExactKeys(*args, {"group"})) refuse("invalid_argument", "Use the exact router arguments");
            const std::string* group = args->at("group").stringValue();
            const auto& groups = MCPToolRouter::groups();
            // A group that is not a string gives a null pointer, which must be tested before the
            // names are compared.
            if (!group ||
                std::none_of(groups.begin(), groups.end(), [&](const auto& g) { return g.name == *group; }))
                refuse("invalid_argument", "Choose one advertised tool group");
            finish(nullptr,
                   JSONValue::object({{"group", JSONValue::string(*group)},
                                      {"tools", descriptorList(MCPToolRouter::tools(*group, tools))}}));
            return;
        }
        std::string backing = tool;
        JSONValue arguments = request.args;
        if (tool == "wharfside_read_tool" || tool == "wharfside_change_tool") {
            if (!hasExactKeys(*args, {"name", "arguments"}))
                refuse("invalid_argument", "Use the exact router arguments");
            const std::string* name = args->at("name").stringValue();
            const JSONValue& inner = args->at("arguments");
            // A name that is not a string ends up at tools.end(), and so gets the same refusal as
            // an unknown tool.
            auto found = name ? std::find_if(tools.begin(), tools.end(),
                                             [&](const auto& d) { return d.name == *name; })
                              : tools.end();
            if (!inner.objectValue() || found == tools.end())
                refuse("invalid_argument", "Supply a discovered backing tool and an arguments object");
            // Runs after the test for tools.end(), as it dereferences the iterator. A read-only
            // tool sent through the change router compares true with false and is refused, and so
            // is a changing tool sent through the read router.
            if (found->readOnlyHint != (tool == "wharfside_read_tool"))
                refuse("invalid_argument", "Use the read router for reads and the change router for changes");
            // From here on the call concerns the inner tool and its own arguments, as if the
            // client had named it directly.
            backing = *name;
            arguments = inner;
        } else if (std::none_of(tools.begin(), tools.end(), [&](const auto& d) { return d.name == tool; })) {
            refuse("not_found", "Unknown tool; refresh tools/list");
        }
        // The callback may run after route has returned, so it owns copies of the name and
        // arguments. A success is audited under the backing tool's name; a failure is audited in
        // mapError under the name and arguments the client sent, which for a routed call are the
        // router's.
        host->callTool(backing, arguments, context,
                       [weak = weak_from_this(), finish, backing, arguments](MCPToolCallResult result) {
                           if (!result.error) {
                               if (auto core = weak.lock()) core->audit(backing, arguments, "success");
                               // A result with neither error nor value is answered as JSON null,
                               // which meets finish's need for a value.
                               finish(nullptr, result.value.value_or(JSONValue::null()));
                           } else {
                               finish(result.error, std::nullopt);
                           }
                       });
    }

    // Audits the failure and gives the payload for the client. The error must not be null, as
    // rethrowing is how its type is told apart.
    MCPErrorPayload mapError(std::exception_ptr error, const std::string& tool, const JSONValue& args) {
        try {
            std::rethrow_exception(error);
        } catch (const MCPHostError& hostError) {
            audit(tool, args, hostError.code());
            if (const auto code = fromRaw<MCPErrorCode>(hostError.code()))
                return {*code, hostError.message(), hostError.details()};
            // A code the protocol does not know is sent as an internal error with the host's code
            // kept in the details. Code "busy" with the plain text "later" as details becomes
            // {"hostDetails": "later", "hostCode": "busy"}.
            const JSONValue hostCode = JSONValue::string(hostError.code());
            JSONValue::Object details;
            if (const auto& given = hostError.details()) {
                if (const auto* members = given->objectValue())
                    details = *members;
                else
                    details.emplace("hostDetails", *given);
            }
            // Overwrites a "hostCode" the host put in its own details, so the member always
            // matches the code that was thrown.
            details.insert_or_assign("hostCode", hostCode);
            return {MCPErrorCode::internalError, hostError.message(), JSONValue::object(details)};
        } catch (...) {
            // The client gets a fixed text, and what the exception said is not passed on.
            audit(tool, args, "internal_error");
            return {MCPErrorCode::internalError, "The app could not complete this operation", std::nullopt};
        }
    }

    void audit(const std::string& tool, const JSONValue& arguments, const std::string& outcome) {
        std::string hash;
        try {
            hash = argumentDigest(arguments);
        } catch (const std::exception&) {
            // Arguments without a JSON text are kept as the digest of an empty text.
            hash =
                QCryptographicHash::hash(QByteArrayView(), QCryptographicHash::Sha256).toHex().toStdString();
        }
        // Newest at the back. Once kAuditEntries, 100, are held, the next one pushes out the
        // oldest.
        recentAudit.push_back({platform::Clock::system().now(), tool, hash, outcome});
        while (recentAudit.size() > kAuditEntries) recentAudit.pop_front();
    }
};

WharfsideMCPBridge::WharfsideMCPBridge(MCPAppIdentity identity, std::shared_ptr<WharfsideMCPHost> host,
                                       std::optional<std::filesystem::path> directory)
    : core_(std::make_shared<Core>()) {
    core_->identity = identity;
    core_->directory = directory.value_or(defaultDirectory(identity));
    core_->host = std::move(host);
}

WharfsideMCPBridge::~WharfsideMCPBridge() {
    // Core has no destructor that removes the token file or closes the lock, so this has to happen
    // here. Answers the host gives after Core is gone are dropped by finish.
    stop();
}

void WharfsideMCPBridge::start() {
    core_->start();
}
void WharfsideMCPBridge::stop() {
    core_->stop();
}
MCPAppIdentity WharfsideMCPBridge::identity() const {
    return core_->identity;
}
const std::filesystem::path& WharfsideMCPBridge::directory() const {
    return core_->directory;
}
bool WharfsideMCPBridge::isRunning() const {
    return core_->isRunning;
}
const std::deque<MCPAuditEntry>& WharfsideMCPBridge::recentAudit() const {
    return core_->recentAudit;
}

}  // namespace wharfside::bridge
