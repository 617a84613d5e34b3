/*
 * Maps the two known bundle identifiers to a generation and its display name, and supplies the
 * scope names for reading, control and observing. Each scope is looked up in the contract's action
 * table on first use and then kept for the life of the process.
 */
#include "parley/contracts/WharfsideParley.h"

namespace wharfside::parley::contracts::WharfsideDocks {

namespace {

// The scope the contract gives this action, else the name the program has always used for it.
std::string scopeOf(std::string_view action, std::string_view fallback) {
    // A missing action is no error: the caller's fallback is returned instead.
    const auto found = WharfsideDocksAPI::actions.find(std::string(action));
    return found != WharfsideDocksAPI::actions.end() ? found->second : std::string(fallback);
}

}  // namespace

const std::vector<std::string>& WharfsideParley::appBundleIdentifiers() {
    // The current identifier comes before the legacy one. An identifier added here also needs a
    // case in generation(), which otherwise returns none for it.
    static const std::vector<std::string> identifiers{std::string(appBundleIdentifier),
                                                      std::string(legacyServiceName)};
    return identifiers;
}

const std::string& WharfsideParley::readScope() {
    static const std::string scope = scopeOf(WharfsideDocksAPI::read, "wharfside.docks.read");
    return scope;
}

const std::string& WharfsideParley::controlScope() {
    static const std::string scope = scopeOf(WharfsideDocksAPI::setVisibility, "wharfside.docks.control");
    return scope;
}

const std::string& WharfsideParley::observeScope() {
    static const std::string scope = scopeOf(WharfsideDocksAPI::observe, "wharfside.docks.observe");
    return scope;
}

std::optional<WharfsideGeneration> WharfsideParley::generation(std::string_view bundleIdentifier) {
    if (bundleIdentifier == legacyServiceName) return WharfsideGeneration::wharfSide4;
    if (bundleIdentifier == appBundleIdentifier) return WharfsideGeneration::wharfSide5;
    return std::nullopt;
}

std::string WharfsideParley::displayName(WharfsideGeneration generation) {
    // Any value other than wharfSide5 gets the older name, so a new generation needs its own
    // branch.
    return generation == WharfsideGeneration::wharfSide5 ? "Wharfside 5" : "Wharfside 4";
}

}  // namespace wharfside::parley::contracts::WharfsideDocks
