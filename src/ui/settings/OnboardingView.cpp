/*
 * Builds a scrolling welcome page out of fixed texts, a choice of app mode, links and a button
 * that closes it. The constructor creates the sections from top to bottom inside page_, and most
 * of them are static once built. The app mode travels both ways: the combo box writes it to the
 * settings, and a change in the settings selects the matching entry again. The link tiles and the
 * support address end in open(), which ignores what is not an absolute URL. One event filter
 * serves two widgets: it drags the window by the page's background and restyles the support link
 * under the pointer.
 */
#include "OnboardingView.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWindow>

#include "controls/SettingsRow.h"
#include "model/AppSettings.h"
#include "platform/Applications.h"
#include "ui/settings/SettingsSection.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

// Pairs the label the user reads with the string the settings hold. Only the second is compared or
// saved, so a label can be reworded freely.
struct AppModeChoice {
    const char* shown;
    const char* stored;
};
// The order here is the order in the combo box. A stored string that is changed no longer matches
// settings saved with the old one, and the box would then show no selection.
constexpr AppModeChoice kAppModes[] = {
    {"Status Icon Only", "menuBarOnly"},
    {"No Status Icon", "dockAppOnly"},
    {"Both", "withDockIcon"},
};

// Describes one row of a widget list. The title also becomes part of the row's object name, so
// rewording it renames the widget.
struct Feature {
    const char* icon;
    const char* title;
    const char* description;
};
// featureList() makes a row for each entry in this order, so adding an entry is enough to show
// another widget.
constexpr Feature kCoreWidgets[] = {
    {"folder", "File Manager Widget", "Quick access to your Files and Folders"},
    {"trash", "Trash Widget", "Delete Files"},
    {"line.horizontal.3", "Dividers", "Divide app groups with customizable Dividers"},
};
constexpr Feature kMoreWidgets[] = {
    {"square.fill", "Spacer", "Add spacing between dock items"},
    {"clock", "Clock Widget", "Display time and date in your dock"},
    {"network", "IP Widget", "Show your external IP address"},
    {"creditcard", "Stripe Widget", "Monitor your Stripe gains"},
};

