/*
 * Gives the configuration store a single exception type whose failures are told apart by a kind,
 * not by subclasses. The constructor is private, so new errors come from the named factories,
 * which set kind and wording together; a handler catches the one type and branches on kind().
 */
#pragma once

#include <stdexcept>
#include <string>

namespace wharfside {

// Errors of the dock configuration store. The message is what alerts and diagnostics show.
class PersistenceError : public std::runtime_error {
public:
    enum class Kind {
        migrationFailed,
        fileSystemError,
        unrecoverableConfiguration,
        configurationMissing,
        invalidData,
        versionMismatch,
        backupNotFound,
    };

    // Puts a fixed prefix before the detail: "disk full" becomes "Dock configuration migration
    // failed: disk full". The next three factories use their text as the whole message, so callers
    // must pass one that reads on its own.
    static PersistenceError migrationFailed(const std::string& detail) {
        return {Kind::migrationFailed, "Dock configuration migration failed: " + detail};
    }
    static PersistenceError fileSystemError(const std::string& description) {
        return {Kind::fileSystemError, description};
    }
    static PersistenceError unrecoverableConfiguration(const std::string& text) {
        return {Kind::unrecoverableConfiguration, text};
    }
    static PersistenceError configurationMissing(const std::string& text) {
        return {Kind::configurationMissing, text};
    }
    static PersistenceError invalidData() { return {Kind::invalidData, "The dock configuration data is invalid."}; }
    static PersistenceError versionMismatch() {
        return {Kind::versionMismatch, "The dock configuration version is not supported."};
    }
    static PersistenceError backupNotFound() {
        return {Kind::backupNotFound, "The selected dock configuration backup could not be found."};
    }

    Kind kind() const { return kind_; }

private:
    PersistenceError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind_;
};

}  // namespace wharfside
