/*
 * Shows the question whether an application may have access, and passes the user's answer to the
 * service. The frame and the two buttons are built once, while setRequest() replaces the rows in
 * between whenever the service reports a changed request. The id of the question on screen is kept
 * in shown_, and "Allow" counts only while the service still holds a request with that id. Without
 * a request the view says so and disables "Allow".
 */
#include "integrations/ParleyConsentView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "controls/ButtonStyleCompat.h"
#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/ParleyPaneLayout.h"
#include "integrations/WharfsideParleyProviderService.h"

namespace wharfside {

using namespace ParleyPaneLayout;

namespace {

// An identifier that came from outside, shown whole and selectable: it wraps anywhere rather than
// being cut where it leaves the panel, and its lines take the height they need.
class IdentifierField final : public QTextEdit {
  public:
    // With both scroll bars off, text beyond the field's height would be out of sight, so the size
    // policy makes the layout ask heightForWidth() for the full height. The identifier is set as
    // plain text, so any markup in it appears literally.
    IdentifierField(const QString& identifier, QWidget* parent) : QTextEdit(parent) {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        viewport()->setAutoFillBackground(false);
        setStyleSheet("QTextEdit { background: transparent; }");
        document()->setDocumentMargin(0);
        setFont(SettingsStyle::font(*parent, TextStyle::headline));
        setPlainText(identifier);
        setAccessibleName(identifier);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Lays the text out in a separate document, so asking for a height doesn't disturb the one on
    // screen. Font, margin and wrap mode must match those set in the constructor, or the result
    // won't fit the shown lines. It is rounded up, since a height of 37.2 cut to 37 would clip the
    // last line.
    int heightForWidth(int width) const override {
        QTextDocument measured;
        measured.setDefaultFont(font());
        measured.setDocumentMargin(0);
        QTextOption option = measured.defaultTextOption();
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        measured.setDefaultTextOption(option);
        measured.setPlainText(toPlainText());
        measured.setTextWidth(width);
        return static_cast<int>(std::ceil(measured.size().height()));
    }
    // The widths 300 and 50 are only starting points for the layout; each is paired with the
    // height the text needs at that width.
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }
    QSize minimumSizeHint() const override { return {50, heightForWidth(50)}; }
};

}  // namespace

ParleyConsentView::ParleyConsentView(WharfsideParleyProviderService& service, QWidget* parent)
    : QWidget(parent), service_(&service) {
    setObjectName("parley.consent");
    setFixedSize(kWidth, kHeight);
    auto* column = boxOn<QVBoxLayout>(this, 16);
    column->setContentsMargins(22, 22, 22, 22);

    title_ = text("Allow access to your docks?", TextStyle::title2, this, false, QFont::Bold);
    title_->setObjectName("parley.consent.title");
    column->addWidget(title_);
    request_ = new QWidget(this);
    request_->setObjectName("parley.consent.request");
    column->addWidget(request_);
    // Left empty here; setRequest() finds this layout through request_ and fills it.
    boxOn<QVBoxLayout>(request_, 16);
    column->addWidget(
        text("You can remove access in Parley Integrations at any time.", TextStyle::callout, this, true));

    auto* buttons = new QWidget(this);
    auto* buttonsLayout = boxOn<QHBoxLayout>(buttons, 8);
    deny_ = new QPushButton("Don’t Allow", buttons);
    deny_->setObjectName("parley.consent.deny");
    // Reached with Tab, pressed with the space bar: refusing by a key is harmless.
    deny_->setFocusPolicy(Qt::TabFocus);
    deny_->setAutoDefault(false);
    connect(deny_, &QPushButton::clicked, this, [this] {
        if (service_) service_->resolveApproval(false);
    });
    buttonsLayout->addWidget(deny_, 0, Qt::AlignVCenter);
    buttonsLayout->addStretch(1);
    allow_ = new QPushButton("Allow", buttons);
    allow_->setObjectName("parley.consent.allow");
    ProminentButtonStyleCompat::apply(*allow_);
    // Only a click grants access: no focus, so no key presses it, and it is no default button.
    allow_->setFocusPolicy(Qt::NoFocus);
    allow_->setAutoDefault(false);
    allow_->setDefault(false);
    // If the view still shows one question while the service already holds another, the ids differ
    // and the click does nothing, so consent never passes to a question the user hasn't seen.
    connect(allow_, &QPushButton::clicked, this, [this] {
        // Only the question on screen is answered.
        if (service_ && shown_ && service_->consentRequest() && service_->consentRequest()->id == *shown_)
            service_->resolveApproval(true);
    });
    buttonsLayout->addWidget(allow_, 0, Qt::AlignVCenter);
    column->addWidget(buttons);
    column->addStretch(1);

    connect(&service, &WharfsideParleyProviderService::consentRequestChanged, this, [this] {
        if (service_) setRequest(service_->consentRequest());
    });
    // The signal tells only of later changes, so a request already waiting is shown here. It has
    // to come after allow_ and request_ are made, as setRequest() uses both.
    setRequest(service.consentRequest());
}

// Called at construction and on each change, also with no request, which replaces the question
// with the inactive note.
void ParleyConsentView::setRequest(const std::optional<ParleyConsentRequest>& request) {
    // The question's rows are made anew for each question; the buttons stay.
    for (QWidget* old : request_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // deleteLater() acts only once control is back in the event loop, so the old rows are
        // taken out of the layout and hidden at once; otherwise they would show beside the new
        // ones. Only direct children are listed, as nested labels go with their parent.
        request_->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // These point into the rows just given up for deletion and must not outlive them. Afterwards
    // either the question's pointers are set or inactive_ is, never both.
    bundle_ = nullptr;
    intro_ = team_ = inactive_ = nullptr;
    scopes_.clear();
    auto* layout = request_->layout();
    if (request) {
        const auto& question = *request;
        bundle_ = new IdentifierField(QString::fromStdString(question.bundleID), request_);
        bundle_->setObjectName("parley.consent.bundle");
        layout->addWidget(bundle_);
        intro_ =
            text(question.isReplacement ? "This app wants to change its access." : "This app would like to:",
                 TextStyle::callout, request_, true);
        intro_->setObjectName("parley.consent.intro");
        layout->addWidget(intro_);
        // The request's scopes come sorted by name; displayOrder() puts them in the order used for
        // showing them.
        for (const auto& scope : ParleyIntegrationSettingsContent::displayOrder(question.scopes)) {
            QLabel* label = nullptr;
            // The layout takes the whole row, symbol included, while `label` receives the text
            // label inside it, which is the one named and kept in scopes_.
            layout->addWidget(symbolLabel("checkmark",
                                          ParleyIntegrationSettingsContent::scopeDescription(scope),
                                          TextStyle::callout, request_, QFont::Normal, &label));
            label->setObjectName("parley.consent.scope");
            scopes_.push_back(label);
        }
        team_ = text("Verified signing team: " + QString::fromStdString(question.teamID), TextStyle::caption,
                     request_, true);
        team_->setObjectName("parley.consent.team");
        team_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(team_);
    } else {
        inactive_ = text("This connection request is no longer active.", TextStyle::body, request_, true);
        inactive_->setObjectName("parley.consent.inactive");
        layout->addWidget(inactive_);
    }
    // Recorded together with the rows, so shown_ names the question now on screen, and is empty
    // when there is none.
    shown_.reset();
    if (request) shown_ = request->id;
    allow_->setEnabled(request.has_value());
}

}  // namespace wharfside
