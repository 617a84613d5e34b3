// Lists the Parley providers of this desktop as a consumer sees them, to try the program by hand:
//   parley_providers_probe [SECONDS]
// waits SECONDS (default 2) for the providers' DNS-SD presence through the Avahi daemon of the system
// bus, then prints one JSON object per candidate: its entry, desktop id, name, status and manifest.
// The registered entries are those of $XDG_DATA_HOME and $XDG_DATA_DIRS.
#include <QCoreApplication>
#include <QTimer>
#include <iostream>

#include "parley/discovery/ProviderDiscovery.h"
#include "platform/Paths.h"
#include "platform/linux/AvahiServiceDirectory.h"
#include "platform/linux/DesktopEntryBundles.h"
#include "platform/linux/DesktopEntrySignatures.h"
#include "platform/sim/SimApplications.h"

int main(int argc, char** argv) {
    using namespace wharfside;
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? std::stod(argv[1]) : 2;
    const auto inbox = platform::Paths::parleyInboxFolder();
    if (!inbox) {
        std::cerr << "no private parley folder in $XDG_RUNTIME_DIR\n";
        return 1;
    }
    const platform::DesktopEntryBundles bundles(platform::DesktopEntryBundles::defaultOptions());
    const platform::DesktopEntrySignatures signatures({});
    platform::AvahiServiceDirectory directory({});
    platform::SimApplications launcher;
    const parley::ParleyApplications applications({bundles, signatures, directory, launcher, *inbox});
    QTimer::singleShot(static_cast<int>(seconds * 1000), [&] {
        for (const auto& candidate : parley::ProviderDiscovery::candidates(applications)) {
            auto object = JsonObject()
                              .set("url", candidate.url.string())
                              .set("name", candidate.name)
                              .set("metadataStatus", std::string(toRaw(candidate.metadataStatus)));
            object.setIfPresent("bundleID", candidate.bundleID).setIfPresent("manifest", candidate.manifest);
            std::cout << writeJson(Json(std::move(object)), {.pretty = false, .escapeSlashes = false})
                      << "\n";
        }
        application.quit();
    });
    return application.exec();
}
