/*
 * Builds the companion's card once, in the constructor, and from then on changes how it looks only
 * in refresh(), which reads the pane and the provider again and sets texts, visibility and enabled
 * states from them. The buttons alter no widget themselves: a click calls the pane or the
 * provider, and the card shows the result at the next refresh(). The header row is a custom button
 * with its own accessible interface, made by a factory that the first such button installs. That
 * interface reads the button's expanded flag, which refresh() copies from the pane.
 */
#include "integrations/ParleyCompanionCard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include "controls/ButtonStyleCompat.h"
#include "integrations/ParleyIntegrationSettingsContent.h"
#include "integrations/ParleyPaneLayout.h"
#include "integrations/ParleyScopeChoices.h"
#include "integrations/WharfsideParleyProviderService.h"

namespace wharfside {

using namespace ParleyPaneLayout;

namespace {

// Used both by the accessible interface and as the widget's own accessible description, so the two
// give the same words.
constexpr const char* kHint = "Show integration details and connection options";
// What the proof holds against and what it cannot, in the words the architecture notes and the user
// guide use too.
constexpr const char* kProofNote =
    "Wharfside gives access only to the signed Tidewalk, running unchanged as you: other users, other "
    "programs, and a changed or preloaded copy of Tidewalk, whoever started it, Wharfside included, are "
    "refused. A program of yours that reads or steers Tidewalk’s memory while it runs can’t be kept out, "
    "as on every Linux desktop without a security module.";

// The disclosure as assistive technology reads it: a button that is expanded or collapsed, with the
// hint as its description.
class DisclosureAccessible : public QAccessibleWidget {
  public:
    explicit DisclosureAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    // Only the value and the description are answered here; the name still comes from the base
    // class, which takes it from the widget's accessible name.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return button()->isExpanded() ? "Expanded" : "Collapsed";
        if (kind == QAccessible::Description) return kHint;
        return QAccessibleWidget::text(kind);
    }
    // Starts from the base state so that focus and enabled flags are kept. The expanded and
    // collapsed flags are opposites and must be set together.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = button()->isExpanded();
        state.collapsed = !button()->isExpanded();
        return state;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // Goes through click(), so a press from assistive technology emits the same clicked signal
        // as the mouse, and does nothing while the button is disabled.
        if (name == pressAction()) button()->click();
    }

  private:
    // The cast holds because disclosureInterface() makes this interface only for objects of that
    // class.
    ParleyDisclosureButton* button() const { return static_cast<ParleyDisclosureButton*>(widget()); }
};

