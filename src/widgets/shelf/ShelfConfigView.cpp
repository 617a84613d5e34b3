/*
 * Builds the settings page shared by the personal and cloud shelves, and registers it with the
 * widget configuration families. The constructor fills the controls from the bound configuration,
 * and their handlers pass a small change to edit, which stores it and notifies the owner. On a
 * cloud page, refreshCloud also switches one card between its signed-in and signed-out forms as
 * the account reports changes. The login button reaches the account settings through a
 * process-wide opener, installed separately from the page.
 */
#include "widgets/shelf/ShelfConfigView.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ControlPalette.h"
#include "controls/SegmentedPicker.h"
#include "controls/TextStyle.h"
#include "services/BrindleServicesCoordinator.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/shelf/ShelfWidget.h"

namespace wharfside {

namespace {

// One function object shared by the setter and the registered pages, returned by reference so that
// the setter can replace it. As a local static it is constructed on first use, whatever the
// initialisation order of other globals.
std::function<void()>& shelfAccountOpener() {
    static std::function<void()> open;
    return open;
}

// A card of the page: the content inset 12 on the rounded plate of the control background.
QWidget* shelfCard(QLayout* content) {
    auto* inner = new QWidget;
    // The content's own margins are cleared so that they do not add to the card's 12.
    content->setContentsMargins(0, 0, 0, 0);
    inner->setLayout(content);
    auto* card = new WidgetSettingsCard(inner);
    card->layout()->setContentsMargins(12, 12, 12, 12);
    return card;
}

QLabel* shelfSectionTitle(const QString& text) {
    // No parent exists yet to take a palette from, so the colour comes from the application's
    // default palette.
    return styledLabel(text, TextStyle::headline, QFont::Normal, QPalette().color(QPalette::WindowText),
                       nullptr);
}

// A row's label in the secondary colour.
QLabel* shelfRowLabel(const QString& text) {
    return styledLabel(text, TextStyle::body, QFont::Normal, ControlPalette{QPalette()}.secondary(), nullptr);
}

}  // namespace

// Serves both the first display and the picker's handler, so the two cannot differ in wording.
QString ShelfConfigView::actionCaption(ShelfAction action) {
    return action == ShelfAction::move ? QStringLiteral("Move files to shelf (remove originals)")
                                       : QStringLiteral("Copy files to shelf (keep originals)");
}

// The kind is not stored: it decides here, for the life of the view, the header texts and whether
// the cloud controls exist at all. The account may be null, which the cloud card shows as signed
// out.
ShelfConfigView::ShelfConfigView(ConfigurationBinding<ShelfConfiguration> configuration, ShelfKind kind,
                                 OnChange onChange, BrindleServicesCoordinator* account,
                                 std::function<void()> openAccountSettings, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      account_(account) {
    const ShelfConfiguration current = configuration_.get();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QColor accent = palette().color(QPalette::Highlight);
    header_ = new WidgetSettingsHeader(
        QStringLiteral("tray.and.arrow.down"), Color{accent.redF(), accent.greenF(), accent.blueF(), 1},
        QStringLiteral("%1 Configuration")
            .arg(isCloud(kind) ? QStringLiteral("Shelf (Cloud)") : QStringLiteral("Shelf (Personal)")),
        isCloud(kind) ? QStringLiteral("Cloud-backed file storage with Brindle Services")
                      : QStringLiteral("Local temporary file storage with drag and drop"));
    outer->addWidget(header_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    outer->addWidget(divider);

    auto* scroll = new QScrollArea;
    // The body follows the width of the viewport, and scrolling starts only when the sections need
    // more room than there is.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(24);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // Behavior
    auto* behavior = new QVBoxLayout;
    behavior->setSpacing(12);
    behavior->addWidget(shelfSectionTitle(QStringLiteral("Behavior")));
    auto* actionColumn = new QVBoxLayout;
    actionColumn->setSpacing(8);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(shelfRowLabel(QStringLiteral("Default Action")));
    actionRow->addStretch();
    // The handler uses actionPicker_ and actionCaption_, and the caption is created only further
    // down, so it must not run before then. The order of the segments matters: index 1 is Move and
    // any other index counts as Copy, matching the setCurrent call below.
    actionPicker_ =
        new SegmentedPicker({QStringLiteral("Copy"), QStringLiteral("Move")},
                            QStringLiteral("Default Action"), [this](int index) {
                                const ShelfAction action = index == 1 ? ShelfAction::move : ShelfAction::copy;
                                actionPicker_->setCurrent(index);
                                actionCaption_->setText(actionCaption(action));
                                edit([action](ShelfConfiguration& c) { c.defaultAction = action; });
                            });
    actionPicker_->setFixedWidth(150);
    actionPicker_->setCurrent(current.defaultAction == ShelfAction::move ? 1 : 0);
    actionRow->addWidget(actionPicker_);
    actionColumn->addLayout(actionRow);
    actionCaption_ = makeCaption(actionCaption(current.defaultAction));
    actionColumn->addWidget(actionCaption_);
    behavior->addWidget(shelfCard(actionColumn));
    keepToggle_ = new QCheckBox(QStringLiteral("Keep items after quitting"));
    // The stored value is set before the signal is connected, so loading the page does not go
    // through edit.
    keepToggle_->setChecked(current.persistOnQuit);
    connect(keepToggle_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](ShelfConfiguration& c) { c.persistOnQuit = on; }); });
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(keepToggle_);
    behavior->addWidget(shelfCard(keepRow));
    sections->addLayout(behavior);

