/*
 * Builds the objects that the Parley provider service is made from and hands them over in one
 * collaborators value. The steps build on each other: the applications come from the desktop, the
 * handshake from the applications, and the collaborators from both. A null from the first step
 * carries through: no applications means no handshake, and the service then gets neither companion
 * checks nor handshake functions. The companion functions keep a reference to the applications,
 * while those of the handshake share its state, so the applications must outlive both.
 */
#include "app/ParleyServiceSetup.h"

#include <algorithm>

#include "app/BundleInfo.h"
#include "integrations/WharfsideDesktopEntry.h"
#include "parley/apps/IntegrationDiscovery.h"
#include "parley/contracts/WharfsideParley.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"

namespace wharfside {

using parley::contracts::WharfsideDocks::WharfsideParley;

parley::CredentialStore::Identity ParleyServiceSetup::buildIdentity() {
    return {WharfsideDesktopEntry::kBundleIdentifier, BuildSettings::current().parleyApplicationIdentifier};
}

std::shared_ptr<parley::IntegrationStore> ParleyServiceSetup::keychainStore(
    std::shared_ptr<platform::KeychainItems> keychain, parley::CredentialStore::IdentitySource identity) {
    return std::make_shared<parley::IntegrationStore>(std::make_shared<parley::CredentialStore>(
        WharfsideParleyProviderService::kKeychainService, std::move(keychain), std::move(identity)));
}

std::unique_ptr<parley::ParleyApplications> ParleyServiceSetup::applications(platform::Platform& desktop) {
    const auto inboxFolder = platform::Paths::parleyInboxFolder();
    // Without one of these parts no sender or target can be proved or reached, so the result is
    // null and callers must test for it.
    if (!inboxFolder || !desktop.applicationBundles || !desktop.codeSignatures || !desktop.serviceDirectory)
        return nullptr;
    return std::make_unique<parley::ParleyApplications>(parley::ParleyApplications::Collaborators{
        *desktop.applicationBundles, *desktop.codeSignatures, *desktop.serviceDirectory,
        *desktop.applications, *inboxFolder});
}

WharfsideParleyProviderService::CompanionLookup ParleyServiceSetup::companionLookup(
    const parley::ParleyApplications& applications) {
    // The discovery is asked again on each call, so the answer is not fixed at setup time. The
    // reference stays in the function after this method returns.
    return [&applications] {
        const auto installation = parley::IntegrationDiscovery::installation(
            applications, WharfsideParley::companionBundleIdentifier,
            WharfsideParley::companionTeamIdentifier, parley::IntegrationDiscovery::Role::consumer);
        return WharfsideParleyProviderService::CompanionInstallation{
            libraryAvailability(toRaw(installation.availability)), installation.applicationURL};
    };
}

WharfsideParleyProviderService::CompanionRefusalCheck ParleyServiceSetup::companionRefusal(
    const parley::ParleyApplications& applications) {
    return [&applications](const platform::ProcessHandle& sender)
               -> std::optional<WharfsideParleyProviderService::CompanionRefusal> {
        // One process can count as running several identifiers, so the companion's may stand
        // anywhere in the list.
        const auto runs = applications.identifiersRunBy(sender);
        if (std::find(runs.begin(), runs.end(), WharfsideParley::companionBundleIdentifier) == runs.end())
            return std::nullopt;
        // The desktop's own trust: what only root can change.
        const platform::CodeTrust trust;
        // A match always gives a refusal, even if the judgement is ForeignCode::none; an empty
        // result means only that another program was running. Both values are judged with the same
        // trust, so that they agree.
        return WharfsideParleyProviderService::CompanionRefusal{applications.foreignCode(sender, trust),
                                                                sender.foreignLoaderVariables(trust)};
    };
}

WharfsideParleyProviderService::CompanionRecheck ParleyServiceSetup::companionRecheck(
    const parley::ParleyApplications& applications) {
    return [&applications]() -> std::optional<WharfsideParleyProviderService::CompanionRefusal> {
        const platform::CodeTrust trust;
        for (const auto& running :
             applications.runningApplications(WharfsideParley::companionBundleIdentifier)) {
            // An entry without a process has nothing to judge and does not count as refused.
            if (!running.process) continue;
            const platform::ForeignCode why = applications.foreignCode(*running.process, trust);
            // The search ends at the first foreign copy: with two copies running, the first judged
            // none and the second not, the second's refusal is returned.
            if (why != platform::ForeignCode::none)
                return WharfsideParleyProviderService::CompanionRefusal{
                    why, running.process->foreignLoaderVariables(trust)};
        }
        return std::nullopt;
    };
}

std::unique_ptr<ParleyHandshake> ParleyServiceSetup::handshake(parley::ParleyApplications* applications) {
    if (!applications) return nullptr;
    return std::make_unique<ParleyHandshake>(*applications,
                                             WharfsideParleyProviderService::BlockingWork::background());
}

WharfsideParleyProviderService::Collaborators ParleyServiceSetup::collaborators(
    platform::Platform& desktop, DockContext& dock, const parley::ParleyApplications* applications,
    const ParleyHandshake* handshake) {
    // These values are matched by position, so their order must follow the struct's. buildIdentity
    // is passed as a function, not called here; the store asks it for the identity.
    WharfsideParleyProviderService::Collaborators c{
        keychainStore(desktop.keychainItems, buildIdentity),
        parley::ParleyProvider::loopbackServers(),
        dock,
        platform::NotificationCenter::shared(),
        platform::Scheduler::main(),
        platform::Clock::system(),
        WharfsideParleyProviderService::BlockingWork::background()};
    c.applications = desktop.applications.get();
    c.mounts = desktop.mounts.get();
    if (applications) {
        c.companion = companionLookup(*applications);
        c.companionRefusal = companionRefusal(*applications);
        c.companionRecheck = companionRecheck(*applications);
    }
    // These functions share the handshake's gate, so a send attempted after the handshake is gone
    // fails as unavailable instead of reaching the applications.
    if (handshake) {
        c.connectionHosts = handshake->hosts();
        c.endpoints = handshake->endpoints();
        c.offers = handshake->offers();
    }
    c.bundleID = WharfsideDesktopEntry::kBundleIdentifier;
    c.appVersion = BundleInfo::main().shortVersion.value_or("");
    return c;
}

}  // namespace wharfside
