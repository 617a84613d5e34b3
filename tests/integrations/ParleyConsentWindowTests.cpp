/*
 * Runs the provider service against the real consent window and checks what the user sees, which
 * ways out approve or refuse, and how window and service outlive each other. The fixture hands its
 * window over before the service is made, so a question put through ask() opens the panel once the
 * held work has run. Answers go back the same way: a button or key reaches the service,
 * work.finishAll() runs what that queued, and the ApprovalResult then holds a record or an error.
 * Requests the service is not involved in go straight to a separate view.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include "ProviderServiceWorld.h"
#include "../WidgetKeys.h"
#include "integrations/ParleyConsentView.h"
#include "integrations/ParleyConsentWindowController.h"

namespace wharfside::testing {
namespace {

using parley::ParleyError;

const parley::AppIdentity kViewer{"com.example.viewer", "TEAM123456"};
const std::string kRead = "wharfside.docks.read";
const std::string kObserve = "wharfside.docks.observe";

// Keeps the labels' order, so a comparison with a list of texts also checks the order on screen.
std::vector<QString> texts(const std::vector<QLabel*>& labels) {
    std::vector<QString> found;
    for (const QLabel* label : labels) found.push_back(label->text());
    return found;
}

// The service with the real consent window in place of the fake one.
class ParleyConsent : public ::testing::Test, public ProviderServiceWorld {
  public:
    // The window is set before make(), so that the service made there presents its questions in
    // it. Members are built before this body runs, so the pointer is already good.
    ParleyConsent() {
        consentWindow = &window;
        make();
        started();
    }
    ~ParleyConsent() override {
        // This view was built on the service, so it goes before the service does.
        view_.reset();
        // The service answers a pending question and closes the window as it goes.
        service.reset();
        // No event loop runs between tests, so widgets handed to deleteLater() would linger; they
        // are deleted here, while the window controller still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A foreign application asks; the window opens for it.
    std::shared_ptr<ApprovalResult> ask(std::set<std::string> scopes = {"wharfside.docks.read"},
                                        std::optional<Uuid> replacing = std::nullopt) {
        // With a credential's id in `replacing` the question is about changing that grant, without
        // one about a new grant. The result stays open until the question is answered.
        auto result = approve(request(kViewer, std::move(scopes), replacing));
        work.finishAll();
        EXPECT_TRUE(service->approvalPending());
        return result;
    }
    // Dereferences the current content, so it may be called only while the window is open.
    ParleyConsentView& view() const { return *window.content(); }

    ParleyConsentWindowController window;
    std::unique_ptr<ParleyConsentView> view_;
};

TEST_F(ParleyConsent, AQuestionOpensACentredPanelAboveTheOtherWindows) {
    EXPECT_FALSE(window.window());
    const auto answer = ask({kRead, kObserve});
    QWidget* panel = window.window();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), "Allow Access to Wharfside");
    EXPECT_EQ(panel->size(), QSize(440, 380));
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowCloseButtonHint);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The distance adds both axes, which leaves about one pixel each way for rounding when sizes
    // are halved.
    EXPECT_LE((panel->geometry().center() - screen.center()).manhattanLength(), 2);

    EXPECT_EQ(view().titleLabel()->text(), "Allow access to your docks?");
    EXPECT_EQ(view().bundleField()->toPlainText(), "com.example.viewer");
    EXPECT_EQ(view().introLabel()->text(), "This app would like to:");
    EXPECT_EQ(texts(view().scopeLabels()), (std::vector<QString>{"See your docks and whether they’re showing",
                                                                 "Get updates when docks change"}));
    EXPECT_EQ(view().teamLabel()->text(), "Verified signing team: TEAM123456");
    EXPECT_FALSE(view().inactiveLabel());
    EXPECT_TRUE(view().allowButton()->isEnabled());
    EXPECT_FALSE(answer->done());
}

TEST_F(ParleyConsent, TheQuestionIsShownAsAsked) {
    // A replacement of the application's own grant.
    persistence->stored = {consumerRecord(1, kViewer, "Viewer")};
    // The record was put in the store after the service had started, so the service has to read
    // the store again before the grant can be replaced.
    service->reloadConnections();
    work.finishAll();
    ask({kRead}, numberedRecord(1).credential.id());
    EXPECT_EQ(view().introLabel()->text(), "This app wants to change its access.");
    // Ends this question, as the rest of the test works on a view of its own.
    service->resolveApproval(false);
    work.finishAll();

    // The view shows any scope, one it does not know as it is; a long identifier is shown whole.
    const std::string longID = "com.example." + std::string(200, 'a') + ".viewer";
    // Requests given to this view directly skip approve(), so the test can choose scopes and names
    // freely.
    view_ = std::make_unique<ParleyConsentView>(*service);
    view_->setRequest(
        ParleyConsentRequest{Uuid::generate(), "x", longID, "TEAM", {kRead, "wharfside.docks.fly"}, false});
    EXPECT_EQ(texts(view_->scopeLabels()),
              (std::vector<QString>{"See your docks and whether they’re showing", "wharfside.docks.fly"}));
    EXPECT_EQ(view_->bundleField()->toPlainText(), QString::fromStdString(longID));
    const int oneLine = view_->bundleField()->heightForWidth(2000);
    // The identifier has 12 + 200 + 7 = 219 characters. At 2000 pixels it is taken to fit on one
    // line; at 396 it must need more than twice that height, which shows that it wraps.
    EXPECT_GT(view_->bundleField()->heightForWidth(396), 2 * oneLine);
    // Outside text is never markup.
    view_->setRequest(ParleyConsentRequest{Uuid::generate(), "x", "<b>bold</b>", "<i>T</i>", {kRead}, false});
    // Read as HTML the tags would be swallowed and the text would be just "bold".
    EXPECT_EQ(view_->bundleField()->toPlainText(), "<b>bold</b>");
    EXPECT_EQ(view_->teamLabel()->text(), "Verified signing team: <i>T</i>");
    EXPECT_EQ(view_->teamLabel()->textFormat(), Qt::PlainText);
    // Listed in the contract's order, then anything else as given.
    view_->setRequest(ParleyConsentRequest{
        Uuid::generate(), "x", "a", "T", {"b.other", kObserve, "a.other", kRead}, false});
    // The two known scopes move to the front, read before observe, though given the other way
    // round. "b.other" stays ahead of "a.other", so the rest is not sorted.
    EXPECT_EQ(texts(view_->scopeLabels()),
              (std::vector<QString>{"See your docks and whether they’re showing",
                                    "Get updates when docks change", "b.other", "a.other"}));
}

TEST_F(ParleyConsent, AllowNeedsAClickAndEveryOtherWayOutRefuses) {
    // No key approves, wherever the focus is (the space bar on a focused "Don’t Allow" refuses).
    const auto answer = ask();
    QWidget* panel = window.window();
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        pressKey(panel, key);
        // A key may be handled by the panel or by whichever child has the focus, so both get it.
        for (QWidget* child : panel->findChildren<QWidget*>())
            if (child->focusPolicy() != Qt::NoFocus && child != view().denyButton()) pressKey(child, key);
    }
    pressKey(view().denyButton(), Qt::Key_Return);
    EXPECT_FALSE(answer->done());
    EXPECT_TRUE(service->approvalPending());
    // Without a focus policy the button can't be reached with Tab, and as it is not the default
    // button Return in the panel does not press it.
    EXPECT_EQ(view().allowButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(view().allowButton()->isDefault());

    view().allowButton()->click();
    work.finishAll();
    ASSERT_TRUE(answer->done());
    EXPECT_FALSE(answer->outcome->error);
    EXPECT_EQ(answer->record().label, "com.example.viewer");
    EXPECT_FALSE(window.window());
    EXPECT_EQ(service->status(), "Access saved. You can remove access here at any time.");

    // Escape, "Don’t Allow" and the close button refuse, once, and leave the status alone.
    const struct {
        const char* how;
        // Gets the panel and view of the current round, since each refusal closes its panel and
        // the next question opens another.
        std::function<void(QWidget* panel, ParleyConsentView& view)> leave;
    } refusals[] = {
        {"Escape", [](QWidget* panel, ParleyConsentView&) { pressKey(panel, Qt::Key_Escape); }},
        {"Don’t Allow", [](QWidget*, ParleyConsentView& view) { view.denyButton()->click(); }},
        {"the close button",
         [](QWidget* panel, ParleyConsentView&) {
             // Closing defers the panel's deletion, so a second close still reaches a live widget
             // and must not answer again.
             panel->close();
             panel->close();
         }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.how);
        const auto refused = ask();
        // A QPointer turns null when its widget is destroyed, which lets the check below tell a
        // deleted panel from one merely hidden.
        QPointer<QWidget> shown = window.window();
        refusal.leave(shown, view());
        work.finishAll();
        EXPECT_EQ(refused->failure(), ParleyError::permissionDenied);
        EXPECT_FALSE(service->approvalPending());
        EXPECT_FALSE(service->consentRequest());
        EXPECT_FALSE(window.window());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(shown);
        // Still the words of the approval above: a refusal writes no status of its own.
        EXPECT_EQ(service->status(), "Access saved. You can remove access here at any time.");
    }
}

TEST_F(ParleyConsent, TheWindowFollowsTheServiceAndKeepsItsPlace) {
    // A presenter the service does not close: the question goes while the window stays.
    consentWindow = nullptr;
    // Made again without a window, the service has nothing to open or close, so the test shows the
    // window by hand.
    make();
    started();
    const auto answer = ask({kRead});
    window.show(*service);
    EXPECT_TRUE(view().allowButton()->isEnabled());
    service->resolveApproval(false);
    ASSERT_TRUE(window.window());
    ASSERT_TRUE(view().inactiveLabel());
    EXPECT_EQ(view().inactiveLabel()->text(), "This connection request is no longer active.");
    EXPECT_FALSE(view().bundleField());
    EXPECT_TRUE(view().scopeLabels().empty());
    EXPECT_FALSE(view().allowButton()->isEnabled());
    // click() on a disabled button does nothing, so no answer can be given to a question that is
    // gone.
    view().allowButton()->click();
    EXPECT_FALSE(service->approvalPending());

    // The next question: new content in the same panel, where the user left it.
    work.finishAll();
    const auto next = ask({kRead, kObserve});
    QWidget* panel = window.window();
    // Moved away from the centre, so that centring the panel a second time would show up in its
    // position.
    panel->move(panel->pos() + QPoint(-120, 60));
    const QPoint moved = panel->pos();
    ParleyConsentView* before = window.content();
    // Showing again swaps the content but keeps the panel, which is why the panel's pointer must
    // match and the content's must differ.
    window.show(*service);
    EXPECT_EQ(window.window(), panel);
    EXPECT_NE(window.content(), before);
    EXPECT_EQ(panel->pos(), moved);
    EXPECT_EQ(view().scopeLabels().size(), 2u);
    view().allowButton()->click();
    work.finishAll();
    EXPECT_FALSE(next->outcome->error);

    // With the service gone the close button only closes the panel.
    window.show(*service);
    service.reset();
    // The close button normally refuses through the service; here the panel has to notice that the
    // service no longer exists and just close.
    window.window()->close();
    EXPECT_FALSE(window.window());
}

}  // namespace
}  // namespace wharfside::testing
