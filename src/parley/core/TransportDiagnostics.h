#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace wharfside::parley {

// A failure of the transport as the diagnostic lines name it.
struct TransportError {
    enum class Domain {
        posix,  // an errno value of a socket call
        dns,    // a getaddrinfo result
        tls,    // an OpenSSL error code
        other,
    };
    Domain domain = Domain::other;
    std::int64_t code = 0;

    static TransportError posix(int errorNumber) { return {Domain::posix, errorNumber}; }
    static TransportError dns(int code) { return {Domain::dns, code}; }
    static TransportError tls(std::int64_t code) { return {Domain::tls, code}; }
};

// The held lines and the identifier counter behind the transport's diagnostic trail.
class TransportDiagnosticBuffer {
  public:
    static constexpr std::size_t kCapacity = 256;

    // The next identifier, 1 first; never the same twice.
    std::uint64_t nextIdentifier();
    // Adds a line, dropping the oldest when the buffer is full.
    void record(std::string line);
    // A copy of the held lines, oldest first.
    std::vector<std::string> events() const;

  private:
    mutable std::mutex lock_;
    std::uint64_t next_ = 0;
    std::deque<std::string> events_;
};

// The in-memory trail of what connections and listeners did. It is switched on for the life of the
// process by "PARLEY_TRANSPORT_DIAGNOSTICS" set to exactly "1" when first asked, and it never leaves
// the process: nothing goes to a file, the log or standard error; events() is the only way out.
namespace TransportDiagnostics {

bool isEnabled();
// Whether a value of the variable switches the trail on.
bool enablesDiagnostics(const char* value);

// The identifier of a new connection or listener start: 0 while the trail is off, else 1, 2, ...
// from one counter shared by both.
std::uint64_t nextIdentifier();
// Holds one line. It does not test the switch: callers do, and build no line while it is off.
void record(std::string line);
std::vector<std::string> events();

// Records the line `makeLine()` builds, only while the trail is on.
template <class MakeLine>
void recordIfEnabled(MakeLine&& makeLine) {
    if (isEnabled()) record(std::forward<MakeLine>(makeLine)());
}

// "posix:111", "dns:-2", "tls:167772454", "unknown".
std::string describe(const TransportError& error);

}  // namespace TransportDiagnostics

}  // namespace wharfside::parley
