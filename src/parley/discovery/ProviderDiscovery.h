#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parley/apps/ParleyApplications.h"
#include "parley/discovery/ProviderManifest.h"
#include "platform/Bytes.h"
#include "platform/RawEnum.h"

// The installed provider applications a consumer may offer its user, each with what its desktop entry
// and its contract file say of it. Discovery only reads files: it starts nothing, proves no signature
// and sends nothing (a connection proves the provider). Nothing fails as a whole: an application whose
// files cannot be read is listed all the same, its status says why. Any thread.
namespace wharfside::parley::ProviderDiscovery {

// Whether the contract could be read.
enum class MetadataStatus { unavailable, missing, invalid, available };

// One installed provider. Its location (the desktop entry, without "." or ".." components) is its
// identity.
struct Candidate {
    std::filesystem::path url;
    // The desktop id, when the entry could be read.
    std::optional<std::string> bundleID;
    // The entry's "Name", else the file's name without its extension.
    std::string name;
    // Exactly when the status is available.
    std::optional<ProviderManifest> manifest;
    MetadataStatus metadataStatus = MetadataStatus::unavailable;

    friend bool operator==(const Candidate&, const Candidate&) = default;
};

// What the listing asks the desktop about: the applications that can open it.
inline constexpr std::string_view kDiscoveryURL = "parley-spike-provider://discover";
// The entry's declaration of its contract, and the only file name it may declare.
inline constexpr std::string_view kContractKey = "X-Parley-Contract";
inline constexpr std::string_view kContractFileName = "Contract.parley.json";
inline constexpr std::size_t kMaximumFileBytes = 65536;

using ReadFile = std::function<Bytes(const std::filesystem::path& file)>;

// The registered entries that declare "x-scheme-handler/parley-spike-provider" together with the
// entries of the running providers announced in the directory ("_parley-provider._tcp"), without dot
// components, each once, sorted by their path text, each made a candidate with `candidate`.
std::vector<Candidate> candidates(const ParleyApplications& applications);

// The candidate of an entry. `entry` holds its [Desktop Entry] values when already read, else the
// file is read with `readBoundedFile`. The status is the first that applies: unavailable when the
// entry cannot be read or is no desktop entry; missing without "X-Parley-Contract"; invalid when it
// names any other file than "Contract.parley.json"; invalid when that file, its links followed, does
// not lie directly in the provider's resources folder; unavailable when `readFile` fails on it;
// invalid when it is no valid contract; else available with its manifest.
Candidate candidate(const std::filesystem::path& url,
                    const std::optional<std::map<std::string, std::string>>& entry = std::nullopt,
                    const ReadFile& readFile = nullptr);

// Where a provider keeps its contract: "<data dir>/<desktop id>" beside the data dir's applications
// folder that holds the entry "<data dir>/applications/<desktop id>.desktop".
std::filesystem::path resourcesFolder(const std::filesystem::path& entry);

// The bytes of a small regular file, opened without following a link in its last component, without
// blocking and closed on exec. unavailable when it cannot be opened; invalidFrame for anything but a
// regular file, one over 65536 bytes or a failed status query; a failed read as std::system_error.
Bytes readBoundedFile(const std::filesystem::path& file);

}  // namespace wharfside::parley::ProviderDiscovery

namespace wharfside {

template <>
struct EnumTraits<parley::ProviderDiscovery::MetadataStatus> {
    using E = parley::ProviderDiscovery::MetadataStatus;
    static constexpr std::string_view name = "ProviderDiscovery.MetadataStatus";
    static constexpr std::pair<E, std::string_view> cases[] = {
        {E::unavailable, "unavailable"},
        {E::missing, "missing"},
        {E::invalid, "invalid"},
        {E::available, "available"},
    };
};

}  // namespace wharfside
