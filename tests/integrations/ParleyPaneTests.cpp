/*
 * Drives the settings pane for app connections through its widgets and checks what it shows and
 * what it asks of the service. The fixture's shown() builds the pane on the current service;
 * clicks queue work there, work.finishAll() runs it, and the widgets are read back. Outside
 * conditions, such as the companion's availability, a refusal or a failing store, are set in the
 * world before the step that meets them. The pane refers to its service, so a test that makes a
 * new service drops the pane first. The wording functions are tested on their own, without pane or
 * service.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "../WidgetKeys.h"
#include "ProviderServiceWorld.h"
#include "integrations/ParleyCompanionCard.h"
#include "integrations/ParleyIntegrationRowView.h"
#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/ParleyPermissionsSheet.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside::testing {
namespace {

using parley::ParleyError;
using Pane = ParleyIntegrationSettingsContent;
using Availability = ParleyLibraryAvailability;

const parley::AppIdentity kPaneViewer{"com.example.viewer", "TEAM123456"};
const std::string kPaneRead = "wharfside.docks.read";
const std::string kControl = "wharfside.docks.control";
const std::string kPaneObserve = "wharfside.docks.observe";

// Each row gets a fresh id, so two rows are never the same connection even with equal labels. The
// parameters come in a different order from the row's own fields, which start with id, label and
// scopes.
ParleyIntegrationRow row(std::optional<std::string> label, ParleyIntegrationRowState state, bool isTidewalk,
                         std::vector<std::string> scopes = {kPaneRead}) {
    return {Uuid::generate(), std::move(label), std::move(scopes), state, isTidewalk};
}

// Finds the button by the text the user reads, so a changed caption fails the test here with the
// title it looked for.
QAbstractButton* button(QMessageBox* box, const QString& title) {
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == title) return candidate;
    ADD_FAILURE() << "no button " << title.toStdString();
    return nullptr;
}

// Combines the service's test world with the pane on top of it. The world is a base class and so
// outlives the pane member.
class ParleyPane : public ::testing::Test, public ProviderServiceWorld {
  public:
    // The pane goes first, while the service it was built on still exists; then the dialogs and
    // rows it left to deleteLater() are destroyed, as no event loop runs to do it.
    ~ParleyPane() override {
        pane.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The pane on the started service, on screen, its card open.
    Pane& shown(bool start = true, bool open = true) {
        // `start` is false when the test has started the service itself or wants it not started.
        if (start) started();
        pane = std::make_unique<Pane>(*service);
        pane->show();
        // The click toggles the card, so `open` must be false where something else has already
        // opened it; a click would then close it.
        if (open) pane->companionCard()->disclosure()->click();
        return *pane;
    }
    // Asks whether the widget would be seen if the pane is, so it does not depend on the pane's
    // own window. A null widget counts as not visible, which lets optional widgets be passed
    // unchecked.
    bool visible(const QWidget* widget) const { return widget && widget->isVisibleTo(pane.get()); }
    ParleyCompanionCard& card() const { return *pane->companionCard(); }
    // Rows are rebuilt as the list changes, so this looks the view up each time. An index past the
    // end throws instead of reading beyond the list.
    ParleyIntegrationRowView& rowView(std::size_t n) const { return *pane->rowViews().at(n); }
    // Setting the field alone changes nothing on screen; the service has to look again to learn of
    // it.
    void useCompanion(Availability availability) {
        companion.availability = availability;
        service->refreshTidewalkAvailability();
    }

    std::unique_ptr<Pane> pane;
};

// ---- The words ----

TEST(ParleyPaneWords, ScopesAvailabilityTheCardsHeaderAndRowNames) {
    EXPECT_EQ(Pane::scopeDescription(kPaneRead), "See your docks and whether they’re showing");
    EXPECT_EQ(Pane::scopeDescription(kControl), "Show and hide your docks");
    EXPECT_EQ(Pane::scopeDescription(kPaneObserve), "Get updates when docks change");
    EXPECT_EQ(Pane::scopeDescription("wharfside.docks.fly"), "wharfside.docks.fly");
    // Listed in the contract's order, not by the identifiers' text, then anything else as given.
    EXPECT_EQ(Pane::scopeLine({kPaneObserve, "x.y", kPaneRead}),
              "See your docks and whether they’re showing · Get updates when docks change · x.y");
    // By text the order would be control, observe, read; the contract's order is read, control,
    // observe.
    EXPECT_EQ(Pane::scopeLine({kControl, kPaneObserve, kPaneRead}),
              "See your docks and whether they’re showing · Show and hide your docks · Get updates when "
              "docks change");

    const struct {
        Availability availability;
        const char* guidance;
        const char* header;
    } availabilities[] = {
        {Availability::checking, "Looking for Tidewalk on this computer…", "Checking…"},
        {Availability::available, "", "Available"},
        {Availability::notInstalled, "Install Tidewalk on this computer to use this integration.",
         "Not installed"},
        {Availability::updateRequired, "Update Tidewalk to a version with the new Parley connection flow.",
         "Update needed"},
        {Availability::ambiguousInstallation, "Keep one installed copy of Tidewalk, then check again.",
         "Multiple copies"},
        {Availability::unverified,
         "This copy of Tidewalk couldn’t be verified. Install a signed version from Brindle.",
         "Cannot verify app"},
    };
    for (const auto& entry : availabilities) {
        EXPECT_EQ(Pane::availabilityGuidance(entry.availability), entry.guidance)
            << toRaw(entry.availability);
        // With no rows given, the header depends on the availability alone.
        EXPECT_EQ(Pane::tideWalkStatusLabel({}, entry.availability), entry.header)
            << toRaw(entry.availability);
    }

    // With a row of Tidewalk's the saved access decides, whatever the availability.
    using State = ParleyIntegrationRowState;
    const struct {
        const char* why;
        // "Access saved" needs just one row of Tidewalk's in the ready state, whatever its other
        // rows say; rows of other apps don't count.
        std::vector<ParleyIntegrationRow> rows;
        const char* header;
    } saved[] = {
        {"another app's rows only", {row("Viewer", State::ready, false)}, "Not installed"},
        {"Tidewalk served", {row("Tidewalk", State::ready, true)}, "Access saved"},
        {"Tidewalk not served", {row("Tidewalk", State::unavailable, true)}, "Needs attention"},
        {"Tidewalk being removed", {row("Tidewalk", State::revocationPending, true)}, "Needs attention"},
        {"one of two served",
         {row("Tidewalk", State::unavailable, true), row("Tidewalk 2", State::ready, true)},
         "Access saved"},
    };
    for (const auto& entry : saved) {
        // The availability is the same for every entry, so any header but "Not installed" can come
        // only from the rows.
        EXPECT_EQ(Pane::tideWalkStatusLabel(entry.rows, Availability::notInstalled), entry.header)
            << entry.why;
        // Derived from the header: an entry has a Tidewalk row exactly when its header is not "Not
        // installed". For the first entry, with just the viewer's row, both sides are false.
        EXPECT_EQ(Pane::hasTidewalkRow(entry.rows), entry.header != std::string("Not installed"))
            << entry.why;
    }

    EXPECT_EQ(Pane::rowDisplayName(row("Viewer", State::ready, false), 4), "Viewer");
    // The index counts from 0 and the name from 1, so index 11 gives "App connection 12".
    EXPECT_EQ(Pane::rowDisplayName(row(std::nullopt, State::ready, false), 0), "App connection 1");
    EXPECT_EQ(Pane::rowDisplayName(row(std::nullopt, State::ready, false), 11), "App connection 12");
    // An empty label is still a label and is shown as it is; the numbered name stands in only for
    // a missing one.
    EXPECT_EQ(Pane::rowDisplayName(row("", State::ready, false), 0), "");
}

// ---- The card ----

TEST_F(ParleyPane, TheCardSaysWhetherTidewalkCanBeConnected) {
    shown(true, false);
    // Collapsed: the one line only.
    EXPECT_FALSE(visible(card().section()));
    EXPECT_EQ(card().chevron()->symbol(), "chevron.right");
    // Fetched once and asked again after the click, so the value has to follow the card's state on
    // the same accessible object.
    auto* accessible = QAccessible::queryAccessibleInterface(card().disclosure());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Value), "Collapsed");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Show integration details and connection options");
    card().disclosure()->click();
    EXPECT_TRUE(pane->showsTidewalk());
    EXPECT_TRUE(visible(card().section()));
    EXPECT_EQ(card().chevron()->symbol(), "chevron.down");
    EXPECT_EQ(accessible->text(QAccessible::Value), "Expanded");

    const struct {
        Availability availability;
        const char* header;
        bool checkAgain;
        bool connect;
    } cases[] = {
        {Availability::notInstalled, "Not installed", true, false},
        {Availability::available, "Available", false, true},
        {Availability::updateRequired, "Update needed", true, false},
        {Availability::ambiguousInstallation, "Multiple copies", true, false},
        {Availability::unverified, "Cannot verify app", true, false},
    };
    // One pane goes through all the cases, so each also checks that nothing of the case before it
    // stays on screen.
    for (const auto& entry : cases) {
        SCOPED_TRACE(toRaw(entry.availability));
        useCompanion(entry.availability);
        EXPECT_EQ(card().statusLabel()->text(), entry.header);
        EXPECT_EQ(visible(card().guidanceLabel()), entry.availability != Availability::available);
        EXPECT_EQ(card().guidanceLabel()->text(), Pane::availabilityGuidance(entry.availability));
        EXPECT_FALSE(visible(card().savedNote()));
        EXPECT_TRUE(visible(card().checklist()));
        EXPECT_EQ(visible(card().checkAgainButton()), entry.checkAgain);
        // The button stays in place when Tidewalk can't be connected and is merely disabled.
        EXPECT_TRUE(visible(card().connectButton()));
        EXPECT_EQ(card().connectButton()->isEnabled(), entry.connect);
    }

    // "Check Again" and the program becoming active look for Tidewalk again.
    useCompanion(Availability::notInstalled);
    // Set without telling the service, so the label can change only if the button really starts a
    // lookup.
    companion.availability = Availability::available;
    const int before = companionLookups;
    card().checkAgainButton()->click();
    EXPECT_EQ(companionLookups, before + 1);
    EXPECT_EQ(card().statusLabel()->text(), "Available");
    companion.availability = Availability::updateRequired;
    // The signal is sent by hand in place of switching windows. Becoming inactive must not look
    // anything up; becoming active must do so once.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(companionLookups, before + 1);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(companionLookups, before + 2);
    EXPECT_EQ(card().guidanceLabel()->text(),
              "Update Tidewalk to a version with the new Parley connection flow.");

    card().disclosure()->click();
    EXPECT_FALSE(visible(card().section()));
}

TEST_F(ParleyPane, ACompanionRefusedForHowItWasStartedIsToldWhyAndWhatToChange) {
    shown();
    // The test's own process plays the sender. Whether it counts as a refused companion is decided
    // by companionRefusal in the world.
    const auto sender = platform::ProcessHandle::open(::getpid());
    ASSERT_TRUE(sender);
    using platform::ForeignCode;
    const std::string then = " then start Tidewalk again and choose Check Again.";
    const struct {
        // Names the kind of code found and the variables to blame. The header joins the variables
        // with a comma; the guidance joins two with "and" and says "them" where one variable gets
        // "it". When variables are named, code from elsewhere gets the same words as the variables
        // themselves; with an empty list it gets its own.
        Service::CompanionRefusal refusal;
        std::string header;
        std::string guidance;
    } cases[] = {
        {{ForeignCode::loaderVariables, {"LD_LIBRARY_PATH"}},
         "Refused: started with LD_LIBRARY_PATH",
         "Tidewalk was started with LD_LIBRARY_PATH naming libraries or folders that you can change, so "
         "Wharfside can’t prove that Tidewalk runs unchanged. Remove it from your session’s environment (for "
         "example from ~/.profile), log out and back in," +
             then},
        {{ForeignCode::loaderVariables, {"LD_PRELOAD", "LD_LIBRARY_PATH"}},
         "Refused: started with LD_PRELOAD, LD_LIBRARY_PATH",
         "Tidewalk was started with LD_PRELOAD and LD_LIBRARY_PATH naming libraries or folders that you can "
         "change, so Wharfside can’t prove that Tidewalk runs unchanged. Remove them from your session’s "
         "environment (for example from ~/.profile), log out and back in," +
             then},
        {{ForeignCode::mappedCode, {}},
         "Refused: runs outside code",
         "Tidewalk runs code from outside its own installation and the system’s library folders (such as a "
         "library loaded with LD_PRELOAD), so Wharfside can’t prove that it runs unchanged. Stop whatever "
         "adds "
         "that library," +
             then},
        // Code from elsewhere, its start environment seemingly naming it: what to remove is named.
        {{ForeignCode::mappedCode, {"LD_PRELOAD"}},
         "Refused: started with LD_PRELOAD",
         "Tidewalk was started with LD_PRELOAD naming libraries or folders that you can change, so "
         "Wharfside can’t prove that Tidewalk runs unchanged. Remove it from your session’s environment (for "
         "example from ~/.profile), log out and back in," +
             then},
        {{ForeignCode::compiledCode, {}},
         "Refused: started elsewhere",
         "Tidewalk runs code it made in memory, as apps that draw with OpenGL without a graphics card do. "
         "Wharfside accepts that only from a Tidewalk it started itself, as code added when something else "
         "started Tidewalk could hide there. Quit Tidewalk, choose Check Again and then Connect, or open "
         "Tidewalk from one of your docks."},
        {{ForeignCode::tracer, {}},
         "Refused: being debugged",
         "Tidewalk is being traced or debugged, so Wharfside can’t prove that it runs unchanged. Stop the "
         "debugger," +
             then},
    };
    for (const auto& c : cases) {
        companionRefusal = c.refusal;
        // The card changes at once, without work.finishAll(). Each case replaces the refusal of
        // the one before, so no reset is needed between them.
        service->noteRefusedSender(*sender);
        EXPECT_EQ(card().statusLabel()->text().toStdString(), c.header);
        EXPECT_TRUE(visible(card().guidanceLabel()));
        // The guidance's button is there.
        EXPECT_TRUE(visible(card().checkAgainButton()));
        EXPECT_EQ(card().guidanceLabel()->text().toStdString(), c.guidance);
    }
    // A refused sender of another program changes nothing; a proved message of the companion ends it.
    companionRefusal.reset();
    service->noteRefusedSender(*sender);
    // These are the words of the loop's last case: a sender that is not the companion neither
    // clears nor replaces them.
    EXPECT_EQ(card().statusLabel()->text(), "Refused: being debugged");
    // Carries the companion's identity and the same process handle as the refused sender, so the
    // process that was refused is now the one proved.
    service->handleIncomingURL(
        "parley-spike-provider://nothing",
        parley::AuthenticatedAppMessage{"parley-spike-provider://nothing",
                                        {{"com.brindle.Tidewalk", "TX4Q7LM2HZ"},
                                         "/usr/share/applications/com.brindle.Tidewalk.desktop",
                                         ::getpid(),
                                         sender}});
    // With the refusal gone, the header shows the availability again, which the refusal had
    // covered.
    EXPECT_EQ(card().statusLabel()->text(), "Available");
    EXPECT_FALSE(visible(card().guidanceLabel()));
}

TEST_F(ParleyPane, ConnectAsksForTheTickedPermissionsAndCancelEndsTheAttempt) {
    shown();
    // Both optional permissions start ticked, so the two clicks below take them away.
    EXPECT_TRUE(card().controlBox()->isChecked());
    EXPECT_TRUE(card().observeBox()->isChecked());
    EXPECT_FALSE(visible(card().controlHint()));
    card().controlBox()->click();
    card().observeBox()->click();
    EXPECT_FALSE(pane->allowControl());
    EXPECT_FALSE(pane->allowObserve());
    // The hint belongs to the control permission: it appears when that box is unticked, whatever
    // the observe box says.
    EXPECT_TRUE(visible(card().controlHint()));
    EXPECT_EQ(card().controlHint()->text(),
              "Without this permission, Tidewalk can list docks but can’t change which ones appear.");

    card().connectButton()->click();
    work.finishAll();
    ASSERT_EQ(offers.size(), 1u);
    // Reading is part of an offer even with both boxes unticked. With nothing to replace, the
    // offer is for a new connection.
    EXPECT_EQ(offers[0].scopes, std::set<std::string>{kPaneRead});
    EXPECT_EQ(offers[0].replacing, std::nullopt);
    EXPECT_TRUE(service->connecting());
    // While connecting: the progress row below the card, no connect buttons, the checkboxes locked.
    EXPECT_TRUE(visible(pane->progressRow()));
    EXPECT_EQ(pane->progressIndicator()->accessibleName(), "Connecting to Tidewalk");
    EXPECT_FALSE(visible(card().connectButton()));
    EXPECT_FALSE(visible(card().checkAgainButton()));
    EXPECT_FALSE(card().checklist()->isEnabled());
    // The box is locked through its disabled parent, so the click does nothing and the earlier
    // choice stands.
    card().controlBox()->click();
    EXPECT_FALSE(pane->allowControl());
    EXPECT_TRUE(visible(pane->statusLabel()));
    EXPECT_EQ(pane->statusLabel()->text(), "Connecting to Tidewalk…");
    EXPECT_EQ(pane->statusLabel()->accessibleName(), "Connection status: Connecting to Tidewalk…");

    pane->cancelButton()->click();
    EXPECT_FALSE(service->connecting());
    EXPECT_FALSE(visible(pane->progressRow()));
    EXPECT_EQ(pane->statusLabel()->text(), "Connection cancelled.");
    EXPECT_TRUE(visible(card().connectButton()));
    EXPECT_TRUE(card().connectButton()->isEnabled());
    // The attempt's own end comes no more.
    world.scheduler.advance(31);
    // An attempt whose timer was still running would by now have put its own message in place of
    // this one.
    EXPECT_EQ(service->status(), "Connection cancelled.");
}

TEST_F(ParleyPane, WhatMayBePressedFollowsTheService) {
    persistence->stored = {consumerRecord(1, kPaneViewer, "Viewer")};
    const struct {
        const char* why;
        // Brings a freshly shown, idle pane into the state. For "an operation runs" the reload is
        // left in the queue on purpose, which keeps the service busy; the two states after it run
        // the queue, as they wait for the companion or for the user and not for a job.
        std::function<void(ParleyPane&)> into;
        bool connect;
        bool checklist;
        bool rowActions;
        bool progress;
        bool cancel;
    } states[] = {
        {"idle", [](ParleyPane&) {}, true, true, true, false, false},
        {"Tidewalk missing", [](ParleyPane& t) { t.useCompanion(Availability::notInstalled); }, false, true,
         true, false, false},
        {"an operation runs", [](ParleyPane& t) { t.service->reloadConnections(); }, false, false, false,
         false, false},
        {"connecting",
         [](ParleyPane& t) {
             t.service->connect(true, true, std::nullopt);
             t.work.finishAll();
         },
         false, false, false, true, true},
        {"the consent window waits",
         [](ParleyPane& t) {
             t.approve(request(kPaneViewer));
             t.work.finishAll();
             ASSERT_TRUE(t.service->approvalPending());
         },
         false, false, false, false, false},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.why);
        // The pane must go before make() replaces the service it was built on. The availability is
        // set back because an earlier state may have changed it.
        pane.reset();
        companion.availability = Availability::available;
        make();
        shown();
        state.into(*this);
        // Being disabled and being hidden both count as not pressable: while connecting the button
        // is hidden, in the other blocked states it is disabled.
        EXPECT_EQ(card().connectButton()->isVisible() && card().connectButton()->isEnabled(), state.connect);
        EXPECT_EQ(pane->canConnect(), state.connect);
        EXPECT_EQ(card().checklist()->isEnabled(), state.checklist);
        ASSERT_EQ(pane->rowViews().size(), 1u);
        EXPECT_EQ(rowView(0).permissionsButton()->isEnabled(), state.rowActions);
        EXPECT_EQ(rowView(0).removeButton()->isEnabled(), state.rowActions);
        EXPECT_EQ(visible(pane->progressRow()), state.progress);
        // The cancel button is part of the progress row, so its state matters only while that row
        // shows.
        if (state.progress) {
            EXPECT_EQ(pane->cancelButton()->isEnabled(), state.cancel);
        }
        EXPECT_FALSE(visible(pane->warningCard()));
        // Winds the state down: the queued reload runs, then a question still waiting is refused
        // and the work of that refusal runs too.
        work.finishAll();
        service->resolveApproval(false);
        work.finishAll();
    }

    // Not started yet: nothing to connect to.
    pane.reset();
    make();
    shown(false);
    EXPECT_FALSE(service->started());
    // The last state left Tidewalk available, so it is the missing start alone that keeps the
    // button disabled.
    EXPECT_FALSE(card().connectButton()->isEnabled());
}

TEST_F(ParleyPane, APairedCompanionThatIsRefusedSaysWhyInItsHeaderAndRowAndChecksAgain) {
    // A record with the companion's own identity is what makes its row count as Tidewalk's.
    persistence->stored = {consumerRecord(1, companionIdentity(), "Tidewalk", {kPaneRead})};
    shown();
    const auto sender = platform::ProcessHandle::open(::getpid());
    ASSERT_TRUE(sender);
    companionRefusal = Service::CompanionRefusal{platform::ForeignCode::loaderVariables, {"LD_PRELOAD"}};
    service->noteRefusedSender(*sender);
    EXPECT_EQ(card().statusLabel()->text(), "Refused: started with LD_PRELOAD");
    EXPECT_EQ(rowView(0).stateLabel()->text(), "Refused: started with LD_PRELOAD");
    // Orange marks a row that needs the user; a row in order uses the secondary text colour.
    EXPECT_EQ(rowView(0).stateLabel()->palette().color(QPalette::WindowText), SettingsStyle::orange());
    EXPECT_TRUE(visible(rowView(0).checkAgainButton()));
    // Its saved access reaches nothing: no note says access is saved; the button its guidance names
    // is there, without "Connect".
    EXPECT_FALSE(visible(card().savedNote()));
    EXPECT_TRUE(visible(card().guidanceLabel()));
    EXPECT_TRUE(visible(card().checkAgainButton()));
    EXPECT_FALSE(visible(card().connectButton()));

    // Still refused as it runs: the words stay.
    card().checkAgainButton()->click();
    work.finishAll();
    // The button looks at the running companion once more; as companionRefusal is still set, the
    // answer and the words stay the same.
    EXPECT_EQ(companionRechecks, 1);
    EXPECT_EQ(card().statusLabel()->text(), "Refused: started with LD_PRELOAD");
    // Started again without the variable: the row's button finds it unchanged.
    companionRefusal.reset();
    rowView(0).checkAgainButton()->click();
    work.finishAll();
    EXPECT_EQ(companionRechecks, 2);
    EXPECT_EQ(card().statusLabel()->text(), "Access saved");
    EXPECT_EQ(rowView(0).stateLabel()->text(), "Access saved");
    EXPECT_FALSE(visible(rowView(0).checkAgainButton()));
    // With access saved and the refusal gone neither button has a use, so the whole row of them is
    // hidden.
    EXPECT_FALSE(visible(card().buttonRow()));
}

TEST_F(ParleyPane, ACompanionRefusedAnOfferSaysWhyOnItsCardAndChecksAgain) {
    shown();
    // Connects while the companion runs refused; the offer fails as `failure`.
    const auto connectRefused = [this](parley::ParleyError failure) {
        // Both are set before the click, because the offer and the look at the companion that
        // follows it run inside finishAll().
        companionRefusal = Service::CompanionRefusal{platform::ForeignCode::loaderVariables, {"LD_PRELOAD"}};
        offerFailure = failure;
        card().connectButton()->click();
        work.finishAll();
    };
    // Refused as it runs, the companion is never offered access and never asks: the refused offer is
    // what tells.
    connectRefused(parley::ParleyError::permissionDenied);
    // An offer that fails with permissionDenied makes the service look at the running companion
    // once, and that look finds the refusal.
    EXPECT_EQ(companionRechecks, 1);
    EXPECT_EQ(card().statusLabel()->text(), "Refused: started with LD_PRELOAD");
    EXPECT_TRUE(card().guidanceLabel()->text().contains("LD_PRELOAD"));
    EXPECT_TRUE(visible(card().guidanceLabel()));
    EXPECT_TRUE(visible(card().checkAgainButton()));
    // No access is saved yet, so connecting stays on offer, unlike for a companion that already
    // has a row.
    EXPECT_TRUE(visible(card().connectButton()));

    // Started again without the variable: "Check Again" finds it unchanged.
    companionRefusal.reset();
    card().checkAgainButton()->click();
    work.finishAll();
    EXPECT_EQ(card().statusLabel()->text(), "Available");
    EXPECT_FALSE(visible(card().checkAgainButton()));

    // An offer that fails for another reason is no refusal.
    connectRefused(parley::ParleyError::unavailable);
    // The two are the first refused offer and "Check Again". This failure adds none, although
    // companionRefusal is set again, so the header keeps following the availability.
    EXPECT_EQ(companionRechecks, 2);
    EXPECT_EQ(card().statusLabel()->text(), "Available");
}

TEST_F(ParleyPane, AFullListSaysSoAndOffersToRemoveTheCompanionsOlderConnections) {
    // Sixteen records fill the list. Numbers 1 to 3 belong to the companion and 4 to 16 to the
    // viewer, so two of the companion's are older than its latest.
    for (int n = 1; n <= 16; ++n)
        persistence->stored.push_back(
            consumerRecord(n, n <= 3 ? companionIdentity() : kPaneViewer, "App " + std::to_string(n)));
    shown();
    EXPECT_TRUE(visible(pane->fullCard()));
    ASSERT_TRUE(visible(pane->removeOlderButton()));
    EXPECT_EQ(pane->removeOlderButton()->text(), "Remove 2 Older Tidewalk Connections…");
    pane->removeOlderButton()->click();
    // The confirmation is a child of the pane and is found by its object name.
    auto* confirmation = pane->findChild<QMessageBox*>("parley.settings.removeOlder.confirmation");
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->text(), "Remove 2 older Tidewalk connections?");
    button(confirmation, "Remove")->click();
    work.finishAll();
    QCoreApplication::processEvents();
    ASSERT_EQ(persistence->stored.size(), 14u);
    // 16 - 2 = 14 records stay. Records 1 and 2 are gone, so the companion's newest, number 3, now
    // comes first.
    EXPECT_EQ(persistence->stored[0].credential.id(), numberedRecord(3).credential.id());
    EXPECT_FALSE(visible(pane->fullCard()));
    EXPECT_FALSE(visible(pane->removeOlderButton()));
    EXPECT_EQ(pane->statusLabel()->text(), "Removed 2 older connections.");
}

TEST_F(ParleyPane, TidewalksSavedAccessTakesThePlaceOfTheConnectControls) {
    persistence->stored = {
        consumerRecord(1, companionIdentity(), "Tidewalk", {kPaneRead, kControl, kPaneObserve})};
    shown();
    EXPECT_EQ(card().statusLabel()->text(), "Access saved");
    EXPECT_TRUE(visible(card().savedNote()));
    EXPECT_EQ(card().savedNote()->text(),
              "Access is saved. Choose your docks in Tidewalk’s preset settings.");
    EXPECT_FALSE(visible(card().checklist()));
    EXPECT_FALSE(visible(card().controlHint()));
    EXPECT_FALSE(visible(card().connectButton()));

    // Saved but not served: the card says so, and still offers nothing but the note.
    pane.reset();
    // Makes serving this record's credential fail, which turns its row unavailable. It has to be
    // in place before the new service starts and tries to serve it.
    servers.failing.insert(numberedRecord(1).credential.id());
    make();
    shown();
    // An availability with guidance of its own, so the test can see guidance and note together
    // while the connect controls stay hidden.
    useCompanion(Availability::updateRequired);
    ASSERT_EQ(service->integrations().at(0).state, ParleyIntegrationRowState::unavailable);
    EXPECT_EQ(card().statusLabel()->text(), "Needs attention");
    EXPECT_TRUE(visible(card().guidanceLabel()));
    EXPECT_TRUE(visible(card().savedNote()));
    EXPECT_FALSE(visible(card().checklist()));
    EXPECT_FALSE(visible(card().buttonRow()));
    EXPECT_EQ(rowView(0).stateLabel()->text(), "Needs attention");
    EXPECT_TRUE(visible(rowView(0).retryButton()));
}

// ---- Apps with access ----

TEST_F(ParleyPane, RowsNameEachAppItsStateAndWhatItMayDo) {
    shown();
    // Without rows there is no heading, and without a message no status line.
    EXPECT_FALSE(visible(pane->accessHeading()));
    EXPECT_FALSE(visible(pane->statusLabel()));

    pane.reset();
    persistence->stored = {consumerRecord(1, kPaneViewer, std::nullopt, {kPaneRead, kPaneObserve}),
                           consumerRecord(2, companionIdentity(), "Tidewalk", {kPaneRead, kControl})};
    make();
    shown();
    EXPECT_TRUE(visible(pane->accessHeading()));
    EXPECT_EQ(pane->accessHeading()->text(), "Apps with access");
    ASSERT_EQ(pane->rowViews().size(), 2u);
    // The first record has no label, so the row is named after its place in the list.
    EXPECT_EQ(rowView(0).nameLabel()->text(), "App connection 1");
    EXPECT_EQ(rowView(0).scopeLabel()->text(),
              "See your docks and whether they’re showing · Get updates when docks change");
    EXPECT_EQ(rowView(0).stateLabel()->text(), "Access saved");
    EXPECT_EQ(rowView(0).stateLabel()->palette().color(QPalette::WindowText),
              SettingsStyle::secondary(rowView(0)));
    EXPECT_FALSE(visible(rowView(0).retryButton()));
    EXPECT_EQ(rowView(1).nameLabel()->text(), "Tidewalk");
    EXPECT_EQ(rowView(1).scopeLabel()->text(),
              "See your docks and whether they’re showing · Show and hide your docks");

    // "Permissions…" of another app: its scopes read-only, and "Done", which Return presses.
    rowView(0).permissionsButton()->click();
    // Opening the sheet loads the row's scopes into the pane's choices: this app may read and
    // observe, so control turns off and observe stays on.
    EXPECT_FALSE(pane->allowControl());
    EXPECT_TRUE(pane->allowObserve());
    ASSERT_TRUE(pane->editing());
    // The pane remembers the row by its credential's id and not by its place in the list.
    EXPECT_EQ(pane->editing()->id, numberedRecord(1).credential.id());
    auto* sheet = pane->permissionsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), ParleyPermissionsSheet::kWidth);
    EXPECT_EQ(sheet->titleLabel()->text(), "Permissions for this app");
    ASSERT_EQ(sheet->scopeLabels().size(), 2u);
    EXPECT_EQ(sheet->scopeLabels()[0]->text(), "See your docks and whether they’re showing");
    EXPECT_EQ(sheet->scopeLabels()[1]->text(), "Get updates when docks change");
    // Another app's permissions can't be changed from here, so the saving button and the
    // checkboxes are not just hidden but absent.
    EXPECT_FALSE(sheet->saveButton());
    EXPECT_FALSE(sheet->controlBox());
    ASSERT_TRUE(sheet->doneButton());
    pressKey(sheet, Qt::Key_Return);
    EXPECT_FALSE(pane->editing());
    EXPECT_FALSE(pane->permissionsSheet());
    EXPECT_TRUE(offers.empty());
}

TEST_F(ParleyPane, TidewalksPermissionsAreSavedAsANewConnectionThatReplacesTheRow) {
    persistence->stored = {consumerRecord(1, companionIdentity(), "Tidewalk", {kPaneRead, kControl})};
    shown();
    const int lookups = companionLookups;
    rowView(0).permissionsButton()->click();
    auto* sheet = pane->permissionsSheet();
    ASSERT_TRUE(sheet);
    // Opening Tidewalk's sheet looks for Tidewalk again, as saving needs a fresh answer on whether
    // it can be connected.
    EXPECT_EQ(companionLookups, lookups + 1);
    EXPECT_EQ(sheet->titleLabel()->text(), "Permissions for Tidewalk");
    ASSERT_EQ(sheet->scopeLabels().size(), 1u);
    EXPECT_EQ(sheet->scopeLabels()[0]->text(), "See your docks and whether they’re showing (required)");
    // The boxes start from what the row allows, here control without observing, not from the
    // pane's default of both ticked.
    EXPECT_TRUE(sheet->controlBox()->isChecked());
    EXPECT_FALSE(sheet->observeBox()->isChecked());
    EXPECT_FALSE(sheet->doneButton());

    // Escape cancels; the checkboxes keep what the user set.
    sheet->observeBox()->click();
    EXPECT_TRUE(pane->allowObserve());
    pressKey(sheet, Qt::Key_Escape);
    EXPECT_FALSE(pane->editing());
    EXPECT_TRUE(pane->allowObserve());
    EXPECT_TRUE(offers.empty());

    // Return saves only while a connection may be made.
    useCompanion(Availability::notInstalled);
    rowView(0).permissionsButton()->click();
    sheet = pane->permissionsSheet();
    companion.availability = Availability::notInstalled;
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(sheet->guidanceLabel()->text(), "Install Tidewalk on this computer to use this integration.");
    // Return goes through the save button's rule: while that is disabled the sheet stays open and
    // nothing is offered.
    pressKey(sheet, Qt::Key_Return);
    EXPECT_TRUE(pane->editing());
    EXPECT_TRUE(offers.empty());
    // The open sheet follows the service, so the button and the guidance change without opening it
    // again.
    useCompanion(Availability::available);
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_FALSE(sheet->guidanceLabel()->isVisibleTo(sheet));
    // Opening the sheet took the row's scopes afresh, which dropped the tick left over from the
    // cancelled one. This click therefore turns observing on, and the offer below carries all
    // three scopes.
    sheet->observeBox()->click();
    pressKey(sheet, Qt::Key_Return);
    work.finishAll();
    EXPECT_FALSE(pane->editing());
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].scopes, (std::set<std::string>{kPaneRead, kControl, kPaneObserve}));
    // Naming the old credential marks the offer as a change of that grant, not as a second
    // connection.
    EXPECT_EQ(offers[0].replacing, numberedRecord(1).credential.id());
    EXPECT_EQ(service->status(), "Connecting to Tidewalk…");
}

TEST_F(ParleyPane, RemovalAsksFirstAndRemovesTheRowItNamed) {
    persistence->stored = {consumerRecord(1, kPaneViewer, std::nullopt),
                           consumerRecord(2, kPaneViewer, "Viewer 2"),
                           consumerRecord(3, kPaneViewer, "Viewer 3")};
    shown();
    rowView(0).removeButton()->click();
    EXPECT_TRUE(pane->showsRevokeConfirmation());
    auto* confirmation = pane->removalConfirmation();
    ASSERT_TRUE(confirmation);
    // The row itself reads "App connection 1", but the question leaves the number out.
    EXPECT_EQ(confirmation->text(), "Remove “App connection”?");
    EXPECT_EQ(confirmation->informativeText(),
              "It will no longer be able to use your docks. You can connect it again at any time.");
    EXPECT_EQ(confirmation->buttons().size(), 2u);
    // Cancel, or Escape, removes nothing.
    button(confirmation, "Cancel")->click();
    EXPECT_FALSE(pane->showsRevokeConfirmation());
    EXPECT_FALSE(pane->revoking());
    rowView(0).removeButton()->click();
    pressKey(pane->removalConfirmation(), Qt::Key_Escape);
    EXPECT_FALSE(pane->showsRevokeConfirmation());
    work.finishAll();
    EXPECT_EQ(service->integrations().size(), 3u);
    // An idle service shows that neither way of cancelling started a removal.
    EXPECT_FALSE(service->busy());

    // The confirmation removes the row it named when it was opened, though the list changed since.
    rowView(2).removeButton()->click();
    EXPECT_EQ(pane->removalConfirmation()->text(), "Remove “Viewer 3”?");
    // Takes away the first row behind the open question, so "Viewer 3" moves from index 2 to index
    // 1.
    service->revoke(numberedRecord(1).credential.id());
    work.finishAll();
    ASSERT_EQ(pane->rowViews().size(), 2u);
    EXPECT_EQ(rowView(0).nameLabel()->text(), "Viewer 2");
    button(pane->removalConfirmation(), "Remove Access")->click();
    EXPECT_FALSE(pane->showsRevokeConfirmation());
    EXPECT_FALSE(pane->revoking());
    work.finishAll();
    ASSERT_EQ(pane->rowViews().size(), 1u);
    // The removal went by the id kept since the question opened. Index 2 no longer exists, and
    // "Viewer 2" is untouched.
    EXPECT_EQ(rowView(0).nameLabel()->text(), "Viewer 2");
    EXPECT_EQ(pane->statusLabel()->text(), "Removed.");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Views of removed rows are deleted later. Once that is done one view must be left, or old
    // rows would pile up inside the pane.
    EXPECT_EQ(pane->findChildren<ParleyIntegrationRowView*>().size(), 1u);
}

TEST_F(ParleyPane, SavedConnectionsThatCouldNotBeReadBlockEveryRowActionUntilAReload) {
    persistence->stored = {consumerRecord(1, kPaneViewer, "Viewer"),
                           consumerRecord(2, kPaneViewer, "Viewer 2")};
    shown();
    EXPECT_FALSE(visible(pane->warningCard()));
    // Set before the removal, so that writing the shortened list back fails when the queued work
    // runs.
    persistence->saveFailure = ParleyError::credentialStorage;
    rowView(1).removeButton()->click();
    button(pane->removalConfirmation(), "Remove Access")->click();
    work.finishAll();
    ASSERT_TRUE(service->startupError());

    EXPECT_TRUE(visible(pane->warningCard()));
    EXPECT_EQ(pane->warningCard()->title(), "Saved connections couldn’t be read.");
    EXPECT_EQ(pane->warningCard()->message(),
              "Reload saved connections to try again. Your existing access is kept.");
    EXPECT_EQ(pane->warningCard()->style(), InfoCard::Style::warning);
    EXPECT_TRUE(visible(pane->reloadButton()));
    EXPECT_TRUE(pane->reloadButton()->isEnabled());
    EXPECT_EQ(pane->statusLabel()->text(),
              "Credentials could not be accessed securely in the desktop's keyring (Secret Service).");
    EXPECT_FALSE(card().connectButton()->isEnabled());
    ASSERT_EQ(pane->rowViews().size(), 2u);
    // The removal is not forgotten when the save fails: the row stays listed, marked as waiting to
    // be removed.
    EXPECT_EQ(service->integrations()[1].state, ParleyIntegrationRowState::revocationPending);
    EXPECT_EQ(rowView(1).stateLabel()->text(), "Needs attention");
    EXPECT_EQ(rowView(1).stateLabel()->palette().color(QPalette::WindowText), SettingsStyle::orange());
    EXPECT_TRUE(visible(rowView(1).retryButton()));
    for (auto* view : pane->rowViews())
        for (QPushButton* button : {view->retryButton(), view->permissionsButton(), view->removeButton()})
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    // The button is disabled, so the click must not even open the question.
    rowView(0).removeButton()->click();
    EXPECT_FALSE(pane->showsRevokeConfirmation());

    // While the reload runs its button waits; once it succeeds the warning goes.
    persistence->saveFailure.reset();
    pane->reloadButton()->click();
    // The reload is still queued here, so a second press can't start another one.
    EXPECT_FALSE(pane->reloadButton()->isEnabled());
    work.finishAll();
    EXPECT_FALSE(visible(pane->warningCard()));
    EXPECT_EQ(pane->statusLabel()->text(), "Connections reloaded.");
    EXPECT_TRUE(rowView(0).removeButton()->isEnabled());
    // The failed save left the record in the store, so reading it again brings the connection back
    // as a working one.
    EXPECT_EQ(service->integrations()[1].state, ParleyIntegrationRowState::ready);
    EXPECT_FALSE(visible(rowView(1).retryButton()));
}

TEST_F(ParleyPane, ASettingsLinkOpensTheCardOnceWithoutTakingItsChoice) {
    const auto link = [] {
        // The link asks for observing alone, which makes it visible if it were to change the
        // boxes, since both start ticked.
        return *ParleyConnectionRequest::fromURL(QUrl("wharfside://settings/parley?scopes=observe"),
                                                 Date::fromUnixSeconds(1'800'000'000));
    };
    // Before the pane is shown: it opens when shown.
    started();
    // No pane exists yet, so the service keeps the request until one is shown.
    service->receiveConnectionRequest(link());
    // The service is already started and the request opens the card itself, so shown() must
    // neither start the one nor click the other.
    shown(false, false);
    EXPECT_TRUE(pane->showsTidewalk());
    // The pane clears the request once it has acted on it, so the same link can't open the card
    // again later.
    EXPECT_FALSE(service->pendingConnectionRequest());
    EXPECT_TRUE(pane->allowControl());

    // While it is open: at once; the cleared request does nothing more.
    card().disclosure()->click();
    EXPECT_FALSE(pane->showsTidewalk());
    service->receiveConnectionRequest(link());
    EXPECT_TRUE(pane->showsTidewalk());
    EXPECT_FALSE(service->pendingConnectionRequest());
    card().disclosure()->click();
    // Clearing also reports a change to the pane, which must tell an empty request from a new one
    // and leave the card closed.
    service->setPendingConnectionRequest(std::nullopt);
    EXPECT_FALSE(pane->showsTidewalk());
}

}  // namespace
}  // namespace wharfside::testing
