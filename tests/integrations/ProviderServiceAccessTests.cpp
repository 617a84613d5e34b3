/*
 * Drives the provider service through the life of an access grant: request, question to the user,
 * saving, the connect offer, removal and reload. Much of the work is queued, so a test calls a
 * method, checks the state in between, and then lets work.finishAll() carry it on. Records and
 * load failures are set in persistence before started(), which loads them. An outcome shows in the
 * request's result, in persistence->stored and in the service's own rows, flags and status, and
 * the tests compare these to catch one changing without the others.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <future>

#include "ProviderServiceWorld.h"

namespace wharfside::testing {
namespace {

using parley::ParleyError;

// Stands for an application that is not the companion: its valid requests wait for
// resolveApproval, while the companion's are saved without a question.
const parley::AppIdentity kAccessViewer{"com.example.viewer", "TEAM123456"};
const std::set<std::string> kReadScopes{"wharfside.docks.read"};
// The full set a request may ask for. Read must be among the scopes of each request; the other two
// are optional.
const std::set<std::string> kAll{"wharfside.docks.read", "wharfside.docks.control",
                                 "wharfside.docks.observe"};

// GoogleTest makes a new fixture object for each test, so the store, the queue, the clock and the
// counters start afresh and no grant leaks from one test into the next.
class ProviderServiceAccess : public ::testing::Test, public ProviderServiceWorld {
  protected:
    const parley::PairingRecord* stored(const std::string& label) const {
        for (const auto& record : persistence->stored)
            if (record.label == label) return &record;
        return nullptr;
    }
    // Connects the companion from the page and gives the offer it was sent.
    Service::CompanionOffer offerSent(bool control = true, bool observe = true,
                                      std::optional<Uuid> replacing = std::nullopt) {
        // The two flags add control and observe to read, which needs no flag: false and false
        // offer read alone. The delivery is queued, so the offers are looked at after finishAll.
        service->connect(control, observe, replacing);
        work.finishAll();
        EXPECT_FALSE(offers.empty());
        // The newest offer is the last one, so a test that connects twice gets the offer of its
        // own call.
        return offers.back();
    }
};

TEST_F(ProviderServiceAccess, TheCompanionConnectingOnItsOwnIsSavedUnaskedAsTidewalk) {
    started();
    auto approval = approve(request(companionIdentity(), kAll));
    // The service is busy from the request until the queued work has run; the result is filled by
    // then and not before.
    EXPECT_TRUE(service->busy());
    work.finishAll();

    ASSERT_TRUE(approval->done());
    ASSERT_FALSE(approval->outcome->error);
    const auto& record = approval->record();
    EXPECT_EQ(record.label, "Tidewalk");
    EXPECT_EQ(record.providerBundleID, "com.corvane.wharfSide");
    EXPECT_EQ(record.consumerIdentity, companionIdentity());
    EXPECT_EQ(record.scopes, kAll);
    // The companion's identity alone spares it the question; the request carries no label.
    EXPECT_EQ(consent.shown, 0);
    EXPECT_FALSE(service->consentRequest());
    EXPECT_FALSE(service->busy());
    // Kept in the store and served at once.
    ASSERT_EQ(persistence->stored.size(), 1u);
    EXPECT_EQ(persistence->stored[0], record);
    ASSERT_EQ(service->integrations().size(), 1u);
    EXPECT_TRUE(service->integrations()[0].isTidewalk);
    EXPECT_EQ(service->integrations()[0].state, ParleyIntegrationRowState::ready);
    // Endpoints are keyed by credential id, so a saved grant is reachable without a restart or a
    // reload.
    EXPECT_TRUE(service->endpoints().contains(record.credential.id()));
    EXPECT_EQ(service->status(), "Tidewalk access is saved. You can remove access here at any time.");
    EXPECT_TRUE(log.contains("parley.integration.approved scopes=3", "Parley"));

    // The companion pairing again on its own takes the place of its grant and keeps the label "Tidewalk",
    // since the row it replaces gives its label up; the record it is handed replaces what it named:
    // nothing.
    auto second = approve(request(companionIdentity(), kReadScopes));
    work.finishAll();
    EXPECT_EQ(second->record().label, "Tidewalk");
    EXPECT_FALSE(second->record().replacesID);
    ASSERT_EQ(persistence->stored.size(), 1u);
    EXPECT_EQ(persistence->stored[0].credential.id(), second->record().credential.id());
    // Only the stored copy names the grant that was taken over. The record handed out has no
    // replacesID, so the two are not equal here as they were after the first pairing.
    EXPECT_EQ(persistence->stored[0].replacesID, record.credential.id());
    ASSERT_EQ(service->integrations().size(), 1u);
    // This time the request names the grant it replaces, and the count stays at one in the same
    // way.
    auto replacement = approve(request(companionIdentity(), kReadScopes, second->record().credential.id()));
    work.finishAll();
    EXPECT_EQ(replacement->record().label, "Tidewalk");
    EXPECT_EQ(persistence->stored.size(), 1u);
    // Another application keeps its grants side by side.
    for (int n = 0; n < 2; ++n) {
        // Another application needs two rounds: the first brings the request to the question, the
        // second saves it once the user has allowed it.
        auto viewer = approve(request(kAccessViewer));
        work.finishAll();
        service->resolveApproval(true);
        work.finishAll();
        EXPECT_FALSE(viewer->outcome->error);
    }
    // One grant of the companion and two of the viewer: an unnamed earlier grant is replaced for
    // the companion but not for others.
    EXPECT_EQ(persistence->stored.size(), 3u);
}

TEST_F(ProviderServiceAccess, AnotherApplicationIsAskedAndARefusalChangesNothingElse) {
    started();
    // A known text is set first, so that a refusal which wrote a status of its own would show.
    service->setStatus("Earlier outcome");
    int consentChanges = 0;
    QObject::connect(service.get(), &Service::consentRequestChanged, [&] { ++consentChanges; });
    auto refused = approve(request(kAccessViewer, {"wharfside.docks.observe", "wharfside.docks.read"}));
    work.finishAll();

    ASSERT_TRUE(service->consentRequest());
    // Copied, because the service drops its question once it is answered; the copy also proves
    // below that a second request left it unchanged.
    const auto question = *service->consentRequest();
    EXPECT_EQ(question.label, "com.example.viewer");
    EXPECT_EQ(question.bundleID, "com.example.viewer");
    EXPECT_EQ(question.teamID, "TEAM123456");
    EXPECT_EQ(question.scopes, (std::vector<std::string>{"wharfside.docks.observe", "wharfside.docks.read"}));
    EXPECT_FALSE(question.isReplacement);
    EXPECT_TRUE(service->approvalPending());
    EXPECT_TRUE(service->busy());
    EXPECT_EQ(consent.shown, 1);
    EXPECT_FALSE(refused->done());

    // A second request while the question waits is busy; the first is untouched.
    auto second = approve(request({"com.example.other", "TEAM999999"}));
    // Busy is answered at once, before any queued work runs, so the second request never reaches
    // the store or the user.
    EXPECT_EQ(second->failure(), ParleyError::busy);
    EXPECT_EQ(service->consentRequest(), question);

    // A refusal has nothing to save and completes inside the call, without finishAll.
    service->resolveApproval(false);
    EXPECT_EQ(refused->failure(), ParleyError::permissionDenied);
    EXPECT_FALSE(service->consentRequest());
    EXPECT_FALSE(service->approvalPending());
    EXPECT_FALSE(service->busy());
    EXPECT_EQ(consent.closed, 1);
    // One signal when the question appeared and one when it went; the busy second request added
    // none.
    EXPECT_EQ(consentChanges, 2);
    EXPECT_EQ(service->status(), "Earlier outcome");
    EXPECT_TRUE(persistence->stored.empty());

    // Allowed, it is saved under its bundle identifier.
    auto allowed = approve(request(kAccessViewer));
    work.finishAll();
    service->resolveApproval(true);
    work.finishAll();
    ASSERT_TRUE(allowed->done());
    EXPECT_EQ(allowed->record().label, "com.example.viewer");
    EXPECT_EQ(service->status(), "Access saved. You can remove access here at any time.");
    EXPECT_FALSE(service->integrations()[0].isTidewalk);
}

TEST_F(ProviderServiceAccess, LabelsInUseAreNumberedPastAndTheLongestIdentifierIsCut) {
    // Two grants of one application hold the plain label and number 2, so the next free one is 3.
    persistence->stored = {consumerRecord(1, kAccessViewer, "com.example.viewer"),
                           consumerRecord(2, kAccessViewer, "com.example.viewer 2")};
    started();
    auto third = approve(request(kAccessViewer));
    work.finishAll();
    EXPECT_EQ(service->consentRequest()->label, "com.example.viewer 3");
    service->resolveApproval(true);
    work.finishAll();
    EXPECT_EQ(third->record().label, "com.example.viewer 3");

    // A replacement is a question about a change, saved under the label the replaced row gave up.
    auto changed = approve(request(kAccessViewer, kAll, persistence->stored[0].credential.id()));
    work.finishAll();
    EXPECT_TRUE(service->consentRequest()->isReplacement);
    EXPECT_EQ(service->consentRequest()->label, "com.example.viewer");
    service->resolveApproval(true);
    work.finishAll();
    // numberedRecord and consumerRecord give the same credential id for the same number, which is
    // how these tests name a seeded record later.
    EXPECT_EQ(changed->record().replacesID, numberedRecord(1).credential.id());
    EXPECT_EQ(persistence->stored.size(), 3u);

    // 4 + 126 = 130 bytes, ten more than a label may have. Only the label is cut.
    const std::string longID = "com." + std::string(126, 'x');
    auto cut = approve(request({longID, "TEAM123456"}));
    work.finishAll();
    EXPECT_EQ(service->consentRequest()->label, longID.substr(0, 120));
    service->resolveApproval(false);
    EXPECT_EQ(cut->failure(), ParleyError::permissionDenied);
}

TEST_F(ProviderServiceAccess, SixteenSavedGrantsRefuseANewcomerButNotAReplacement) {
    // Sixteen is the limit, and all of these belong to the viewer, so the companion has no older
    // grant whose place it could take.
    for (int n = 1; n <= 16; ++n)
        persistence->stored.push_back(consumerRecord(n, kAccessViewer, "Viewer " + std::to_string(n)));
    started();
    auto newcomer = approve(request(companionIdentity()));
    work.finishAll();
    EXPECT_EQ(newcomer->failure(), ParleyError::busy);
    EXPECT_FALSE(service->busy());
    EXPECT_TRUE(service->grantsFull());
    EXPECT_EQ(service->status(),
              "Wharfside already keeps 16 app connections, the most it can. Remove connections you no longer "
              "use under Apps with access, then connect again.");
    // Nothing here is the companion's, so there are no older grants of its own to clear away.
    EXPECT_TRUE(service->olderCompanionGrants().empty());

    // A replacement frees the place it takes, so 16 remain 16 and the limit does not stand in its
    // way.
    auto replacement = approve(request(kAccessViewer, kReadScopes, numberedRecord(5).credential.id()));
    work.finishAll();
    service->resolveApproval(true);
    work.finishAll();
    ASSERT_TRUE(replacement->done());
    EXPECT_FALSE(replacement->outcome->error);
    EXPECT_EQ(persistence->stored.size(), 16u);
}

TEST_F(ProviderServiceAccess, AListFilledByTheCompanionsPairingsTakesItsNextOneAndGivesUpTheOlderOnes) {
    for (int n = 1; n <= 16; ++n)
        persistence->stored.push_back(
            consumerRecord(n, companionIdentity(), n == 1 ? "Tidewalk" : "Tidewalk " + std::to_string(n)));
    started();
    ASSERT_TRUE(service->grantsFull());
    auto next = approve(request(companionIdentity()));
    work.finishAll();
    ASSERT_TRUE(next->done());
    EXPECT_FALSE(next->outcome->error);
    // The oldest went; the newcomer is the last.
    ASSERT_EQ(persistence->stored.size(), 16u);
    // Record 1 is gone, the others moved up by one, and the newcomer stands at index 15. New
    // grants are appended, so the order of the store is the order of age.
    EXPECT_EQ(persistence->stored[0].credential.id(), numberedRecord(2).credential.id());
    EXPECT_EQ(persistence->stored[15].credential.id(), next->record().credential.id());
    // The plain label was record 1's and became free with it, so the newcomer is not numbered 17.
    EXPECT_EQ(next->record().label, "Tidewalk");

    const auto older = service->olderCompanionGrants();
    // Of the companion's 16 grants all but the newest count as older, so the list can be passed to
    // revokeAll without cutting off the connection in use.
    ASSERT_EQ(older.size(), 15u);
    EXPECT_EQ(std::find(older.begin(), older.end(), next->record().credential.id()), older.end());
    // All 15 go as one operation with one status at the end; separate revoke calls in a row would
    // be ignored while the first was still running.
    service->revokeAll(older);
    work.finishAll();
    ASSERT_EQ(persistence->stored.size(), 1u);
    EXPECT_EQ(persistence->stored[0].credential.id(), next->record().credential.id());
    EXPECT_EQ(service->integrations().size(), 1u);
    EXPECT_FALSE(service->grantsFull());
    EXPECT_EQ(service->status(), "Removed 15 older connections.");
    EXPECT_FALSE(service->busy());
}

TEST_F(ProviderServiceAccess, TheCompanionKeepsItsNewestSavedGrantWhateverItsID) {
    // Saved newest last, each newer one with a smaller id: the rows, in the order of their ids, show
    // the newest first.
    for (int n = 16; n >= 1; --n)
        persistence->stored.push_back(
            consumerRecord(n, companionIdentity(), "Tidewalk " + std::to_string(n)));
    started();
    // The rows are sorted by id, so the grant saved last comes first here. Taking the last row for
    // the newest would keep record 16 and remove the one in use.
    ASSERT_EQ(service->integrations().front().id, numberedRecord(1).credential.id());
    const auto older = service->olderCompanionGrants();
    ASSERT_EQ(older.size(), 15u);
    EXPECT_EQ(std::find(older.begin(), older.end(), numberedRecord(1).credential.id()), older.end());
    service->revokeAll(older);
    work.finishAll();
    ASSERT_EQ(persistence->stored.size(), 1u);
    EXPECT_EQ(persistence->stored[0].credential.id(), numberedRecord(1).credential.id());
}

TEST_F(ProviderServiceAccess, ApprovalsAreRefusedUnlessTheServiceCanSave) {
    // Set before started(), so the first load fails and no host is created.
    persistence->loadFailure = ParleyError::credentialLocked;
    started();
    EXPECT_TRUE(hosts.empty());
    ApprovalResult unserved;
    // With no host to pass the request on, the service is called directly; it has to refuse by
    // itself.
    service->approveConnection(request(companionIdentity()), {},
                               [&](auto outcome) { unserved.outcome = outcome; });
    EXPECT_EQ(unserved.failure(), ParleyError::unavailable);

    persistence->loadFailure.reset();
    // A reload recovers from a failed start: it clears the error and brings up the host that was
    // not created before.
    service->reloadConnections();
    work.finishAll();
    EXPECT_EQ(service->status(), "Connections reloaded.");
    EXPECT_EQ(service->startupError(), std::nullopt);
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_TRUE(log.contains("parley.provider.reloaded integrations=0", "Parley"));

    // The last two arguments of request are the grant to replace and the offer being answered.
    // Fresh ids match neither a saved grant nor an offer.
    const struct {
        const char* why;
        Service::ConnectRequest request;
        ParleyError failure;
    } refused[] = {
        {"no read scope", request(companionIdentity(), {"wharfside.docks.control"}),
         ParleyError::permissionDenied},
        {"a foreign scope", request(kAccessViewer, {"wharfside.docks.read", "x"}),
         ParleyError::permissionDenied},
        {"replacing nothing saved", request(kAccessViewer, kReadScopes, Uuid::generate()),
         ParleyError::permissionDenied},
        {"an offer nobody made", request(companionIdentity(), kReadScopes, std::nullopt, Uuid::generate()),
         ParleyError::permissionDenied},
    };
    for (const auto& row : refused) {
        auto result = approve(row.request);
        work.finishAll();
        EXPECT_EQ(result->failure(), row.failure) << row.why;
        // Each refusal must release the service, or the next row would fail as busy instead of for
        // its own reason.
        EXPECT_FALSE(service->busy()) << row.why;
    }

    // A failed save leaves the store in doubt: shown, and every further approval waits for a reload.
    persistence->saveFailure = ParleyError::credentialStorage;
    auto unsaved = approve(request(companionIdentity()));
    work.finishAll();
    EXPECT_EQ(unsaved->failure(), ParleyError::credentialStorage);
    EXPECT_EQ(service->startupError(),
              "Credentials could not be accessed securely in the desktop's keyring (Secret Service).");
    EXPECT_EQ(service->status(), "Couldn’t save access. Reload saved connections to try again.");
    auto blocked = approve(request(companionIdentity()));
    // Refused before any work is queued, which is why no finishAll stands before this check.
    EXPECT_EQ(blocked->failure(), ParleyError::unavailable);
}

TEST_F(ProviderServiceAccess, TheCompanionsAnswerToTheOfferIsSavedAndEndsTheAttempt) {
    started();
    const auto offer = offerSent(false, true);
    EXPECT_EQ(offer.scopes, (std::set<std::string>{"wharfside.docks.observe", "wharfside.docks.read"}));
    EXPECT_EQ(offer.identity, companionIdentity());
    EXPECT_EQ(offer.providerBundleID, "com.corvane.wharfSide");
    EXPECT_EQ(offer.application, "/usr/share/applications/com.brindle.Tidewalk.desktop");
    EXPECT_TRUE(service->connecting());
    EXPECT_EQ(service->status(), "Connecting to Tidewalk…");
    ASSERT_TRUE(service->pendingOffer());
    EXPECT_EQ(service->pendingOffer()->id, offer.requestID);
    // The offer carries its own end, 30 seconds after it was made, which the companion's answer is
    // held against.
    EXPECT_EQ(service->pendingOffer()->expiresAt, clock.now().addingSeconds(30));

    // While the attempt runs, others and the companion's unprompted requests are busy.
    auto other = approve(request(kAccessViewer));
    work.finishAll();
    EXPECT_EQ(other->failure(), ParleyError::busy);
    auto unprompted = approve(request(companionIdentity(), offer.scopes));
    work.finishAll();
    EXPECT_EQ(unprompted->failure(), ParleyError::busy);
    // One scope more than offered is not the answer.
    auto more = approve(request(companionIdentity(), kAll, std::nullopt, offer.requestID));
    work.finishAll();
    // An answer that asks for too much is refused but does not use up the offer, so the proper
    // answer below still finds the attempt open.
    EXPECT_EQ(more->failure(), ParleyError::permissionDenied);
    EXPECT_TRUE(service->connecting());

    auto answer = approve(request(companionIdentity(), {"wharfside.docks.read", "wharfside.docks.observe"},
                                  std::nullopt, offer.requestID));
    // Taking the answer does not end the attempt; that happens only when the grant has been saved.
    EXPECT_TRUE(service->connecting());
    work.finishAll();
    ASSERT_TRUE(answer->done());
    EXPECT_FALSE(answer->outcome->error);
    EXPECT_EQ(answer->record().label, "Tidewalk");
    EXPECT_FALSE(service->connecting());
    EXPECT_FALSE(service->pendingOffer());
    EXPECT_EQ(service->status(), "Tidewalk access is saved. You can remove access here at any time.");
    // The expiry of the answered offer writes nothing.
    world.scheduler.advance(31);
    EXPECT_EQ(service->status(), "Tidewalk access is saved. You can remove access here at any time.");
    // Refused later as it runs: nothing says any more that its access is saved, and another status
    // stays what it says.
    const auto sender = platform::ProcessHandle::open(::getpid());
    // The test's own process serves as the sender, since a handle needs a process that is running.
    ASSERT_TRUE(sender);
    companionRefusal = Service::CompanionRefusal{platform::ForeignCode::compiledCode, {}};
    service->noteRefusedSender(*sender);
    EXPECT_TRUE(service->companionRefusal());
    // The text is cleared because it claimed saved access for a companion that is now refused. The
    // same call further down leaves a text that makes no such claim.
    EXPECT_EQ(service->status(), "");
    service->setStatus("Couldn’t save access. Reload saved connections to try again.");
    service->noteRefusedSender(*sender);
    EXPECT_EQ(service->status(), "Couldn’t save access. Reload saved connections to try again.");
}

TEST_F(ProviderServiceAccess, AnOfferLeftUnansweredForThirtySecondsEndsTheAttempt) {
    started();
    const auto offer = offerSent();
    // 29.9 and then 0.2 seconds step across the limit of 30, so the attempt must still be open
    // before it and over after it.
    world.scheduler.advance(29.9);
    EXPECT_TRUE(service->connecting());
    world.scheduler.advance(0.2);
    EXPECT_FALSE(service->connecting());
    EXPECT_FALSE(service->pendingOffer());
    EXPECT_EQ(service->status(), "Tidewalk didn’t finish connecting. Try Connect again.");

    // The late answer quotes an offer that is gone.
    auto late = approve(request(companionIdentity(), kAll, std::nullopt, offer.requestID));
    work.finishAll();
    EXPECT_EQ(late->failure(), ParleyError::permissionDenied);

    // An answer inside the window but after the offer's end is refused as well.
    const auto second = offerSent();
    // Only the clock moves and the scheduler does not run the expiry, so the refusal must come
    // from comparing times. After exactly 30 seconds the time equals the offer's end, which
    // already counts as expired.
    clock.advance(30);
    auto expired = approve(request(companionIdentity(), kAll, std::nullopt, second.requestID));
    work.finishAll();
    EXPECT_EQ(expired->failure(), ParleyError::permissionDenied);
}

TEST_F(ProviderServiceAccess, ConnectChecksTheCompanionAndTheRowItWouldReplace) {
    persistence->stored = {consumerRecord(1, kAccessViewer, "Viewer"),
                           consumerRecord(2, companionIdentity(), "Tidewalk")};
    started();

    // Record 1 belongs to another application, so connecting may not replace it, and the attempt
    // ends before it starts.
    service->connect(true, true, numberedRecord(1).credential.id());
    EXPECT_EQ(service->status(),
              "Remove this older connection, then connect Tidewalk again to change its permissions.");
    EXPECT_FALSE(service->connecting());

    // Sets what the next lookup of the companion finds. connect looks again instead of relying on
    // what was found at the start, and the page's availability follows.
    companion = {ParleyLibraryAvailability::updateRequired, "/opt/old/com.brindle.Tidewalk.desktop"};
    service->connect(true, true, std::nullopt);
    EXPECT_EQ(service->status(), "Update or install Tidewalk, then try again.");
    EXPECT_EQ(service->tideWalkAvailability(), ParleyLibraryAvailability::updateRequired);
    // Covers both refused calls above: neither of them sent anything.
    EXPECT_TRUE(offers.empty());

    companion = {ParleyLibraryAvailability::available,
                 "/usr/share/applications/com.brindle.Tidewalk.desktop"};
    // Record 2 is the companion's own, so it may be replaced, and its id travels with the offer.
    const auto offer = offerSent(false, false, numberedRecord(2).credential.id());
    EXPECT_EQ(offer.scopes, kReadScopes);
    EXPECT_EQ(offer.replacing, numberedRecord(2).credential.id());

    // While it runs nothing else starts, and nothing is said.
    service->setStatus("");
    service->connect(true, true, std::nullopt);
    // Still the one offer: a second connect during an attempt is dropped without a word, so the
    // status of the running attempt is not overwritten.
    EXPECT_EQ(offers.size(), 1u);
    EXPECT_EQ(service->status(), "");
}

TEST_F(ProviderServiceAccess, AFailedDeliveryEndsTheAttemptUnlessTheUserCancelledFirst) {
    started();
    offerFailure = ParleyError::ambiguousProvider;
    service->connect(true, true, std::nullopt);
    work.finishAll();
    EXPECT_FALSE(service->connecting());
    // The text is a fixed opening followed by the message for the error that the delivery gave.
    EXPECT_EQ(service->status(),
              "Couldn’t connect to Tidewalk. Multiple provider installations were found. Keep one registered "
              "installation before reconnecting.");

    service->connect(true, true, std::nullopt);
    // Cancelled while the delivery is still queued. It fails afterwards, since offerFailure is
    // still set, and that late failure must not replace the status or revive the attempt.
    service->cancelConnectionFlow();
    service->setStatus("Connection cancelled.");
    work.finishAll();
    EXPECT_EQ(service->status(), "Connection cancelled.");
    EXPECT_FALSE(service->connecting());
}

TEST_F(ProviderServiceAccess, AnApprovalThatTookTheOfferAndFailsEndsTheAttempt) {
    started();
    const auto offer = offerSent();
    // Set after the offer went out, so that only the saving of the answer fails.
    persistence->saveFailure = ParleyError::credentialLocked;
    auto answer = approve(request(companionIdentity(), kAll, std::nullopt, offer.requestID));
    work.finishAll();
    EXPECT_EQ(answer->failure(), ParleyError::credentialLocked);
    // This answer matched and took the offer, so its failure ends the attempt, unlike a refused
    // answer, which leaves the offer open.
    EXPECT_FALSE(service->connecting());
    EXPECT_EQ(service->status(), "Couldn’t save access. Reload saved connections to try again.");

    // With the store fine again, an answer whose host gives up while the store is read ends the
    // attempt as cancelled.
    persistence->saveFailure.reset();
    // A failed save blocks further approvals until a reload, so the second half of the test needs
    // this step first.
    service->reloadConnections();
    work.finishAll();
    const auto second = offerSent();
    std::stop_source gone;
    auto cancelled =
        approve(request(companionIdentity(), kAll, std::nullopt, second.requestID), gone.get_token());
    // Requested before the queued work runs, so the approval finds the stop while it is still
    // reading the store and saves nothing.
    gone.request_stop();
    work.finishAll();
    EXPECT_TRUE(cancelled->cancelled());
    EXPECT_FALSE(service->connecting());
    EXPECT_EQ(service->status(), "Connection cancelled.");
}

TEST_F(ProviderServiceAccess, TheHostGivingUpOrTheServiceStoppingEndsAWaitingQuestion) {
    started();
    std::stop_source gone;
    auto abandoned = approve(request(kAccessViewer), gone.get_token());
    work.finishAll();
    ASSERT_TRUE(service->consentRequest());
    gone.request_stop();
    // Requesting the stop does not close the question by itself; the service handles it on its
    // scheduler. Advancing by 0 runs what is due now without moving time.
    world.scheduler.advance(0);
    EXPECT_TRUE(abandoned->cancelled());
    EXPECT_FALSE(service->consentRequest());
    EXPECT_FALSE(service->approvalPending());
    EXPECT_FALSE(service->busy());
    EXPECT_EQ(consent.closed, 1);

    auto waiting = approve(request(kAccessViewer));
    work.finishAll();
    ASSERT_TRUE(service->consentRequest());
    // Stopping answers the waiting request with a refusal, whereas a host that gives up gets a
    // cancellation. Both close the question and release the service.
    service->stop();
    EXPECT_EQ(waiting->failure(), ParleyError::permissionDenied);
    EXPECT_FALSE(service->consentRequest());
    EXPECT_FALSE(service->busy());
    // The counter runs through the whole test: one question closed for each half.
    EXPECT_EQ(consent.closed, 2);
    EXPECT_TRUE(persistence->stored.empty());
}

TEST_F(ProviderServiceAccess, AHostThreadWaitsForTheRecordOrUntilItGivesUp) {
    started();
    // The host's own function, copied out so that the other threads can call it; the local name
    // hides the fixture's helper of that name.
    const auto approve = host().approve;
    // The companion, from a host's thread: answered once the main thread has saved it.
    auto companion = std::async(std::launch::async, [&] {
        // This call blocks until the main thread has answered, so it has to run on another thread.
        return Service::approveFromAnyThread(approve, request(companionIdentity()), {});
    });
    // The main thread keeps handling events and queued work while it waits. Waiting on the future
    // alone would deadlock, as the answer is made on this thread.
    while (companion.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        QCoreApplication::processEvents();
        work.finishAll();
    }
    EXPECT_EQ(companion.get().label, "Tidewalk");

    // Another application waits for the user; the host giving up ends the wait at once.
    std::stop_source gone;
    auto viewer = std::async(std::launch::async, [&] {
        try {
            // Only a cancellation counts as the expected end. A returned record gives false, and
            // another exception comes out of get() below.
            Service::approveFromAnyThread(approve, request(kAccessViewer), gone.get_token());
        } catch (const parley::CancellationError&) {
            return true;
        }
        return false;
    });
    // Waits until the question is up, so that the stop meets a request waiting for the user and
    // not one still on its way.
    while (!service->consentRequest()) {
        QCoreApplication::processEvents();
        work.finishAll();
    }
    gone.request_stop();
    while (viewer.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_TRUE(viewer.get());
    // The question goes with it on the main thread.
    for (int i = 0; i < 50 && service->consentRequest(); ++i) {
        QCoreApplication::processEvents();
        world.scheduler.advance(0);
    }
    EXPECT_FALSE(service->consentRequest());
    EXPECT_FALSE(service->busy());
}

TEST_F(ProviderServiceAccess, RemovingAccessAndItsFailureWhichOnlyAReloadClears) {
    persistence->stored = {consumerRecord(1, kAccessViewer, "Viewer"),
                           consumerRecord(2, companionIdentity(), "Tidewalk")};
    started();
    service->revoke(numberedRecord(1).credential.id());
    EXPECT_TRUE(service->busy());
    work.finishAll();
    EXPECT_FALSE(service->busy());
    EXPECT_EQ(service->status(), "Removed.");
    ASSERT_EQ(service->integrations().size(), 1u);
    EXPECT_EQ(persistence->stored.size(), 1u);
    EXPECT_TRUE(log.contains("parley.integration.revoked remaining=1", "Parley"));

    persistence->saveFailure = ParleyError::credentialStorage;
    service->revoke(numberedRecord(2).credential.id());
    work.finishAll();
    const std::string text =
        "Credentials could not be accessed securely in the desktop's keyring (Secret Service).";
    EXPECT_EQ(service->startupError(), text);
    EXPECT_EQ(service->status(), text);
    EXPECT_TRUE(log.contains("parley.operation.failed error=credentialStorage", "Parley"));
    // The row stays and shows the removal as pending, because the access is not gone until the
    // store has taken the change.
    EXPECT_EQ(service->integrations()[0].state, ParleyIntegrationRowState::revocationPending);
    // Removing waits for a reload; a reload that fails keeps the error and says why.
    service->revoke(numberedRecord(2).credential.id());
    EXPECT_FALSE(service->busy());
    // Nothing was queued, so the call was turned away at the start and not tried and failed again.
    EXPECT_EQ(work.pending(), 0u);
    persistence->loadFailure = ParleyError::credentialLocked;
    service->reloadConnections();
    work.finishAll();
    // The error of the failed save stays in place, while the status gives the reason the reload
    // failed; the two texts differ on purpose of what they report.
    EXPECT_EQ(service->startupError(), text);
    EXPECT_EQ(service->status(),
              "The desktop's keyring (Secret Service) is locked. Unlock it, then try again.");
    persistence->loadFailure.reset();
    persistence->saveFailure.reset();
    service->reloadConnections();
    work.finishAll();
    EXPECT_EQ(service->startupError(), std::nullopt);
    // The same removal as before now goes through, which shows that the reload lifted the block.
    service->revoke(numberedRecord(2).credential.id());
    work.finishAll();
    EXPECT_TRUE(service->integrations().empty());
}

TEST_F(ProviderServiceAccess, OneOperationAtATimeAndNoneDuringAConnectAttempt) {
    persistence->stored = {consumerRecord(1, kAccessViewer, "Viewer")};
    started();
    // The first reload is still queued when the next two calls arrive, so both are dropped, not
    // put off until later.
    service->reloadConnections();
    service->revoke(numberedRecord(1).credential.id());
    service->reloadConnections();
    work.finishAll();
    // One load at the start and one for the first reload; the second reload would have made it 3.
    EXPECT_EQ(persistence->loads(), 2);
    EXPECT_EQ(persistence->stored.size(), 1u);

    offerSent();
    // The attempt is still open after the offer was delivered, so a removal is ignored even though
    // no work is queued.
    service->revoke(numberedRecord(1).credential.id());
    work.finishAll();
    EXPECT_EQ(persistence->stored.size(), 1u);
}

TEST_F(ProviderServiceAccess, SettingsLinkRequestsWaitForThePageUnlessAConnectionIsUnderWay) {
    started();
    const auto request =
        ParleyConnectionRequest::fromURL(QUrl("wharfside://settings/parley?scopes=observe"), clock.now());
    // Remembered because starting may already have looked the companion up; only the one further
    // lookup caused by the request matters.
    const int lookups = companionLookups;
    service->receiveConnectionRequest(*request);
    EXPECT_EQ(service->pendingConnectionRequest(), request);
    EXPECT_EQ(companionLookups, lookups + 1);
    // Connecting takes it up.
    offerSent();
    // Connecting consumes the waiting request, so the page does not present it again after the
    // attempt.
    EXPECT_EQ(service->pendingConnectionRequest(), std::nullopt);
    service->receiveConnectionRequest(*request);
    // A request that arrives during an attempt is dropped, not kept for afterwards.
    EXPECT_EQ(service->pendingConnectionRequest(), std::nullopt);
}

}  // namespace
}  // namespace wharfside::testing
