// The list of installed providers: the bounded file reader, what one candidate's entry and contract
// make of it, and which entries are listed, once each and in order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../apps/AppsTestSupport.h"
#include "DiscoveryTestSupport.h"
#include "TestPaths.h"
#include "parley/discovery/ProviderDiscovery.h"

namespace wharfside::testing {
namespace {

using parley::ProviderDiscovery::MetadataStatus;
namespace Discovery = parley::ProviderDiscovery;

// Compared as a vector, so order counts as well as content: a manifest that sorted or regrouped
// its actions would fail the table test below.
const std::vector<std::string> kDocksActions = {"wharfside.docks.read", "wharfside.docks.visibility",
                                                "wharfside.docks.observe"};

std::string docksContract() {
    return readFile(PARLEY_DOCKS_CONTRACT);
}

// Builds the text of a provider's entry. The MimeType scheme is what gets it listed as a provider,
// and Name[de] is a decoy that must not replace Name. The text ends in a newline while still in
// the [Desktop Entry] group, so a caller can append further keys such as "Hidden=true".
std::string providerEntry(const std::string& name,
                          std::optional<std::string> contract = "Contract.parley.json") {
    std::string text =
        "[Desktop Entry]\nType=Application\nName=" + name +
        "\nName[de]=Anbieter\nExec=/bin/true %u\nMimeType=x-scheme-handler/parley-spike-provider;\n";
    // With nullopt the key is left out altogether, which gives the status missing; a wrong value
    // gives invalid instead.
    if (contract) text += "X-Parley-Contract=" + *contract + "\n";
    return text;
}

// Gives each test a fresh folder laid out like a data directory: the entry is
// data/applications/ID.desktop and its contract data/ID/Contract.parley.json, so the resource
// folder sits beside "applications" and bears the entry's id.
class ProviderDiscoveryTest : public ::testing::Test {
  protected:
    fs::path root() const { return fs::path(folder_.path().toStdString()); }
    fs::path data() const { return root() / "data"; }
    fs::path entryOf(const std::string& id) const { return data() / "applications" / (id + ".desktop"); }
    fs::path contractOf(const std::string& id) const { return data() / id / "Contract.parley.json"; }

