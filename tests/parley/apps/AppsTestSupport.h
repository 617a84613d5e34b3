#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../support/FixturePaths.h"
#include "../ParleyTestSupport.h"
#include "TestPaths.h"
#include "parley/apps/ParleyApplications.h"
#include "platform/DesktopExec.h"
#include "platform/MessageInbox.h"
#include "platform/ProcessStarts.h"
#include "platform/linux/ApplicationLauncher.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/FolderServiceDirectory.h"
#include "platform/sim/SimApplications.h"

#include "../../support/Spin.h"

namespace wharfside::testing {

namespace fs = std::filesystem;

// Peers are other processes: wait up to this long for what they do.
inline constexpr int kPeerWait = 10000;

// The application the test programs are, and where the running one is.
inline constexpr const char* kTests = "com.example.Tests";

inline fs::path testProgram() {
    return fs::read_symlink("/proc/self/exe");
}

inline std::string run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput().toStdString();
}

inline void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A signing team: its private key (made by `openssl genpkey -algorithm ed25519`) and its name.
struct Team {
    std::string name;
    fs::path key;
};

// What a test entry declares.
struct EntrySettings {
    std::optional<std::string> version = "1";
    std::vector<std::string> schemes = {std::string(parley::kConsumerScheme)};
    // The team whose key signs it; none leaves it unsigned.
    const Team* signer = nullptr;
    // The team it claims, when it is not the signer's.
    std::optional<std::string> claimedTeam;
    // It declares, under its signature, that its program compiles code into memory of no file.
    bool compilesCode = false;
};

inline EntrySettings signedBy(const Team& team, std::optional<std::string> claimedTeam = std::nullopt) {
    EntrySettings settings;
    settings.signer = &team;
    settings.claimedTeam = std::move(claimedTeam);
    return settings;
}

// The fixture's folders in a private one: the system's and the user's applications folders (the
// search folders), two elsewhere, the inbox folder and the trust folder.
class AppsFolders {
  public:
    AppsFolders() {
        for (const auto& made : {system, user, elsewhere, another, inbox, trust, bin})
            fs::create_directories(made);
        for (const auto& privateOne : {inbox, trust}) fs::permissions(privateOne, fs::perms::owner_all);
    }
    fs::path path() const { return fs::path(folder_.path().toStdString()); }

  private:
    // Short, for the inboxes' sockets: a long TMPDIR would put them past a socket's address.
    QTemporaryDir folder_{"/tmp/wharfside-parley-XXXXXX"};

  public:
    const fs::path system = path() / "system" / "applications";
    const fs::path user = path() / "user" / "applications";
    const fs::path elsewhere = path() / "elsewhere" / "applications";
    const fs::path another = path() / "another" / "applications";
    const fs::path inbox = path() / "inbox";
    const fs::path trust = path() / "trust";
    const fs::path bin = path() / "bin";
};

// Two teams' keys in the trust folder, the bundles and signatures over the folders, the folder
// directory in the inbox folder, and the Parley applications on all that. Peers are copies of
// `parley_app_peer`.
class AppsFixture : public AppsFolders {
  public:
    AppsFixture()
        : bundles({{user, system, elsewhere, another}, {system, user}}),
          signatures({trust, ::geteuid()}),
          directory(inbox) {
        teamA = makeTeam("TEAMA1");
        teamB = makeTeam("TEAMB2");
        // Starts what an entry's Exec line names as a serving peer, as the desktop's launcher would,
        // or what a test asks for instead.
        launcher.setFileLauncher([this](const fs::path& entry, const std::vector<std::string>&) {
            const auto found = bundles.open(entry);
            if (failLaunches || !found || !found->executable)
                throw platform::LaunchError(platform::LaunchError::Code::startFailed, "did not start");
            const auto command = launchInstead.empty()
                                     ? std::vector<std::string>{found->executable->string(), "serve"}
                                     : launchInstead;
            const int pid =
                platform::ApplicationLauncher::startDetached(command, {}, peerEnvironment(found->identifier));
            launched.push_back(pid);
            return std::vector<int>{pid};
        });
        applications = std::make_unique<parley::ParleyApplications>(
            parley::ParleyApplications::Collaborators{bundles, signatures, directory, launcher, inbox});
    }

    ~AppsFixture() {
        applications.reset();
        for (auto& peer : peers) {
            peer->terminate();
            if (!peer->waitForFinished(5000)) peer->kill();
            peer->waitForFinished();
        }
        for (const int pid : launched) ::kill(pid, SIGKILL);
    }

    // A copy of the peer program, which a test may change after it is signed.
    fs::path peerProgram(const std::string& name) const {
        const fs::path copy = bin / name;
        fs::copy_file(PARLEY_APP_PEER, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms::owner_all);
        return copy;
    }

