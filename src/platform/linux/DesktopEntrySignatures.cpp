/*
 * Decides whether a desktop entry's Ed25519 signature holds for its executable, on disk or as a
 * running process. Both `verify` overloads open the executable and hand the descriptor to
 * `verifyFile`, which loads the team's key from the trust folder, has `digestOf` hash the file and
 * checks the signature over the text from `signedText`. Failures at any step give an empty result,
 * without telling which step it was. The digest cache is the only state that changes after
 * construction, and `lock_` guards it.
 */
#include "DesktopEntrySignatures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/FileCallPath.h"

namespace wharfside::platform {

namespace {

constexpr std::size_t kSignatureBytes = 64;
// Compared with the key file's size before a buffer of that size is allocated.
constexpr off_t kMaximumKeyBytes = 65536;
constexpr std::size_t kMaximumDigests = 64;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyHandle = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// Closes its descriptor at scope end; a failed open (-1) is left alone. Don't copy one, as both
// copies would close the same number.
struct FileCloser {
    int descriptor;
    ~FileCloser() {
        if (descriptor >= 0) ::close(descriptor);
    }
};

// A team names a key file: letters and digits only, as teams are written.
bool isTeam(std::string_view team) {
    // The team becomes part of a path, so "../x" fails here on its dots and slash and the key file
    // stays inside the trust folder. The cast matters because `isalnum` is undefined for negative
    // values.
    return !team.empty() && team.size() <= 64 && std::all_of(team.begin(), team.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c));
    });
}