  private:
    // Short, for the inboxes' sockets: a long TMPDIR would put them past a socket's address.
    QTemporaryDir folder_{"/tmp/wharfside-discovery-XXXXXX"};
};

TEST_F(ProviderDiscoveryTest, TheReaderTakesOnlyASmallRegularFileItsPathNames) {
    writeFile(root() / "empty", "");
    // The limit is inclusive: 65536 bytes are the most that is read, and one byte more is refused
    // rather than cut short.
    writeFile(root() / "full", std::string(65536, 'x'));
    writeFile(root() / "over", std::string(65537, 'x'));
    fs::create_directories(root() / "folder");
    fs::create_symlink(root() / "full", root() / "link");
    // Nothing ever writes to this pipe, so a reader that opened it in blocking mode would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo((root() / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path file;
        // Empty when the read succeeds, otherwise the name of the error. A path that leads to
        // something of the wrong kind or size gives invalidFrame; a link or a missing file gives
        // unavailable.
        std::string outcome;
        std::size_t size = 0;
    };
    const Case cases[] = {
        {"empty", root() / "empty", "", 0},
        {"65536 bytes", root() / "full", "", 65536},
        {"65537 bytes", root() / "over", "invalidFrame"},
        {"a folder", root() / "folder", "invalidFrame"},
        {"a pipe, without blocking", root() / "fifo", "invalidFrame"},
        {"a device", "/dev/zero", "invalidFrame"},
        {"a link", root() / "link", "unavailable"},
        {"nothing", root() / "missing", "unavailable"},
    };
    for (const auto& c : cases) {
        // Declared anew for each case, so a refused read leaves it empty and matches the default
        // size of 0.
        Bytes read;
        EXPECT_EQ(outcomeOf([&] { read = Discovery::readBoundedFile(c.file); }), c.outcome) << c.name;
        EXPECT_EQ(read.size(), c.size) << c.name;
    }
    // The table compares sizes only; this checks that the bytes themselves arrive unchanged.
    EXPECT_EQ(Discovery::readBoundedFile(root() / "full"), Bytes(65536, 'x'));
}

// Each case installs its files under an id of its own, then asks for the candidate. A problem with
// the entry leaves it unread, a wrong declaration or content is invalid, and a contract file that
// can't be read is unavailable.
TEST_F(ProviderDiscoveryTest, ACandidateTellsWhatItsEntryAndContractHold) {
    const std::string contract = docksContract();
    fs::create_directories(root() / "outside");
    // A valid contract outside every resource folder, so the two cases that link to it differ only
    // in how they reach it.
    writeFile(root() / "outside" / "Contract.parley.json", contract);
    struct Case {
        const char* name;
        std::function<void(const std::string& id)> install;
        MetadataStatus status;
        // When false, no bundle id is expected and the name falls back to the id taken from the
        // entry's file name.
        bool read = true;  // the entry was read: its id and name count
    };
    const Case cases[] = {
        {"no entry", [](const std::string&) {}, MetadataStatus::unavailable, false},
        {"an entry over 65536 bytes",
         [&](const std::string& id) {
             // The padding alone is 65536 bytes, so the rest of the entry takes it over the limit,
             // and even its name is not used.
             writeFile(entryOf(id), providerEntry("Provider") + "X-Pad=" + std::string(65536, 'p') + "\n");
         },
         MetadataStatus::unavailable, false},
        {"no desktop entry", [&](const std::string& id) { writeFile(entryOf(id), "Name=Provider\n"); },
         MetadataStatus::unavailable, false},
        {"no contract declared",
         [&](const std::string& id) { writeFile(entryOf(id), providerEntry("Provider", std::nullopt)); },
         MetadataStatus::missing},
        {"another file declared",
         [&](const std::string& id) {
             // No such file is installed, yet the status is invalid and not unavailable: the
             // declared value is judged before any file is looked for.
             writeFile(entryOf(id), providerEntry("Provider", "Other.parley.json"));
         },
         MetadataStatus::invalid},
        {"a path declared",
         [&](const std::string& id) {
             // Would lead to the same file as the plain name, but the value has to match as
             // written.
             writeFile(entryOf(id), providerEntry("Provider", "./Contract.parley.json"));
         },
         MetadataStatus::invalid},
        {"no contract file",
         [&](const std::string& id) { writeFile(entryOf(id), providerEntry("Provider")); },
         MetadataStatus::unavailable},
        {"the contract",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             writeFile(contractOf(id), contract);
         },
         MetadataStatus::available},
        {"a contract of 65536 bytes",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             // Trailing spaces are legal in JSON, so only the size changes: a contract of 600
             // bytes would get 64936 of them. The contract must stay under the limit itself, or
             // the unsigned subtraction would wrap.
             writeFile(contractOf(id), contract + std::string(65536 - contract.size(), ' '));
         },
         MetadataStatus::available},
        {"a contract of 65537 bytes",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             // The JSON is still valid; one byte too many makes it a failed read, hence
             // unavailable rather than invalid.
             writeFile(contractOf(id), contract + std::string(65537 - contract.size(), ' '));
         },
         MetadataStatus::unavailable},
        {"a folder for a contract",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             fs::create_directories(contractOf(id));
         },
         MetadataStatus::unavailable},
        {"a contract the schema refuses",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             // Well-formed JSON without the other keys, so it can be read and parsed but not
             // accepted as a manifest.
             writeFile(contractOf(id), R"({"schemaVersion": 1})");
         },
         MetadataStatus::invalid},
        {"a link out of the folder",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             fs::create_directories(contractOf(id).parent_path());
             // The target holds a good contract, so only its place outside the resource folder
             // makes this invalid.
             fs::create_symlink(root() / "outside" / "Contract.parley.json", contractOf(id));
         },
         MetadataStatus::invalid},
        {"a link within the folder",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             writeFile(data() / id / "docks.json", contract);
             // The relative target is resolved from the link's own folder, so it stays inside
             // data/ID and is accepted.
             fs::create_symlink("docks.json", contractOf(id));
         },
         MetadataStatus::available},
        {"a folder that is a link",
         [&](const std::string& id) {
             writeFile(entryOf(id), providerEntry("Provider"));
             fs::create_directories(data());
             // Here the resource folder itself is the link. The contract is a plain file inside
             // the folder it leads to, so it counts as within, unlike a contract that links out on
             // its own.
             fs::create_directory_symlink(root() / "outside", data() / id);
         },
         MetadataStatus::available},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string id = "com.example.provider" + std::to_string(++index);
        c.install(id);
        const auto candidate = Discovery::candidate(entryOf(id));
        // The url is the path asked for, even when nothing could be read there.
        EXPECT_EQ(candidate.url, entryOf(id)) << c.name;
        EXPECT_EQ(candidate.metadataStatus, c.status) << c.name;
        EXPECT_EQ(candidate.bundleID, c.read ? std::optional<std::string>(id) : std::nullopt) << c.name;
        EXPECT_EQ(candidate.name, c.read ? "Provider" : id) << c.name;
        EXPECT_EQ(candidate.manifest.has_value(), c.status == MetadataStatus::available) << c.name;
        if (candidate.manifest) {
            EXPECT_EQ(candidate.manifest->schemaVersion, 1) << c.name;
            EXPECT_EQ(candidate.manifest->contractID, "com.brindle.wharfside.docks") << c.name;
            EXPECT_EQ(candidate.manifest->contractVersion, "1.0.0") << c.name;
            EXPECT_EQ(candidate.manifest->actions, kDocksActions) << c.name << ": in the file's order";
        }
    }
}