    // "<folder>/<id>.desktop", naming the program.
    fs::path writeEntry(const fs::path& folderOfEntry, const std::string& id, const fs::path& program,
                        const EntrySettings& settings = {}) const {
        std::string text = "[Desktop Entry]\nType=Application\nName=" + id +
                           "\nExec=" + execArgument(program.string()) + " %u\n";
        std::string types;
        for (const auto& scheme : settings.schemes) types += "x-scheme-handler/" + scheme + ";";
        if (!types.empty()) text += "MimeType=" + types + "\n";
        if (settings.version) text += "X-Parley-ConnectionVersion=" + *settings.version + "\n";
        if (settings.signer) {
            QStringList arguments = {
                QString::fromStdString(settings.signer->key.string()),
                QString::fromStdString(settings.claimedTeam.value_or(settings.signer->name)),
                QString::fromStdString(id), QString::fromStdString(program.string())};
            if (settings.compilesCode) arguments.prepend("--compiles-code");
            text += run(PARLEY_SIGN_SCRIPT, arguments);
        }
        const fs::path entry = folderOfEntry / (id + ".desktop");
        writeFile(entry, text);
        return entry;
    }

    std::map<std::string, std::string> peerEnvironment(
        const std::string& id, const std::string& schemes = std::string(parley::kConsumerScheme)) const {
        return {{"PARLEY_PEER_INBOX_FOLDER", inbox.string()},
                {"PARLEY_PEER_APPLICATIONS",
                 user.string() + ":" + system.string() + ":" + elsewhere.string() + ":" + another.string()},
                {"PARLEY_PEER_TRUST", trust.string()},
                {"PARLEY_PEER_ID", id},
                {"PARLEY_PEER_SCHEMES", schemes},
                {"PARLEY_PEER_LOG", (path() / (id + ".log")).string()}};
    }

    // Runs the program with the arguments as a peer of the identifier; its lines go to
    // "<id>.log" in the fixture's folder.
    QProcess& startPeer(const fs::path& program, const std::string& id,
                        const QStringList& arguments = {"serve"},
                        const std::string& schemes = std::string(parley::kConsumerScheme)) {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : peerEnvironment(id, schemes))
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        for (const auto& [name, value] : extraPeerEnvironment)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QString::fromStdString(program.string()), arguments);
        if (!process->waitForStarted(10000)) throw std::runtime_error("the peer did not start");
        // As the desktop's launcher records a start it made with an environment that loads nothing
        // from an untrusted place: here, where the test's own files count as trusted, one that names
        // no loader variable at all. Its code of no file may then count as its own.
        const bool plain = std::none_of(extraPeerEnvironment.begin(), extraPeerEnvironment.end(),
                                        [](const auto& entry) { return entry.first.starts_with("LD_"); });
        const auto started = platform::fileIdentity(program);
        if (plain && started)
            platform::ProcessStarts::shared().record(
                platform::ProcessHandle::open(static_cast<int>(process->processId())), *started);
        peers.push_back(std::move(process));
        return *peers.back();
    }

    // Starts a serving peer and waits until its presence counts.
    QProcess& servePeer(const fs::path& program, const std::string& id,
                        const std::string& schemes = std::string(parley::kConsumerScheme)) {
        const auto before = applications->runningApplications(id).size();
        auto& peer = startPeer(program, id, {"serve"}, schemes);
        if (!spinUntil([&] { return applications->runningApplications(id).size() > before; }))
            throw std::runtime_error("the peer " + id + " never announced itself");
        return peer;
    }

    std::string log(const std::string& id) const { return readFile(path() / (id + ".log")); }

    Team teamA, teamB;
    platform::DesktopEntryBundles bundles;
    platform::DesktopEntrySignatures signatures;
    platform::FolderServiceDirectory directory;
    platform::SimApplications launcher;
    std::unique_ptr<parley::ParleyApplications> applications;
    std::vector<std::unique_ptr<QProcess>> peers;
    std::vector<int> launched;
    // Added to the environment of the peers `startPeer` runs.
    std::map<std::string, std::string> extraPeerEnvironment;
    bool failLaunches = false;
    std::vector<std::string> launchInstead;

    // A team of its own: its private key, and its public key in the trust folder.
    Team makeTeam(const std::string& name) const {
        const fs::path key = path() / (name + ".key");
        run("openssl", {"genpkey", "-algorithm", "ed25519", "-out", QString::fromStdString(key.string())});
        run("openssl", {"pkey", "-in", QString::fromStdString(key.string()), "-pubout", "-out",
                        QString::fromStdString((trust / (name + ".pem")).string())});
        return {name, key};
    }
};

// The URLs written into an inbox of the test's own, with their senders, in order.
struct Received {
    AppsFixture& f;
    std::deque<platform::InboxDelivery> deliveries;
    platform::MessageInbox inbox{f.inbox / "tests.sock", [this](platform::InboxDelivery delivery) {
                                     deliveries.push_back(std::move(delivery));
                                 }};
    explicit Received(AppsFixture& f) : f(f) {}
    const platform::InboxDelivery& next(std::size_t count) {
        if (!spinUntil([&] { return deliveries.size() >= count; }, kPeerWait))
            throw std::runtime_error("nothing arrived");
        return deliveries[count - 1];
    }
};

}  // namespace wharfside::testing