// Writes a colour for a style sheet with its alpha, which a plain "#rrggbb" would lose. Opaque
// (255, 59, 48) becomes "rgba(255, 59, 48, 1.000)". QString::number always uses a decimal point,
// so the result does not depend on the user's locale.
QString css(const QColor& color) {
    return QString("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// With an owner the layout is installed on that widget; without one the caller has to add it to
// another layout. Margins start at zero instead of the style's default, so callers that want some
// set them afterwards.
QHBoxLayout* row(int spacing, QWidget* owner = nullptr) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The vertical counterpart of row(), with the same rule about the owner.
QVBoxLayout* column(int spacing, QWidget* owner = nullptr) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// One line of a widget list: the symbol, then the title over the description.
QWidget* featureRow(const Feature& feature, QWidget* parent) {
    auto* widget = new QWidget(parent);
    // Gives names such as "onboarding.feature.Clock Widget", by which a single row can be found.
    widget->setObjectName(QString("onboarding.feature.") + feature.title);
    auto* layout = row(12, widget);
    layout->addWidget(new SymbolView(feature.icon, 17, SettingsStyle::blue(), 32, widget), 0,
                      Qt::AlignVCenter);
    auto* texts = column(4);
    texts->addWidget(SettingsStyle::label(feature.title, TextStyle::body, QFont::DemiBold,
                                          SettingsStyle::primary(*widget), widget));
    texts->addWidget(SettingsStyle::label(feature.description, TextStyle::subheadline, QFont::Normal,
                                          SettingsStyle::secondary(*widget), widget));
    layout->addLayout(texts, 1);
    return widget;
}

// The features parameter is generic because the two lists are arrays of different lengths, three
// and four, and so of different types. Taking it by reference keeps the length, which the loop
// needs.
QWidget* featureList(const QString& title, const QString& subtitle, const auto& features, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = column(12, widget);
    layout->addWidget(SettingsStyle::label(title, TextStyle::body, QFont::DemiBold,
                                           SettingsStyle::primary(*widget), widget));
    layout->addWidget(SettingsStyle::label(subtitle, TextStyle::subheadline, QFont::Normal,
                                           SettingsStyle::secondary(*widget), widget));
    auto* rows = column(10);
    for (const Feature& feature : features) rows->addWidget(featureRow(feature, widget));
    layout->addLayout(rows);
    return widget;
}

}  // namespace

// Sets up the scroll area, fills the page and then connects it to the settings. The order is fixed
// by the members: page_ must exist before the sections that use it as parent, and appMode_ before
// showAppMode() runs.
OnboardingView::OnboardingView(Collaborators collaborators, QWidget* parent)
    : QScrollArea(parent), c_(std::move(collaborators)) {
    setObjectName("onboarding.view");
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    page_ = new QWidget();
    page_->setObjectName("onboarding.page");
    // A plain widget does not paint its palette's background unless asked to, so the colour set
    // below would not show without this.
    page_->setAutoFillBackground(true);
    QPalette palette = page_->palette();
    palette.setColor(QPalette::Window, SettingsStyle::windowBackground(*this));
    page_->setPalette(palette);
    // The window moves with a drag anywhere on the page's background.
    page_->installEventFilter(this);
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(32);
    layout->addWidget(header());
    layout->addWidget(appModeSection());
    layout->addWidget(widgetsSection());
    layout->addWidget(integrationSection());
    layout->addWidget(helpBlock());
    layout->addWidget(getStartedRow());
    layout->addStretch(1);
    // Done once the page has its layout and contents, as QScrollArea requires; the scroll area
    // owns the page from here on.
    setWidget(page_);
    connect(&c_.settings, &AppSettings::didChange, this, [this](AppSettings::Setting setting) {
        // Other settings do not appear on this page, so their changes are ignored.
        if (setting == AppSettings::Setting::appMode) showAppMode();
    });
    showAppMode();
}

// Returns the page's address with a "ref" parameter added, or an empty string if it is not an
// absolute URL; open() treats the empty string as nothing to open.
QString OnboardingView::companionPageAddress(const std::string& page) {
    QUrl url(QString::fromStdString(page), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return {};
    QUrlQuery query(url);
    // Removing first keeps the parameter unique: the query "x=1&ref=old" becomes
    // "x=1&ref=welcometowharfside", with the other parameters untouched.
    query.removeAllQueryItems("ref");
    query.addQueryItem("ref", "welcometowharfside");
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QWidget* OnboardingView::header() {
    auto* widget = new QWidget(page_);
    widget->setObjectName("onboarding.header");
    auto* layout = column(16, widget);
    // Without an icon the label is left out altogether, so the title moves up instead of leaving a
    // gap.
    if (!c_.appIcon.isNull()) {
        auto* icon = new QLabel(widget);
        icon->setObjectName("onboarding.appIcon");
        // Asks for a pixmap that suits the screen's scale: at a ratio of 2 that is up to 200 by
        // 200 pixels, shown in a label of 100 by 100.
        icon->setPixmap(c_.appIcon.pixmap(QSize(100, 100), devicePixelRatioF()));
        icon->setFixedSize(100, 100);
        icon->setScaledContents(true);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
    }
    auto* title = SettingsStyle::label("Welcome to Wharfside " + c_.versionLabel, TextStyle::largeTitle,
                                       QFont::Bold, SettingsStyle::primary(*widget), widget);
    title->setObjectName("onboarding.title");
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    auto* tagline = SettingsStyle::label("Because one dock is never enough.", TextStyle::title3,
                                         QFont::Normal, SettingsStyle::secondary(*widget), widget);
    tagline->setAlignment(Qt::AlignHCenter);
    layout->addWidget(tagline);
    return widget;
}

// Creates the combo box that showAppMode() later uses, so this must run before it.
QWidget* OnboardingView::appModeSection() {
    auto* section =
        new SettingsSection("App Mode", "Choose how Wharfside appears in your system", std::nullopt, page_);
    section->setObjectName("onboarding.appModeSection");
    appMode_ = new QComboBox();
    appMode_->setObjectName("onboarding.appMode");
    appMode_->setAccessibleName("App Mode");
    appMode_->setFixedWidth(180);
    for (const auto& choice : kAppModes) appMode_->addItem(choice.shown, QString(choice.stored));
    // The activated signal comes from the user's choice and not from setCurrentIndex(), so
    // showAppMode() can move the selection without writing to the settings again.
    connect(appMode_, &QComboBox::activated, this, [this](int index) {
        c_.settings.setAppMode(appMode_->itemData(index).toString().toStdString());
    });
    section->addContent(new SettingsRow("Display Mode", std::nullopt,
                                        "Wharfside can show a status icon, appear in the taskbar, or both",
                                        appMode_, section));
    return section;
}

// Selects by stored string rather than by label. A mode missing from kAppModes gives index -1,
// which leaves the box without a selection instead of showing a wrong one.
void OnboardingView::showAppMode() {
    appMode_->setCurrentIndex(appMode_->findData(QString::fromStdString(c_.settings.appMode())));
}

// Assembled from constants alone: nothing here reads the settings or reacts to a click.
QWidget* OnboardingView::widgetsSection() {
    auto* section = new SettingsSection("Widgets & Customization",
                                        "Personalize your dock, just how you like it", std::nullopt, page_);
    section->setObjectName("onboarding.widgetsSection");
    auto* body = new QWidget(section);
    auto* layout = column(20, body);

    auto* card =
        new RoundedPlate(8, SettingsStyle::withOpacity(SettingsStyle::blue(), 0.10), Qt::transparent, body);
    auto* cardLayout = row(12, card);
    // row() has just set the margins to zero, so the card's padding is set after it.
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(new SymbolView("square.grid.3x3", 17, SettingsStyle::blue(), 28, card), 0,
                          Qt::AlignVCenter);
    auto* cardTexts = column(4);
    cardTexts->addWidget(SettingsStyle::label("Widget System", TextStyle::body, QFont::DemiBold,
                                              SettingsStyle::primary(*card), card));
    cardTexts->addWidget(SettingsStyle::label(
        "Customize your dock with widgets, spacers, and dividers to create the perfect layout",
        TextStyle::subheadline, QFont::Normal, SettingsStyle::secondary(*card), card));
    cardLayout->addLayout(cardTexts, 1);
    layout->addWidget(card);
    layout->addWidget(divider(body));
    layout->addWidget(featureList("Core Widgets",
                                  "Essential widgets that provide the authentic \"Dock Like\" experience",
                                  kCoreWidgets, body));
    layout->addWidget(divider(body));
    layout->addWidget(featureList("More Widgets Available", "Enhance your dock with utility widgets and more",
                                  kMoreWidgets, body));

    auto* soon = new QWidget(body);
    auto* soonLayout = row(8, soon);
    soonLayout->setContentsMargins(0, 4, 0, 0);
    soonLayout->addWidget(new SymbolView("sparkles", 11, SettingsStyle::blue(), 14, soon), 0,
                          Qt::AlignVCenter);
    auto* soonText = SettingsStyle::label("More widgets coming soon!", TextStyle::subheadline, QFont::Normal,
                                          SettingsStyle::secondary(*soon), soon);
    // The font is changed in a copy, which has no effect on the label until setFont() is called.
    QFont italic = soonText->font();
    italic.setItalic(true);
    soonText->setFont(italic);
    soonLayout->addWidget(soonText, 1);
    layout->addWidget(soon);
    section->addContent(body);
    return section;
}

// Builds a button whose face is a layout of symbol, text and arrow instead of the button's own
// text. Since it has no text, the accessible name is what tells assistive tools where it leads.
QWidget* OnboardingView::linkTile(const QString& symbol, const QString& text, QColor tint, QString address) {
    auto* tile = new QPushButton();
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAccessibleName(text);
    tile->setStyleSheet(QString("QPushButton { background: %1; border: none; border-radius: 8px; }")
                            .arg(css(SettingsStyle::withOpacity(tint, 0.10))));
    auto* layout = row(8, tile);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(new SymbolView(symbol.toStdString(), 13, tint, 18, tile), 0, Qt::AlignVCenter);
    auto* label = new QLabel(text, tile);
    // Lets mouse events over the text through to the tile, so that the words are part of the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(new SymbolView("arrow.up.right", 13, tint, 18, tile), 0, Qt::AlignVCenter);
    // A push button computes its size from its own text and icon, both empty here, and not from
    // the layout inside it. Without this minimum the tile could be too low for its contents.
    tile->setMinimumHeight(layout->sizeHint().height());
    // Each tile keeps its own address, fixed when it is built. An empty or unusable one still
    // gives a visible tile, whose click does nothing.
    connect(tile, &QPushButton::clicked, this, [this, address = std::move(address)] { open(address); });
    return tile;
}

QWidget* OnboardingView::integrationSection() {
    auto* section =
        new SettingsSection("Tidewalk Integration", "Unlock the full experience to supercharge your workflow",
                            std::nullopt, page_);
    section->setObjectName("onboarding.integrationSection");
    auto* body = new QWidget(section);
    auto* layout = column(16, body);
    layout->addWidget(
        SettingsStyle::label("Wharfside now integrates with Tidewalk, allowing you to change dock "
                             "visibility based on different presets and workflows.",
                             TextStyle::body, QFont::Normal, SettingsStyle::primary(*body), body));
    auto* tiles = column(12);
    // Just this link goes through companionPageAddress() and gets the "ref" parameter; the demo
    // video's address is used as configured.
    auto* website = linkTile("safari", "Visit Tidewalk Website", SettingsStyle::blue(),
                             companionPageAddress(c_.links.companionWebsite));
    website->setObjectName("onboarding.companionWebsite");
    auto* demo = linkTile("play.rectangle", "Watch Integration Demo Video", QColor(0xff, 0x3b, 0x30),
                          QString::fromStdString(c_.links.integrationDemo));
    demo->setObjectName("onboarding.integrationDemo");
    tiles->addWidget(website);
    tiles->addWidget(demo);
    layout->addLayout(tiles);
    section->addContent(body);
    return section;
}

// Builds the support line as text, link and text side by side. It creates supportLink_, which
// setHoveringEmail() and the event filter work with.
QWidget* OnboardingView::helpBlock() {
    auto* block =
        new RoundedPlate(8, SettingsStyle::withOpacity(SettingsStyle::blue(), 0.08), Qt::transparent, page_);
    block->setObjectName("onboarding.help");
    auto* layout = row(12, block);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(new SymbolView("envelope.fill", 15, SettingsStyle::blue(), 24, block), 0,
                      Qt::AlignVCenter);
    auto* texts = column(6);
    texts->addWidget(SettingsStyle::label("Need Help?", TextStyle::body, QFont::DemiBold,
                                          SettingsStyle::primary(*block), block));
    auto* contact = row(4);
    auto* before = new QLabel("Contact us at", block);
    before->setFont(SettingsStyle::font(*before, TextStyle::callout));
    contact->addWidget(before);
    supportLink_ = new QPushButton(QString::fromStdString(c_.links.supportAddress) + " " +
                                       SymbolView::glyph("arrow.up.right.square.fill"),
                                   block);
    supportLink_->setObjectName("onboarding.supportAddress");
    supportLink_->setToolTip("Click to open email");
    supportLink_->setFlat(true);
    supportLink_->setCursor(Qt::PointingHandCursor);
    QFont linkFont = SettingsStyle::font(*supportLink_, TextStyle::callout, QFont::Medium);
    linkFont.setUnderline(true);
    supportLink_->setFont(linkFont);
    // The link's Enter and Leave events reach eventFilter() this way, and that is where the hover
    // look is switched.
    supportLink_->installEventFilter(this);
    connect(supportLink_, &QPushButton::clicked, this, [this] {
        // "mailto:" alone is a URL too, but one that writes to nobody.
        if (!c_.links.supportAddress.empty())
            open("mailto:" + QString::fromStdString(c_.links.supportAddress));
    });
    contact->addWidget(supportLink_);
    auto* after = new QLabel("for any questions or feedback.", block);
    after->setFont(SettingsStyle::font(*after, TextStyle::callout));
    contact->addWidget(after);
    contact->addStretch(1);
    texts->addLayout(contact);
    layout->addLayout(texts, 1);
    // Gives the link its first style sheet, so it has to come after supportLink_ is created.
    setHoveringEmail(false);
    return block;
}

// Replaces the link's whole style sheet for the new state. Hovering fades the text to 0.8 and lays
// a 0.10 tint behind it; the padding is the same in both states, so the text does not shift.
void OnboardingView::setHoveringEmail(bool hovering) {
    isHoveringEmail_ = hovering;
    const QColor blue = SettingsStyle::blue();
    supportLink_->setStyleSheet(
        QString("QPushButton { color: %1; background: %2; border: none; border-radius: 4px;"
                " padding: 2px 4px; }")
            .arg(css(hovering ? SettingsStyle::withOpacity(blue, 0.8) : blue),
                 css(hovering ? SettingsStyle::withOpacity(blue, 0.10) : QColor(Qt::transparent))));
}

// The button sits between two equal stretches, which keep it centred at any page width.
QWidget* OnboardingView::getStartedRow() {
    auto* widget = new QWidget(page_);
    auto* layout = row(0, widget);
    auto* button = new QPushButton("Get Started", widget);
    button->setObjectName("onboarding.getStarted");
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    const QColor accent = SettingsStyle::accent(*this);
    button->setStyleSheet(
        QString("QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
                " padding: 10px 24px; } QPushButton:pressed { background: %2; }")
            .arg(css(accent), css(SettingsStyle::withOpacity(accent, 0.9))));
    // The close callback is optional; without one the button does nothing.
    connect(button, &QPushButton::clicked, this, [this] {
        if (c_.onClose) c_.onClose();
    });
    layout->addStretch(1);
    layout->addWidget(button);
    layout->addStretch(1);
    return widget;
}

// Opens an address in whatever application handles it. Empty, malformed and relative addresses are
// dropped silently; "about/help", for example, has no scheme and counts as relative.
void OnboardingView::open(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.isRelative()) return;
    // This runs from click handlers, and Qt does not support exceptions passing through its signal
    // delivery, so a failure to open has to end here.
    try {
        c_.applications.open({url.toString(QUrl::FullyEncoded).toStdString()});
    } catch (const std::exception&) {
        // Nothing to open it with: the link does nothing, as when the address is not one.
    }
}

// The hover branch only observes and passes the event on, so the link still behaves as a button. A
// left press on the page is consumed once it has started a move.
bool OnboardingView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == supportLink_) {
        if (event->type() == QEvent::Enter) setHoveringEmail(true);
        if (event->type() == QEvent::Leave) setHoveringEmail(false);
    } else if (watched == page_ && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press on a control that accepts it, such as a button, stays there and does not start a
        // drag. The window handle is null until the native window exists, and the press then takes
        // the normal path.
        if (press->button() == Qt::LeftButton && window()->windowHandle()) {
            // Hands the drag to the window system, which moves the window from here on, so no
            // mouse moves need to be tracked.
            window()->windowHandle()->startSystemMove();
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace wharfside