TEST_F(ProviderDiscoveryTest, AnEntryAlreadyReadAndTheReaderAreTheCallers) {
    const std::string id = "com.example.given";
    // Records each path the reader is asked for; the check below shows that it is called once, for
    // the contract, and never for the entry.
    std::vector<fs::path> asked;
    const auto reader = [&](const fs::path& file) {
        asked.push_back(file);
        return bytesFromString(docksContract());
    };
    // No file at all: the values given and the reader's bytes decide; "Name" alone names it.
    const auto candidate =
        Discovery::candidate(entryOf(id),
                             std::map<std::string, std::string>{{"X-Parley-Contract", "Contract.parley.json"},
                                                                {"GenericName", "Docks"}},
                             reader);
    EXPECT_EQ(candidate.metadataStatus, MetadataStatus::available);
    // GenericName is no substitute for Name, so the id serves as the name.
    EXPECT_EQ(candidate.name, id);
    EXPECT_EQ(candidate.bundleID, id);
    EXPECT_EQ(asked, std::vector<fs::path>{contractOf(id)});
    EXPECT_EQ(Discovery::resourcesFolder(entryOf(id)), data() / id);

    // An exception of any ordinary kind from the reader ends up as a status and does not reach the
    // caller.
    const auto failing = Discovery::candidate(
        entryOf(id), std::map<std::string, std::string>{{"X-Parley-Contract", "Contract.parley.json"}},
        [](const fs::path&) -> Bytes { throw std::runtime_error("no"); });
    EXPECT_EQ(failing.metadataStatus, MetadataStatus::unavailable);
    // An empty map still counts as an entry that was read, so the status is missing, not
    // unavailable.
    EXPECT_EQ(Discovery::candidate(entryOf(id), std::map<std::string, std::string>{}).metadataStatus,
              MetadataStatus::missing);
    EXPECT_EQ(toRaw(MetadataStatus::invalid), "invalid");
    // Raw values are matched with their case.
    EXPECT_EQ(fromRaw<MetadataStatus>("Available"), std::nullopt);
}

TEST_F(ProviderDiscoveryTest, TheManifestIsWrittenWithItsFourKeysOnly) {
    const parley::ProviderManifest manifest(bytesFromString(docksContract()));
    const auto json = writeJson(encodeJson(manifest), {.pretty = false, .escapeSlashes = false});
    // The exact text is compared, so an added key would fail. The keys come out in alphabetical
    // order, while the actions keep the order of the file.
    EXPECT_EQ(json,
              R"({"actions":["wharfside.docks.read","wharfside.docks.visibility","wharfside.docks.observe"],)"
              R"("contractID":"com.brindle.wharfside.docks","contractVersion":"1.0.0","schemaVersion":1})");
    EXPECT_EQ(decodeJsonText<parley::ProviderManifest>(json), manifest);
}