// One line of the signed text each: no line break or other control character.
bool isLine(std::string_view text) {
    // An identifier such as "a\nteam=B" would add a second team line to the signed text, so one
    // text could stand for two different entries. Bytes from 0x80 up pass, which admits UTF-8.
    return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

// With the right owner, mode 0644 passes and 0664 fails on the group's write bit.
bool isTrusted(const struct stat& info, uid_t owner) {
    return info.st_uid == owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const auto byte : bytes) {
        // High half first: 0xAB gives "a" and then "b".
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

}  // namespace

std::string DesktopEntrySignatures::signedText(std::string_view identifier, std::string_view team,
                                               const Bytes& digest, bool compilesCode) {
    // Existing signatures cover exactly these bytes, so a change in order, spelling or line ends
    // makes them fail. The last line appears only when the flag is set, so entries without it keep
    // the shorter text.
    return "parley-signature-v1\nid=" + std::string(identifier) + "\nteam=" + std::string(team) +
           "\nsha256=" + hex(digest) + "\n" + (compilesCode ? "compiles-code=true\n" : "");
}

std::optional<SigningIdentity> DesktopEntrySignatures::verify(const ApplicationBundle& bundle) const {
    if (!bundle.executable) return std::nullopt;
    const FileCloser file{::open(platform::fileCallPath(*bundle.executable), O_RDONLY | O_CLOEXEC)};
    if (file.descriptor < 0) return std::nullopt;
    return verifyFile(file.descriptor, bundle);
}

std::optional<SigningIdentity> DesktopEntrySignatures::verify(const ProcessHandle& process,
                                                              const ApplicationBundle& bundle) const {
    if (!bundle.executable || process.user() != ::geteuid()) return std::nullopt;
    // A signature covers the file, not code the loader was told to add, a tracer may write in, or
    // any other code it has mapped: only the system's and the trusted owner's files may run beside it.
    if (process.foreignCode(CodeTrust{options_.trustedOwner},
                            bundle.compilesCode ? CompiledCode::declared : CompiledCode::refused) !=
        ForeignCode::none)
        return std::nullopt;
    const auto runs = process.executable();
    // The process must be running the very file the entry names, compared by identity and not by
    // path.
    if (!runs || runs != fileIdentity(*bundle.executable)) return std::nullopt;
    // The contents are read through the process's own link to its file: a running program's file
    // cannot be written, and a replaced one is another file.
    const FileCloser file{process.openExecutable()};
    struct stat info {};
    // The opened descriptor is compared again with what the process was running above, so the file
    // that gets hashed is the one that was matched to the entry.
    if (file.descriptor < 0 || ::fstat(file.descriptor, &info) != 0 ||
        FileIdentity{info.st_dev, info.st_ino} != *runs)
        return std::nullopt;
    auto identity = verifyFile(file.descriptor, bundle);
    // Asked last, since hashing can take a while: a result for a process that has ended meanwhile
    // is dropped.
    if (!process.isAlive()) return std::nullopt;
    return identity;
}

// The cheap checks of text, signature length and key come first; the executable is hashed only
// once a usable key is loaded.
std::optional<SigningIdentity> DesktopEntrySignatures::verifyFile(int executable,
                                                                  const ApplicationBundle& bundle) const {
    if (!isLine(bundle.identifier) || !isTeam(bundle.team)) return std::nullopt;
    const auto signature = base64Decode(bundle.signature);
    if (!signature || signature->size() != kSignatureBytes) return std::nullopt;

    struct stat folder {};
    if (::lstat(platform::fileCallPath(options_.trustFolder), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        !isTrusted(folder, options_.trustedOwner))
        return std::nullopt;
    const auto keyFile = options_.trustFolder / (bundle.team + ".pem");
    // O_NOFOLLOW refuses a key file that is a symbolic link. Owner, mode, type and size are then
    // taken from the open descriptor, so they describe the same file that is read.
    const FileCloser keyDescriptor{
        ::open(platform::fileCallPath(keyFile), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat keyInfo {};
    if (keyDescriptor.descriptor < 0 || ::fstat(keyDescriptor.descriptor, &keyInfo) != 0 ||
        !S_ISREG(keyInfo.st_mode) || !isTrusted(keyInfo, options_.trustedOwner) ||
        keyInfo.st_size > kMaximumKeyBytes)
        return std::nullopt;
    std::string pem(static_cast<std::size_t>(keyInfo.st_size), '\0');
    // A short read counts as failure, so a key file that shrank after `fstat` is not parsed in
    // part.
    if (::read(keyDescriptor.descriptor, pem.data(), pem.size()) != static_cast<ssize_t>(pem.size()))
        return std::nullopt;
    std::unique_ptr<BIO, decltype(&BIO_free)> source(
        BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    const KeyHandle key(source ? PEM_read_bio_PUBKEY(source.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return std::nullopt;

    const auto digest = digestOf(executable);
    if (!digest) return std::nullopt;
    const std::string text = signedText(bundle.identifier, bundle.team, *digest, bundle.compilesCode);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so the digest argument of the init call must be null and the
    // text goes in with one call. Failure can be 0 or negative, hence the comparison with 1 and
    // not a plain truth test.
    const bool valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), signature->data(), signature->size(),
                         reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    if (!valid) return std::nullopt;
    return SigningIdentity{bundle.identifier, bundle.team};
}

std::optional<Bytes> DesktopEntrySignatures::digestOf(int file) const {
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Times are joined into whole nanoseconds: 5 s and 7 ns become 5000000007. The key is taken
    // before reading, so it describes the file as it was when hashing began.
    const FileKey key{info.st_dev, info.st_ino, info.st_size,
                      static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                      static_cast<long long>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
    {
        // The lock is not held while hashing, so a large file doesn't hold up other callers. Two
        // threads may hash the same file at once, and the later one stores its result over the
        // earlier.
        std::lock_guard guard(lock_);
        if (const auto found = digests_.find(key); found != digests_.end()) return found->second;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        // `pread` takes its own offset, so hashing starts at byte 0 wherever the descriptor stands
        // and doesn't move it.
        const ssize_t count = ::pread(file, buffer, sizeof buffer, offset);
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        offset += count;
        if (EVP_DigestUpdate(context.get(), buffer, static_cast<std::size_t>(count)) != 1)
            return std::nullopt;
    }
    // Sized for the largest digest OpenSSL has, then cut to the 32 bytes SHA-256 wrote.
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) return std::nullopt;
    digest.resize(size);
    std::lock_guard guard(lock_);
    // The cache is emptied as a whole when full: storing a 65th digest leaves just that one.
    // Dropped files are simply hashed again.
    if (digests_.size() >= kMaximumDigests) digests_.clear();
    digests_[key] = digest;
    return digest;
}

}  // namespace wharfside::platform
