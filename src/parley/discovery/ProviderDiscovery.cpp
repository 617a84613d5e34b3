/*
 * Lists provider applications from two sources, the registered scheme handlers and the running
 * providers announced in the directory, and describes each from its files. `candidates` merges
 * both into unique sorted paths and passes each to `candidate`, which reads the desktop entry and
 * lets `contractOf` locate, check and load the contract. A failure to read or parse one of these
 * files becomes that candidate's status instead of an exception, so one broken application does
 * not hide the rest. Nothing is cached: each call reads the files again.
 */
#include "parley/discovery/ProviderDiscovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>
#include <tuple>

#include "parley/core/ParleyError.h"
#include "platform/DesktopEntries.h"
#include "platform/FileCallPath.h"

namespace wharfside::parley::ProviderDiscovery {

namespace {

namespace fs = std::filesystem;

// The desktop id: the file's name without ".desktop".
std::string desktopID(const fs::path& entry) {
    // Only the last extension is dropped: "org.example.App.desktop" gives "org.example.App".
    return entry.stem().string();
}

// Links resolved as far as the path exists, dot components dropped; the path itself, without dot
// components, when even that fails.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    auto result = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : result;
}

// An unreadable file and one that is no desktop entry both give none, which `candidate` reports as
// unavailable.
std::optional<std::map<std::string, std::string>> readEntry(const fs::path& url) {
    try {
        const auto entry = platform::parseDesktopEntry(stringFromBytes(readBoundedFile(url)), url);
        if (!entry) return std::nullopt;
        return entry->values;
    } catch (...) {
        return std::nullopt;
    }
}

std::pair<MetadataStatus, std::optional<ProviderManifest>> contractOf(
    const fs::path& url, const std::map<std::string, std::string>& entry, const ReadFile& readFile) {
    const auto declared = entry.find(std::string(kContractKey));
    if (declared == entry.end()) return {MetadataStatus::missing, std::nullopt};
    // The declared value is compared, not used as a path, so an entry cannot lead to another file
    // with something like "../other.json".
    if (declared->second != kContractFileName) return {MetadataStatus::invalid, std::nullopt};
    // After every link, the contract must lie directly in the provider's own folder.
    const fs::path folder = resolved(resourcesFolder(url));
    const fs::path file = resolved(resourcesFolder(url) / kContractFileName);
    // A contract that is a link to "/srv/c.json" resolves to the parent "/srv" and is refused. The
    // folder is resolved too, so a provider whose data directory is itself reached through a link
    // still passes.
    if (file.parent_path() != folder) return {MetadataStatus::invalid, std::nullopt};
    Bytes contract;
    try {
        // Reads the resolved path: `readBoundedFile` refuses a link in the last component, so a
        // link that stays within the folder can be read only this way.
        contract = readFile ? readFile(file) : readBoundedFile(file);
    } catch (...) {
        return {MetadataStatus::unavailable, std::nullopt};
    }
    // Kept apart from the read above, so that bad content gives invalid and a failed read gives
    // unavailable.
    try {
        return {MetadataStatus::available, ProviderManifest(contract)};
    } catch (...) {
        return {MetadataStatus::invalid, std::nullopt};
    }
}

}  // namespace

std::vector<Candidate> candidates(const ParleyApplications& applications) {
    const auto& platform = applications.collaborators();
    auto locations = platform.bundles.schemeHandlers(std::string(kProviderScheme));
    // A record supplies only an identifier; the location comes from the running applications with
    // that identifier. Records without "id" and applications without a location add nothing.
    for (const auto& record : platform.directory.records(std::string(kProviderServiceType))) {
        const auto id = record.text.find("id");
        if (id == record.text.end()) continue;
        for (const auto& running : applications.runningApplications(id->second))
            if (running.bundleURL) locations.push_back(*running.bundleURL);
    }
    // A set of texts: unique, and in the plain order of their paths' texts.
    std::set<std::string> standardised;
    // "/a/./b.desktop" and "/a/b.desktop" become one entry. Links are not resolved here, so two
    // links to one file stay two candidates.
    for (const auto& location : locations) standardised.insert(location.lexically_normal().string());
    std::vector<Candidate> result;
    for (const auto& location : standardised) result.push_back(candidate(location));
    return result;
}

Candidate candidate(const fs::path& url, const std::optional<std::map<std::string, std::string>>& entry,
                    const ReadFile& readFile) {
    Candidate result;
    result.url = url;
    result.name = desktopID(url);
    const auto values = entry ? entry : readEntry(url);
    // Returns with the defaults: status unavailable, no identifier, and the file's name to show.
    if (!values) return result;
    std::tie(result.metadataStatus, result.manifest) = contractOf(url, *values, readFile);
    result.bundleID = desktopID(url);
    if (const auto name = values->find("Name"); name != values->end()) result.name = name->second;
    return result;
}

fs::path resourcesFolder(const fs::path& entry) {
    // "/usr/share/applications/org.example.App.desktop" gives "/usr/share/org.example.App".
    return entry.parent_path().parent_path() / desktopID(entry);
}

Bytes readBoundedFile(const fs::path& file) {
    // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer; with it the open
    // returns and the file type check below refuses it.
    const int descriptor =
        ::open(platform::fileCallPath(file), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) fail(ParleyError::unavailable);
    struct Closing {
        int descriptor;
        ~Closing() { ::close(descriptor); }
    } closing{descriptor};
    struct stat status {};
    // The status is asked of the open descriptor, not the path, so the file checked is the one
    // read even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > static_cast<off_t>(kMaximumFileBytes))
        fail(ParleyError::invalidFrame);
    // One byte more than allowed tells a file that grew since its status was read.
    Bytes bytes(kMaximumFileBytes + 1);
    std::size_t total = 0;
    // A read may return fewer bytes than asked for, hence the loop. A file of 65536 bytes leaves
    // one byte free and ends with a count of 0; one that has grown to 65537 fills the buffer and
    // is refused.
    while (total < bytes.size()) {
        const auto count = ::read(descriptor, bytes.data() + total, bytes.size() - total);
        if (count < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "read " + file.string());
        }
        if (count == 0) break;
        total += static_cast<std::size_t>(count);
    }
    if (total > kMaximumFileBytes) fail(ParleyError::invalidFrame);
    bytes.resize(total);
    return bytes;
}

}  // namespace wharfside::parley::ProviderDiscovery