TEST_F(ProviderDiscoveryTest, EachRegisteredProviderIsListedOnceInTheOrderOfItsPath) {
    const fs::path b = root() / "b" / "applications";
    const fs::path a = root() / "a" / "applications";
    // The folder "b" is written first and also comes first in the bundles' list, so finding "a"
    // ahead of it below shows that the path decides the order.
    writeFile(b / "com.example.second.desktop", providerEntry("Second"));
    writeFile(a / "com.example.first.desktop", providerEntry("First"));
    writeFile(a / "com.example.consumer.desktop",
              "[Desktop Entry]\nType=Application\nName=Consumer\nExec=/bin/true\n"
              "MimeType=x-scheme-handler/parley-spike-consumer;\n");
    // Differs from a listed provider only by Hidden=true, which in a desktop entry means it is to
    // be treated as deleted.
    writeFile(a / "com.example.hidden.desktop", providerEntry("Hidden") + "Hidden=true\n");
    const fs::path inbox = root() / "inbox";
    fs::create_directories(inbox);
    fs::permissions(inbox, fs::perms::owner_all);
    // The same folder three times over, by "." and "..".
    platform::DesktopEntryBundles bundles(
        {{root() / "b" / "." / "applications", a, root() / "x" / ".." / "b" / "applications", b}, {}});
    platform::DesktopEntrySignatures signatures({root() / "trust", ::geteuid()});
    platform::FolderServiceDirectory directory(inbox);
    platform::SimApplications launcher;
    // Declared after the objects it is built from, so it is destroyed before them.
    parley::ParleyApplications applications({bundles, signatures, directory, launcher, inbox});

    const auto listed = Discovery::candidates(applications);
    // Stops the test here on a wrong count, as the lines below index the list.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].url, a / "com.example.first.desktop");
    EXPECT_EQ(listed[0].name, "First");
    EXPECT_EQ(listed[1].url, b / "com.example.second.desktop");
    EXPECT_EQ(listed[1].bundleID, "com.example.second");
    EXPECT_EQ(listed[1].metadataStatus, MetadataStatus::unavailable) << "no contract installed";
}

TEST(ProviderDiscoveryPresence, ARunningProviderIsListedByItsPresence) {
    AppsFixture f;
    EntrySettings provider;
    provider.schemes = {std::string(parley::kProviderScheme)};
    const auto installed = f.writeEntry(f.system, "com.example.Installed", "/bin/true", provider);
    // Its entry declares no scheme; the program announces itself as a provider all the same.
    const auto program = f.peerProgram("running");
    EntrySettings noScheme;
    noScheme.schemes = {};
    const auto running = f.writeEntry(f.user, "com.example.Running", program, noScheme);
    // Lists afresh on every call, so the same lambda shows the state before, during and after the
    // peer's run.
    const auto urls = [&] {
        std::vector<fs::path> found;
        for (const auto& candidate : Discovery::candidates(*f.applications)) found.push_back(candidate.url);
        return found;
    };
    // With no peer running, the entry without a scheme is not listed.
    EXPECT_EQ(urls(), std::vector<fs::path>{installed});

    auto& peer = f.servePeer(program, "com.example.Running", std::string(parley::kProviderScheme));
    EXPECT_EQ(urls(), (std::vector<fs::path>{installed, running}));
    const auto listed = Discovery::candidates(*f.applications);
    EXPECT_EQ(listed[1].bundleID, "com.example.Running");
    // The peer's presence gets it listed, but its status still comes from its entry, which
    // declares no contract.
    EXPECT_EQ(listed[1].metadataStatus, MetadataStatus::missing);

    peer.terminate();
    ASSERT_TRUE(peer.waitForFinished(5000));
    // Polled because the end of the process and the loss of its presence need not be seen at the
    // same moment.
    EXPECT_TRUE(spinUntil([&] { return urls() == std::vector<fs::path>{installed}; }, kPeerWait));
}

}  // namespace
}  // namespace wharfside::testing