// Qt asks the installed factories with a class name from the object's meta-object chain. The name
// compared here carries the namespace, "wharfside::ParleyDisclosureButton". Returning null for
// anything else leaves the object to other factories and to Qt's own interfaces.
QAccessibleInterface* disclosureInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(ParleyDisclosureButton::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new DisclosureAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

ParleyDisclosureButton::ParleyDisclosureButton(QWidget* parent) : QAbstractButton(parent) {
    // A function-local static runs its initialiser once in the process, so the first button
    // installs the factory and later ones skip it.
    static const bool installed = [] {
        QAccessible::installFactory(disclosureInterface);
        return true;
    }();
    (void)installed;
    // Tab reaches the button but a click doesn't focus it, so using the mouse doesn't bring up the
    // frame that paintEvent() draws.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ParleyDisclosureButton::setExpanded(bool expanded) {
    // refresh() passes the state each time it runs; without this return, assistive technology
    // would be told of a change when nothing had changed.
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    if (QAccessible::isActive()) {
        // In this event a set flag means "this flag changed", not its new value. Both are set
        // because they flip together. The new values are read from the interface's state(), so
        // expanded_ has to be assigned before the event is sent.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void ParleyDisclosureButton::paintEvent(QPaintEvent*) {
    // No chrome of its own: the row's contents are the button. Only the keyboard focus is drawn.
    if (!hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// The pane and the provider are kept as references and must outlive the card. The constructor
// doesn't call refresh(), so until its first call the status and guidance texts are empty and the
// section isn't matched to the pane's state.
ParleyCompanionCard::ParleyCompanionCard(ParleyIntegrationSettingsContent& pane,
                                         WharfsideParleyProviderService& provider, QWidget* parent)
    : RoundedPlate(10, QColor(), Qt::transparent, parent), pane_(pane), provider_(provider) {
    // The base class is first given an invalid colour, since the real fill is looked up from the
    // card itself, once its base is built.
    setFill(SettingsStyle::windowBackground(*this));
    setObjectName("parley.settings.card");
    auto* column = boxOn<QVBoxLayout>(this, 0);
    column->setContentsMargins(16, 16, 16, 16);

    disclosure_ = new ParleyDisclosureButton(this);
    disclosure_->setObjectName("parley.settings.card.disclosure");
    disclosure_->setAccessibleName("Tidewalk");
    disclosure_->setAccessibleDescription(kHint);
    auto* header = boxOn<QHBoxLayout>(disclosure_, 12);
    header->setContentsMargins(0, 4, 0, 4);
    // QFont gives -1 as the pixel size of a font set in points, so the text styles used for symbol
    // sizes must be set in pixels.
    const int iconSize = SettingsStyle::font(*this, TextStyle::title2).pixelSize();
    header->addWidget(
        new SymbolView("dock.rectangle", iconSize, SettingsStyle::primary(*this), 32, disclosure_), 0,
        Qt::AlignVCenter);
    auto* titles = new QWidget(disclosure_);
    auto* titlesLayout = boxOn<QVBoxLayout>(titles, 3);
    for (QLabel* line : {text("Tidewalk", TextStyle::headline, titles),
                         text("Docks that follow your presets", TextStyle::callout, titles, true)}) {
        // One line each: beside the flexible space a wrapping label would be squeezed to a word.
        line->setWordWrap(false);
        titlesLayout->addWidget(line);
    }
    header->addWidget(titles, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    // The stretch takes the spare width and pushes the chevron and the status to the right edge.
    header->addStretch(1);
    const int captionSize = SettingsStyle::font(*this, TextStyle::caption).pixelSize();
    chevron_ = new SymbolView("chevron.right", captionSize, SettingsStyle::secondary(*this), captionSize + 4,
                              disclosure_);
    header->addWidget(chevron_, 0, Qt::AlignVCenter);
    status_ = text(QString(), TextStyle::caption, disclosure_, true);
    status_->setWordWrap(false);
    status_->setObjectName("parley.settings.card.status");
    header->addWidget(status_, 0, Qt::AlignVCenter);
    // Lets presses on the labels and symbols reach the button beneath. The search is recursive, so
    // it also covers the lines inside the titles widget, but it sees only what exists now: header
    // widgets have to be made above this loop.
    for (QWidget* child : disclosure_->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only the pane's flag is flipped. refresh() reads it back, so the pane stays the one place
    // that decides whether the card is open.
    connect(disclosure_, &QAbstractButton::clicked, this,
            [this] { pane_.setShowsTidewalk(!pane_.showsTidewalk()); });
    column->addWidget(disclosure_);

    section_ = new QWidget(this);
    section_->setObjectName("parley.settings.card.section");
    auto* sectionLayout = boxOn<QVBoxLayout>(section_, 14);
    sectionLayout->setContentsMargins(0, 8, 0, 8);
    sectionLayout->addWidget(
        text("Choose which Wharfside docks appear with each Tidewalk preset.", TextStyle::callout, section_));
    guidance_ = text(QString(), TextStyle::callout, section_, true);
    guidance_->setObjectName("parley.settings.card.guidance");
    sectionLayout->addWidget(guidance_);
    savedNote_ = text("Access is saved. Choose your docks in Tidewalk’s preset settings.", TextStyle::callout,
                      section_, true);
    savedNote_->setObjectName("parley.settings.card.saved");
    sectionLayout->addWidget(savedNote_);

    checklist_ =
        new ParleyScopeChoices(pane_, "parley.settings.card", 8, "Tidewalk will be able to:", section_);
    checklist_->setObjectName("parley.settings.card.checklist");
    sectionLayout->addWidget(checklist_);

    hint_ = text("Without this permission, Tidewalk can list docks but can’t change which ones appear.",
                 TextStyle::caption, section_, true);
    hint_->setObjectName("parley.settings.card.hint");
    sectionLayout->addWidget(hint_);

    buttons_ = new QWidget(section_);
    buttons_->setObjectName("parley.settings.card.buttons");
    auto* buttonsLayout = boxOn<QHBoxLayout>(buttons_, 8);
    buttonsLayout->addStretch(1);
    checkAgain_ = new QPushButton("Check Again", buttons_);
    checkAgain_->setObjectName("parley.settings.card.checkAgain");
    connect(checkAgain_, &QPushButton::clicked, this, [this] { provider_.checkCompanionAgain(); });
    buttonsLayout->addWidget(checkAgain_, 0, Qt::AlignVCenter);
    connect_ = new QPushButton("Connect", buttons_);
    connect_->setObjectName("parley.settings.card.connect");
    // Styled before the row's minimum height is taken from this button's size hint, so that the
    // height fits the style shown.
    ProminentButtonStyleCompat::apply(*connect_);
    connect(connect_, &QPushButton::clicked, this, [this] { pane_.connectTidewalk(); });
    buttonsLayout->addWidget(connect_, 0, Qt::AlignVCenter);
    // The row keeps its height while it is empty.
    buttons_->setMinimumHeight(connect_->sizeHint().height());
    sectionLayout->addWidget(buttons_);

    proof_ = text(kProofNote, TextStyle::caption, section_, true);
    proof_->setObjectName("parley.settings.card.proof");
    sectionLayout->addWidget(proof_);
    column->addWidget(section_);
}

// Defined here because the header only forward-declares ParleyScopeChoices, and the conversion to
// QWidget* needs the full type.
QWidget* ParleyCompanionCard::checklist() const {
    return checklist_;
}

QCheckBox* ParleyCompanionCard::controlBox() const {
    return checklist_->controlBox();
}

QCheckBox* ParleyCompanionCard::observeBox() const {
    return checklist_->observeBox();
}

// Safe to repeat: each part is set from the current state, not from what was shown before. For
// example, with access saved but the companion refused, the saved note, checklist and "Connect"
// are hidden, while the button row shows "Check Again" unless a connection is being made.
void ParleyCompanionCard::refresh() {
    const bool expanded = pane_.showsTidewalk();
    disclosure_->setExpanded(expanded);
    chevron_->setSymbol(expanded ? "chevron.down" : "chevron.right", SettingsStyle::secondary(*this));
    status_->setText(pane_.tideWalkStatusLabel());

    section_->setVisible(expanded);
    const QString guidance = pane_.availabilityGuidance();
    guidance_->setText(guidance);
    // An empty label left visible would still take a place and its spacing in the section's
    // layout.
    guidance_->setVisible(!guidance.isEmpty());
    const bool saved = pane_.hasTidewalkRow();
    // A refused companion reaches nothing with its saved access: the card says why and what to do.
    const bool refused = provider_.companionRefusal().has_value();
    savedNote_->setVisible(saved && !refused);

    checklist_->setVisible(!saved);
    // The choices can't be changed while the provider is connecting or busy.
    checklist_->setEnabled(!provider_.connecting() && !provider_.busy());
    checklist_->refresh();
    // Tells what is lost without the control permission, so it shows only while that choice is
    // open and switched off.
    hint_->setVisible(!saved && !pane_.allowControl());

    // A refused companion's guidance asks for "Check Again", also when its access is saved.
    buttons_->setVisible(!saved || refused);
    // While connecting, both buttons are hidden. With no saved access the row itself stays
    // visible, and its minimum height keeps the note below from moving up.
    const bool connecting = provider_.connecting();
    checkAgain_->setVisible(
        !connecting && (refused || provider_.tideWalkAvailability() != ParleyLibraryAvailability::available));
    connect_->setVisible(!connecting && !saved);
    connect_->setEnabled(pane_.canConnect());
}

}  // namespace wharfside
