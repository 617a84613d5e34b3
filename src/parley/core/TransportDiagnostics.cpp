/*
 * Keeps the transport's diagnostic lines in one process-wide ring, guarded by a mutex so that any
 * thread may add or copy them. The environment is read once, and later changes to the variable
 * have no effect.
 */
#include "parley/core/TransportDiagnostics.h"

#include <cstdlib>
#include <cstring>

namespace wharfside::parley {

std::uint64_t TransportDiagnosticBuffer::nextIdentifier() {
    const std::lock_guard guard(lock_);
    // Counting up before returning makes 1 the first identifier and leaves 0 to mean that the
    // trail is off.
    return ++next_;
}

void TransportDiagnosticBuffer::record(std::string line) {
    const std::lock_guard guard(lock_);
    // Making room first keeps the size at 256 or below: the 257th line pushes out the first.
    if (events_.size() >= kCapacity) events_.pop_front();
    events_.push_back(std::move(line));
}

std::vector<std::string> TransportDiagnosticBuffer::events() const {
    const std::lock_guard guard(lock_);
    return {events_.begin(), events_.end()};
}

namespace TransportDiagnostics {

namespace {

TransportDiagnosticBuffer& buffer() {
    // Never destroyed: connections closed by threads that outlive main still record their lines.
    static auto* shared = new TransportDiagnosticBuffer;
    return *shared;
}

}  // namespace

bool enablesDiagnostics(const char* value) {
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool isEnabled() {
    static const bool enabled = enablesDiagnostics(std::getenv("PARLEY_TRANSPORT_DIAGNOSTICS"));
    return enabled;
}

std::uint64_t nextIdentifier() {
    // While the trail is off, the counter stays untouched and this call does not create the
    // buffer.
    return isEnabled() ? buffer().nextIdentifier() : 0;
}

void record(std::string line) {
    buffer().record(std::move(line));
}

std::vector<std::string> events() {
    return buffer().events();
}

std::string describe(const TransportError& error) {
    switch (error.domain) {
        case TransportError::Domain::posix:
            return "posix:" + std::to_string(error.code);
        case TransportError::Domain::dns:
            return "dns:" + std::to_string(error.code);
        case TransportError::Domain::tls:
            return "tls:" + std::to_string(error.code);
        case TransportError::Domain::other:
            break;
    }
    // The code is dropped here: domain other with code 5 gives just "unknown".
    return "unknown";
}

}  // namespace TransportDiagnostics

}  // namespace wharfside::parley
