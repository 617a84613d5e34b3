#pragma once

#include <memory>

#include "app/AppServices.h"
#include "app/ParleyHandshake.h"
#include "integrations/WharfsideParleyProviderService.h"
#include "parley/apps/ParleyApplications.h"
#include "parley/pairing/CredentialStore.h"
#include "platform/Platform.h"

namespace wharfside {

struct DockContext;

// How the program builds its Parley provider service on this desktop: the pairings in the keyring
// item of the service "corvane.wharfSide.parley.provider", the docks contract on loopback servers,
// the companion looked up among this user's Parley applications.
struct ParleyServiceSetup {
    ParleyServiceSetup() = delete;

    // The program as this build states it: its desktop id, and the application identifier of the
    // build settings.
    static parley::CredentialStore::Identity buildIdentity();
    // The saved pairings: one item of the keyring, read and written without ever asking the user.
    static std::shared_ptr<parley::IntegrationStore> keychainStore(
        std::shared_ptr<platform::KeychainItems> keychain, parley::CredentialStore::IdentitySource identity);
    // This user's Parley applications on the desktop; none where the desktop has no private inbox
    // folder or cannot prove applications.
    static std::unique_ptr<parley::ParleyApplications> applications(platform::Platform& desktop);
    // The companion among them: the copy the lookup chooses, with the verdict on it.
    static WharfsideParleyProviderService::CompanionLookup companionLookup(
        const parley::ParleyApplications& applications);
    // Why a refused sender that runs the companion's program was refused, judged as the desktop's
    // signatures judge it; none for a sender that runs another program.
    static WharfsideParleyProviderService::CompanionRefusalCheck companionRefusal(
        const parley::ParleyApplications& applications);
    // The running companion looked at again for "Check Again": the refusal of the first copy that runs
    // foreign code; none when every copy runs unchanged or none runs.
    static WharfsideParleyProviderService::CompanionRecheck companionRecheck(
        const parley::ParleyApplications& applications);
    // The handshake over them, its blocking calls on threads of their own; none without applications.
    static std::unique_ptr<ParleyHandshake> handshake(parley::ParleyApplications* applications);
    // Everything the service needs on this desktop; `applications` and `handshake` may be none (then
    // the companion is never available and connect and endpoint requests go unanswered). Both must
    // outlive the service.
    static WharfsideParleyProviderService::Collaborators collaborators(
        platform::Platform& desktop, DockContext& dock, const parley::ParleyApplications* applications,
        const ParleyHandshake* handshake);
};

// The service as the application delegate starts it after launch and stops it at quit.
class ParleyServiceSwitch final : public BackgroundService {
  public:
    explicit ParleyServiceSwitch(WharfsideParleyProviderService& service) : service_(service) {}
    void start() override { service_.start(); }
    void stop() override { service_.stop(); }

  private:
    WharfsideParleyProviderService& service_;
};

}  // namespace wharfside
