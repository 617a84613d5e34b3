// A Parley application for the tests, run as a copy of this program that a signed desktop entry names:
//   serve              opens its inbox, announces its presence in the folder directory, and writes
//                      a line "message <url> from <bundle id>" (or "from none") for each URL written
//                      into it, until it is stopped;
//   write URL INBOX    writes one URL into an inbox, writes "written" or "failed", and ends; with
//                      "stay" after them it waits until it is stopped.
// Its settings come from the environment, which a launch passes on: PARLEY_PEER_INBOX_FOLDER,
// PARLEY_PEER_APPLICATIONS (folders joined by ":"), PARLEY_PEER_TRUST, PARLEY_PEER_ID,
// PARLEY_PEER_SCHEMES (joined by ","), PARLEY_PEER_LOG, the file its lines go to (else its standard
// output), and PARLEY_PEER_DIRECTORY: "avahi" announces it through the Avahi daemon of the system bus
// instead of the folder (only ever inside a private network namespace).
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "PeerSupport.h"
#include "parley/apps/ParleyInbox.h"
#include "platform/linux/AvahiServiceDirectory.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/FolderServiceDirectory.h"
#include "platform/sim/SimApplications.h"

using wharfside::testing::peer::say;
using wharfside::testing::peer::setting;
using wharfside::testing::peer::split;

int main(int argc, char** argv) {
    using namespace wharfside;
    QCoreApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() >= 3 && arguments[0] == "write") {
        say(platform::deliverToInbox(arguments[2], arguments[1]) ? "written" : "failed");
        if (arguments.size() < 4) return 0;
        return application.exec();
    }
    if (arguments.empty() || arguments[0] != "serve") {
        std::cerr << "usage: " << argv[0] << " serve | write URL INBOX [stay]\n";
        return 2;
    }
    const platform::DesktopEntryBundles bundles(testing::peer::bundleFolders());
    const platform::DesktopEntrySignatures signatures(testing::peer::trustFolder());
    const std::filesystem::path inboxFolder = setting("PARLEY_PEER_INBOX_FOLDER");
    std::unique_ptr<platform::ServiceDirectory> directory;
    if (setting("PARLEY_PEER_DIRECTORY") == "avahi")
        directory =
            std::make_unique<platform::AvahiServiceDirectory>(platform::AvahiServiceDirectory::Options{});
    else
        directory = std::make_unique<platform::FolderServiceDirectory>(inboxFolder);
    platform::SimApplications launcher;
    parley::ParleyApplications applications({bundles, signatures, *directory, launcher, inboxFolder});
    parley::ParleyInbox inbox(
        applications, setting("PARLEY_PEER_ID"), split(setting("PARLEY_PEER_SCHEMES"), ','),
        [](const std::string& url, std::optional<parley::AuthenticatedAppMessage> message) {
            say("message " + url + " from " +
                (message ? message->sender.identity.bundleID : std::string("none")));
        });
    say("ready");
    return application.exec();
}