    // Cloud Sync
    if (isCloud(kind)) {
        auto* cloud = new QVBoxLayout;
        cloud->setSpacing(12);
        cloud->addWidget(shelfSectionTitle(QStringLiteral("Cloud Sync")));
        auto* card = new QVBoxLayout;
        card->setSpacing(10);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        cloudSymbol_ = new SettingsSymbolView("icloud", accent, 20);
        row->addWidget(cloudSymbol_, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        cloudTitle_ = new QLabel;
        cloudTitle_->setFont(textStyleFont(*this, TextStyle::subheadline, QFont::DemiBold));
        cloudDetail_ = makeCaption(QString());
        texts->addWidget(cloudTitle_);
        texts->addWidget(cloudDetail_);
        // The texts take the room left, so that they wrap only when it runs out.
        row->addLayout(texts, 1);
        signedInMark_ = new SettingsSymbolView("checkmark.circle.fill", QColor(52, 199, 89), 16);
        row->addWidget(signedInMark_, 0, Qt::AlignVCenter);
        login_ = new QPushButton(QStringLiteral("Login / Register"));
        row->addWidget(login_);
        card->addLayout(row);
        cloudNote_ =
            makeCaption(QStringLiteral("This cloud shelf syncs independently from other Shelf widgets."));
        card->addWidget(cloudNote_);
        // The opener is moved into the handler, so the parameter is empty from here on. An empty
        // opener makes the click do nothing.
        connect(login_, &QPushButton::clicked, this, [open = std::move(openAccountSettings)] {
            if (open) open();
        });
        cloud->addWidget(shelfCard(card));
        sections->addLayout(cloud);
        // Connected only in the cloud branch, because refreshCloud uses widgets that exist only
        // there. With this view as the context object, Qt drops the connection when the view is
        // destroyed.
        if (account_)
            connect(account_, &BrindleServicesCoordinator::changed, this, [this] { refreshCloud(); });
        // The title and detail are still blank here, so the first state is filled in without
        // waiting for a change signal.
        refreshCloud();
    }

    // Appearance
    auto* appearance = new QVBoxLayout;
    appearance->setSpacing(12);
    appearance->addWidget(shelfSectionTitle(QStringLiteral("Appearance")));
    badgeToggle_ = new QCheckBox(QStringLiteral("Show item count badge"));
    badgeToggle_->setChecked(current.showBadge);
    connect(badgeToggle_, &QCheckBox::toggled, this,
            [this](bool on) { edit([on](ShelfConfiguration& c) { c.showBadge = on; }); });
    auto* badgeRow = new QHBoxLayout;
    badgeRow->addWidget(badgeToggle_);
    appearance->addWidget(shelfCard(badgeRow));
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(shelfRowLabel(QStringLiteral("Maximum items")));
    limitRow->addStretch();
    maxItems_ = new QSpinBox;
    maxItems_->setRange(int(ShelfConfiguration::kMaxItemsRange.minimum),
                        int(ShelfConfiguration::kMaxItemsRange.maximum));
    maxItems_->setSingleStep(10);
    // Clamping comes before the narrowing to int, so the cast sees only values within the range. A
    // stored value outside the range is shown as the nearest limit but not written back, since the
    // signal is connected afterwards.
    maxItems_->setValue(static_cast<int>(ShelfConfiguration::kMaxItemsRange.clamp(current.maxItems)));
    connect(maxItems_, &QSpinBox::valueChanged, this,
            [this](int value) { edit([value](ShelfConfiguration& c) { c.maxItems = value; }); });
    limitRow->addWidget(maxItems_);
    appearance->addWidget(shelfCard(limitRow));
    sections->addLayout(appearance);
    // The stretch takes up spare height, keeping the sections together at the top of a tall
    // window.
    sections->addStretch();
}

// Applies one change to a freshly read configuration, so fields the change does not touch keep
// their current values rather than those from when the page was built. If the action is already
// copy and Copy is picked again, the two values compare equal and nothing is stored or reported.
void ShelfConfigView::edit(const std::function<void(ShelfConfiguration&)>& change) {
    const ShelfConfiguration before = configuration_.get();
    ShelfConfiguration after = before;
    change(after);
    if (after == before) return;
    configuration_.set(after);
    // Runs after the store and reads the binding again, so the owner receives what the binding now
    // holds.
    if (onChange_) onChange_(configuration_.get());
}

// Must run only on a cloud page, after its widgets are made. Being signed in implies a non-null
// account, which is why the plan summary can be read without another check.
void ShelfConfigView::refreshCloud() {
    const bool signedIn = account_ && account_->isAuthenticated();
    const QColor accent = palette().color(QPalette::Highlight);
    cloudSymbol_->setSymbol(signedIn ? "icloud.fill" : "icloud", accent);
    if (signedIn) {
        cloudTitle_->setText(QStringLiteral("Brindle Services Storage"));
        cloudDetail_->setText(
            QStringLiteral("Active plan: %1").arg(QString::fromStdString(account_->storagePlanSummary())));
    } else {
        cloudTitle_->setText(QStringLiteral("Connect Brindle Services"));
        cloudDetail_->setText(QStringLiteral("Files remain local until this computer is signed in."));
    }
    // The mark and note are shown exactly when the login button is hidden.
    signedInMark_->setVisible(signedIn);
    cloudNote_->setVisible(signedIn);
    login_->setVisible(!signedIn);
}

// Replaces any earlier opener; an empty function turns the login button into a no-op. Pages look
// the opener up at each click, so it may be installed after they are built.
void setShelfAccountSettingsOpener(std::function<void()> open) {
    shelfAccountOpener() = std::move(open);
}

// Writes the fields in a fixed order, including id and iconColorHex, which have no control on this
// page. A field added to the configuration must be added here as well to appear in the text.
std::string describe(const ShelfConfiguration& configuration) {
    return ConfigurationText("ShelfConfiguration")
        .field("id", configuration.id)
        .field("defaultAction", toRaw(configuration.defaultAction))
        .field("showBadge", configuration.showBadge ? "true" : "false")
        .field("persistOnQuit", configuration.persistOnQuit ? "true" : "false")
        .field("cloudSyncEnabled", configuration.cloudSyncEnabled ? "true" : "false")
        .field("iconColorHex", configuration.iconColorHex)
        .field("maxItems", std::to_string(configuration.maxItems))
        .str();
}

void registerShelfConfigFamily() {
    // Both shelf widgets share one family and one configuration type, so the identifier is what
    // tells them apart in the callbacks below.
    WidgetConfigFamilies::shared().add(configFamily<ShelfConfiguration>(
        "shelf", {ShelfWidget::metadata().identifier, ShelfCloudWidget::metadata().identifier},
        "Saving Shelf configuration: ", LiveChangeKind::storing,
        [](const WidgetConfigPage<ShelfConfiguration>& page) {
            // Any identifier other than the cloud widget's gets the personal page.
            const ShelfKind kind = page.identifier == ShelfCloudWidget::metadata().identifier
                                       ? ShelfKind::cloud
                                       : ShelfKind::personal;
            return new ShelfConfigView(page.configuration, kind, page.onChange,
                                       &BrindleServicesCoordinator::shared(), [] {
                                           // Checked at click time because calling an empty
                                           // std::function throws.
                                           if (shelfAccountOpener()) shelfAccountOpener()();
                                       });
        },
        [](ShelfConfiguration& c, const std::string& identifier) {
            // The flag follows from the widget type, overwriting what it held: true for the cloud
            // widget's identifier, false for any other.
            c.cloudSyncEnabled = identifier == ShelfCloudWidget::metadata().identifier;
        }));
}

}  // namespace wharfside
