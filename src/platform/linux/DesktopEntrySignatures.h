#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

#include "platform/Bytes.h"
#include "platform/CodeSignatures.h"

namespace wharfside::platform {

// Signatures of desktop entries: "X-Parley-Signature" is the standard Base64 of an Ed25519
// signature over the text `signedText` builds from the entry's identifier, its "X-Parley-Team", the
// SHA-256 of its executable and whether it declares "X-Parley-CompilesCode". The team's public key is
// "<team>.pem" (PEM, as `openssl pkey -pubout` writes it) in the trust folder, which, like the key, must
// belong to the trusted owner and be writable by no one else: a key the user's own programs could add would
// let them sign anything.
class DesktopEntrySignatures final : public CodeSignatures {
  public:
    struct Options {
        std::filesystem::path trustFolder = "/etc/parley/teams";
        uid_t trustedOwner = 0;
    };

    explicit DesktopEntrySignatures(Options options) : options_(std::move(options)) {}

    std::optional<SigningIdentity> verify(const ApplicationBundle& bundle) const override;
    std::optional<SigningIdentity> verify(const ProcessHandle& process,
                                          const ApplicationBundle& bundle) const override;

    // What is signed: "parley-signature-v1\nid=<identifier>\nteam=<team>\nsha256=<digest in lower-case
    // hexadecimal>\n", and "compiles-code=true\n" after it for an entry that declares it
    // (scripts/parley-sign-entry writes the same).
    static std::string signedText(std::string_view identifier, std::string_view team, const Bytes& digest,
                                  bool compilesCode = false);

  private:
    std::optional<SigningIdentity> verifyFile(int executable, const ApplicationBundle& bundle) const;
    std::optional<Bytes> digestOf(int file) const;

    Options options_;
    // Digests by device, inode, size, modification and change time: a file written since has
    // another change time, which no program can set back.
    using FileKey = std::tuple<dev_t, ino_t, off_t, long long, long long>;
    mutable std::mutex lock_;
    mutable std::map<FileKey, Bytes> digests_;
};

}  // namespace wharfside::platform
