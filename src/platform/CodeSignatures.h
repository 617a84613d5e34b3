#pragma once

#include <optional>
#include <string>

#include "platform/ApplicationBundles.h"
#include "platform/ProcessHandle.h"

namespace wharfside::platform {

// Who signed a bundle, as its signature states it once proved: the bundle's identifier and team.
struct SigningIdentity {
    std::string identifier;
    std::string team;

    friend bool operator==(const SigningIdentity&, const SigningIdentity&) = default;
};

// Checks of the signatures that bundles carry. Any thread.
class CodeSignatures {
  public:
    virtual ~CodeSignatures();

    // The identity a bundle's signature states, once the key of the team it names verified it over
    // its identifier, its team and the contents of its executable as they are now; none otherwise.
    virtual std::optional<SigningIdentity> verify(const ApplicationBundle& bundle) const = 0;
    // The same for a running process: it runs, as this user, the very file of the bundle's
    // executable, the signature covers that file's contents, nothing else may run in it (no loader
    // variables naming untrusted code at its start, no tracer, no code mapped but its own file and
    // trusted files unchanged since, and code of no file only as the bundle declares it), and the
    // process still runs after the check.
    virtual std::optional<SigningIdentity> verify(const ProcessHandle& process,
                                                  const ApplicationBundle& bundle) const = 0;
};

}  // namespace wharfside::platform
