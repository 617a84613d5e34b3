/*
 * Runs the dialog in which the user browses, searches and adds a widget type. showContent is the
 * hub: from selectedWidget_, widgets_ and the search text it picks the grid, the detail page or
 * one of two empty states, with the matching header, so it has to run after a change to any of the
 * three. Showing the dialog loads the types from the registry, and a click on a card opens its
 * page. Adding goes through addWidget, which may first ask about Bluetooth, then through select,
 * which hands the type to onSelect_ and closes the dialog; dismissed_ keeps that from happening
 * twice.
 */
#include "ui/widgetpicker/WidgetPickerSheet.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "dock/views/DockAlerts.h"
#include "dock/views/Legibility.h"
#include "model/AppSettings.h"
#include "model/WidgetRegistry.h"
#include "platform/BluetoothPermissionManager.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/widgetpicker/LiveDockAccessibilityNotice.h"
#include "ui/widgetpicker/WidgetPickerCards.h"
#include "ui/widgetpicker/WidgetSymbol.h"

namespace wharfside {

using SettingsStyle::TextStyle;

namespace {

constexpr const char* kBluetoothIdentifier = "com.wharfside.widget.bluetooth";
constexpr int kMinimumColumn = 220;
constexpr int kMaximumColumn = 260;
constexpr int kSpacing = 16;
constexpr int kPadding = 20;

// Qt style sheets accept the alpha of rgba() as a whole number up to 255, like the colour
// channels, so an opacity of 0.15 is written as 38.
QString css(const QColor& color) {
    return QString("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Built at the first call and kept from then on, keyed by the exact identifier. audienceTexts has
// the same keys; a type added to one table only gets its plain description under the other
// heading.
const std::map<std::string, QString>& detailTexts() {
    static const std::map<std::string, QString> texts = {
        {"com.wharfside.widget.clock",
         "Shows the time right in your dock. Pick the layout and format you want."},
        {"com.wharfside.widget.divider", "Adds a line between items so you can group them."},
        {"com.wharfside.widget.folderstack",
         "Turn one parent folder into a popup stack of the folders inside it."},
        {"com.wharfside.widget.finder",
         "One click to open the file manager. You can point it at a folder you use a lot."},
        {"com.wharfside.widget.ip", "Shows your public IP in the dock. Handy for dev work or remote access."},
        {"com.wharfside.widget.livedock", "Mirrors your running apps or the desktop's own dock."},
        {"com.wharfside.widget.shelf",
         "Drop files here to park them locally while you move stuff between apps."},
        {"com.wharfside.widget.shelf.cloud",
         "A synced shelf for moving files between devices. Requires Brindle Services."},
        {"com.wharfside.widget.spaceawareness", "Only shows apps with a window on the current desktop."},
        {"com.wharfside.widget.spacer", "Adds empty space between items. Good for grouping."},
        {"com.wharfside.widget.stripe",
         "Shows your Stripe balance in the dock, so you don't have to open the dashboard."},
        {"com.wharfside.widget.pixiepaw", "A little virtual pet that lives in your dock."},
        {"com.wharfside.widget.trash",
         "Drop files into Trash, see when it's full, and empty it from the dock."},
        {"com.wharfside.widget.url", "A shortcut for websites or links you open a lot."},
    };
    return texts;
}

const std::map<std::string, QString>& audienceTexts() {
    static const QString sections = "People who want to organize a cluttered dock into clean sections.";
    static const QString glance = "People who want to glance at live info without opening another app.";
    static const std::map<std::string, QString> texts = {
        {"com.wharfside.widget.clock", "People who want the time or date always visible in their dock."},
        {"com.wharfside.widget.divider", sections},
        {"com.wharfside.widget.spacer", sections},
        {"com.wharfside.widget.finder", "People who want fast access to their file system from any dock."},
        {"com.wharfside.widget.folderstack",
         "People who have too many folders pinned and want to collapse them behind one icon."},
        {"com.wharfside.widget.url", "People with a few go-to websites they open every day."},
        {"com.wharfside.widget.trash",
         "People who want a Trash button on every dock, not just the main one."},
        {"com.wharfside.widget.ip", glance},
        {"com.wharfside.widget.stripe", glance},
        {"com.wharfside.widget.livedock",
         "People who want to duplicate the desktop's own dock to another monitor."},
        {"com.wharfside.widget.spaceawareness",
         "People who want a cleaner dock that only shows what's on their current desktop."},
        {"com.wharfside.widget.shelf",
         "People who need a local temporary spot to drop files while dragging between apps."},
        {"com.wharfside.widget.shelf.cloud",
         "People who move files between computers and want a dedicated synced drop zone."},
        {"com.wharfside.widget.pixiepaw", "People who want a little fun and personality in their dock."},
    };
    return texts;
}

QString lookUp(const std::map<std::string, QString>& table, const WidgetMetadata& widget) {
    // A missing identifier is no error: the type's own description takes the place of the text.
    // The Bluetooth type has no entry in either table and takes this path.
    const auto found = table.find(widget.identifier);
    return found != table.end() ? found->second : QString::fromStdString(widget.description);
}

// A symbol-only button on a circle of the control background.
QToolButton* makeCloseButton(QWidget& owner) {
    auto* button = new QToolButton;
    button->setObjectName("widgetPicker.closeButton");
    button->setToolTip("Close");
    button->setAccessibleName("Close");
    button->setIcon(QIcon(widgetSymbolPixmap("xmark", 13, SettingsStyle::secondary(owner))));
    button->setIconSize(QSize(13, 13));
    button->setFixedSize(29, 29);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QString("QToolButton { background: %1; border: none; border-radius: 14px; }")
                              .arg(css(SettingsStyle::controlBackground(owner))));
    return button;
}

// A text button on a capsule.
QPushButton* makeCapsuleButton(const QString& title, const std::string& symbol, const QColor& text,
                               const QColor& fill, QFont::Weight weight, int horizontalPadding,
                               QWidget& owner) {
    auto* button = new QPushButton(title);
    // In a QDialog a push button is an automatic default and would be clicked by Return. Switching
    // that off leaves Return to keyPressEvent, which decides by the page shown.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = owner.font();
    font.setPixelSize(13);
    font.setWeight(weight);
    button->setFont(font);
    button->setIcon(QIcon(widgetSymbolPixmap(symbol, 12, text)));
    button->setIconSize(QSize(12, 12));
    // The 16 px are the style sheet's 8 px of padding above and below, so the two must change
    // together. A font height of 16 gives a button 32 high with a corner radius of 16, a full
    // capsule.
    const int height = QFontMetrics(font).height() + 16;
    button->setFixedHeight(height);
    button->setStyleSheet(
        QString("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                " padding: 8px %4px; }")
            .arg(css(text), css(fill))
            .arg(height / 2)
            .arg(horizontalPadding));
    return button;
}

// The empty states: a faint symbol, a title and a message, centred.
QWidget* makeEmptyState(const char* name, const std::string& symbol, const QString& title, QLabel*& message,
                        QWidget& owner) {
    auto* pane = new QWidget;
    pane->setObjectName(name);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(
        new WidgetSymbolView(symbol, 48, SettingsStyle::withOpacity(SettingsStyle::secondary(owner), 0.5)), 0,
        Qt::AlignHCenter);
    auto* titleLabel =
        SettingsStyle::label(title, TextStyle::title3, QFont::Medium, SettingsStyle::primary(owner), nullptr);
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setObjectName("widgetPicker.emptyTitle");
    layout->addWidget(titleLabel);
    // The caller gets the label back through `message` to set its text. The pane owns it through
    // its layout, so the pointer is good only as long as the pane lives.
    message = SettingsStyle::label(QString(), TextStyle::body, QFont::Normal, SettingsStyle::secondary(owner),
                                   nullptr);
    message->setAlignment(Qt::AlignHCenter);
    message->setObjectName("widgetPicker.emptyMessage");
    layout->addWidget(message);
    layout->addStretch(1);
    return pane;
}

QScrollArea* makeScroll(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layOutGrid subtracts the bar's width from the dialog's, which is right only while the bar is
    // always there. It also keeps the columns from shifting as a search shortens the grid.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    // setWidget turns on the content's background filling, so this has to come after it; otherwise
    // the content would paint its own background over the dialog's.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Has the Bluetooth devices scanned again once access is decided, at once when it is.
void refreshOnceDecided(BluetoothPermissionManager* bluetooth, const std::function<void()>& refresh) {
    if (bluetooth)
        bluetooth->whenDecided(refresh);
    else if (refresh)
        refresh();
}

// A row with a child laid over its whole area, as the page's title over its buttons.
class OverlaidRow final : public QWidget {
  public:
    QWidget* overlay = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The overlay is not in the row's layout, so it is sized here. Covering the whole row
        // centres the title on the row itself; placed between the buttons it would shift with
        // their different widths.
        if (overlay) overlay->setGeometry(rect());
    }
};

// The grid's area, which paints the cards' hover shadows beneath them.
class CardGrid final : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        // A parent paints before its children, so the shadows end up under the cards.
        QPainter painter(this);
        // The search is recursive, since a card sits inside its CardButton; for the same reason
        // its position is mapped to the grid and not read from pos(). The 16 px gaps leave room
        // for the shadow's furthest reach of 10 px.
        for (const WidgetPickerCard* card : findChildren<WidgetPickerCard*>())
            if (card->isVisible())
                card->paintShadow(painter, QRectF(QRect(card->mapTo(this, QPoint(0, 0)), card->size())));
    }
};

}  // namespace

// A card in the grid: a click opens the type's detail page; the pointer over it lifts the card.
class WidgetPickerSheet::CardButton final : public QAbstractButton {
  public:
    explicit CardButton(const WidgetMetadata& metadata) : card_(new WidgetPickerCard(metadata)) {
        setObjectName(QString::fromStdString("widgetPicker.widgetButton." + metadata.identifier));
        setAccessibleName(QString::fromStdString(metadata.displayName));
        setCursor(Qt::PointingHandCursor);
        // The card lets mouse events through to the button, so it is the button that is clicked
        // and that receives enter and leave, which it passes on with setHovered.
        card_->setAttribute(Qt::WA_TransparentForMouseEvents);
        card_->setParent(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(card_);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    WidgetPickerCard* card() const { return card_; }

  protected:
    // QAbstractButton leaves paintEvent pure virtual, so it has to be overridden; the card inside
    // draws everything.
    void paintEvent(QPaintEvent*) override {}
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        card_->setHovered(true);
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        card_->setHovered(false);
    }

  private:
    WidgetPickerCard* card_;
};

// Builds both headers and the four content pages once; later only the grid's cards and the detail
// page are replaced. Widgets made without a parent get one from the layout, stack or scroll area
// that takes them in.
WidgetPickerSheet::WidgetPickerSheet(WidgetPickerServices services, OnSelect onSelect, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), onSelect_(std::move(onSelect)) {
    setObjectName("widgetPicker.sheet");
    setWindowTitle("Add Widget to Dock");
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);

    // Browsing: the title with Close, and the search field.
    browseHeader_ = new QWidget;
    auto* title = SettingsStyle::label("Add Widget to Dock", TextStyle::title2, QFont::DemiBold,
                                       SettingsStyle::primary(*this), nullptr);
    title->setWordWrap(false);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(title, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    QToolButton* close = makeCloseButton(*this);
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    titleRow->addWidget(close, 0, Qt::AlignVCenter);
    auto* searchRow = new RoundedPlate(8, SettingsStyle::controlBackground(*this));
    searchRow->setObjectName("widgetPicker.searchRow");
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    searchLayout->addWidget(new WidgetSymbolView("magnifyingglass", 14, SettingsStyle::secondary(*this)));
    searchField_ = new QLineEdit;
    searchField_->setObjectName("widgetPicker.searchField");
    searchField_->setPlaceholderText("Search widgets...");
    searchField_->setFrame(false);
    searchField_->setStyleSheet("QLineEdit { background: transparent; }");
    // The hint reads on the field's plate as any quiet text does.
    QPalette searchPalette = searchField_->palette();
    searchPalette.setColor(
        QPalette::PlaceholderText,
        legibleOn(searchPalette.color(QPalette::PlaceholderText), SettingsStyle::controlBackground(*this)));
    searchField_->setPalette(searchPalette);
    searchLayout->addWidget(searchField_, 1);
    // Each change of the text filters the grid anew. showContent needs header_ and content_, which
    // are created further down, so the text must not be changed before the end of this
    // constructor.
    connect(searchField_, &QLineEdit::textChanged, this, [this] { showContent(); });
    auto* browseLayout = new QVBoxLayout(browseHeader_);
    browseLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    browseLayout->setSpacing(12);
    browseLayout->addLayout(titleRow);
    browseLayout->addWidget(searchRow);

    // A type's page: Back, the type's name centred over the row, Add Widget and Close.
    auto* detailHeader = new OverlaidRow;
    detailHeader_ = detailHeader;
    auto* back = makeCapsuleButton("Back", "chevron.left", SettingsStyle::secondary(*this),
                                   SettingsStyle::controlBackground(*this), QFont::Medium, 12, *this);
    back->setObjectName("widgetPicker.backButton");
    connect(back, &QPushButton::clicked, this, [this] { selectWidget(std::nullopt); });
    addButton_ = makeCapsuleButton(
        "Add Widget", "plus", Qt::white,
        legibleGround(SettingsStyle::accent(*this), Qt::white, SettingsStyle::windowBackground(*this)),
        QFont::DemiBold, 14, *this);
    addButton_->setObjectName("widgetPicker.addSelectedWidgetButton");
    connect(addButton_, &QPushButton::clicked, this, [this] {
        if (selectedWidget_) addWidget(*selectedWidget_);
    });
    QToolButton* detailClose = makeCloseButton(*this);
    connect(detailClose, &QToolButton::clicked, this, [this] { reject(); });
    auto* detailRow = new QHBoxLayout(detailHeader_);
    detailRow->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    detailRow->addWidget(back, 0, Qt::AlignVCenter);
    detailRow->addStretch(1);
    detailRow->addWidget(addButton_, 0, Qt::AlignVCenter);
    detailRow->addWidget(detailClose, 0, Qt::AlignVCenter);
    // The title is a child of the header but not part of detailRow, since OverlaidRow stretches it
    // over the row. It is created after the buttons were added, so it lies on top of them and has
    // to let the mouse through.
    detailTitle_ = SettingsStyle::label(QString(), TextStyle::title2, QFont::DemiBold,
                                        SettingsStyle::primary(*this), detailHeader_);
    detailTitle_->setObjectName("widgetPicker.detailTitle");
    detailTitle_->setWordWrap(false);
    detailTitle_->setAlignment(Qt::AlignCenter);
    detailTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    detailHeader->overlay = detailTitle_;

    // A stack's size hint is that of its largest page, so with the fixed vertical policy the
    // header keeps one height and the content below does not move when the page changes.
    header_ = new QStackedWidget;
    header_->addWidget(browseHeader_);
    header_->addWidget(detailHeader_);
    header_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QString("background: %1; border: none;")
                               .arg(css(SettingsStyle::withOpacity(SettingsStyle::primary(*this), 0.15))));

    grid_ = new CardGrid;
    grid_->setObjectName("widgetPicker.gridContent");
    auto* gridLayout = new QGridLayout(grid_);
    gridLayout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    gridLayout->setHorizontalSpacing(kSpacing);
    gridLayout->setVerticalSpacing(kSpacing);
    gridLayout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    gridScroll_ = makeScroll(grid_);
    gridScroll_->setObjectName("widgetPicker.grid");
    detailScroll_ = makeScroll(new QWidget);
    detailScroll_->setObjectName("widgetPicker.detail");
    QLabel* noWidgetsMessage = nullptr;
    noWidgets_ = makeEmptyState("widgetPicker.noWidgets", "puzzlepiece.extension", "No Widgets Available",
                                noWidgetsMessage, *this);
    noWidgetsMessage->setText("No widgets found.");
    noResults_ =
        makeEmptyState("widgetPicker.noResults", "magnifyingglass", "No Results", noResultsMessage_, *this);
    content_ = new QStackedWidget;
    for (QWidget* page :
         {static_cast<QWidget*>(gridScroll_), static_cast<QWidget*>(detailScroll_), noWidgets_, noResults_})
        content_->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(divider);
    layout->addWidget(content_, 1);

    if (services_.settings)
        settingsConnection_ =
            connect(services_.settings, &AppSettings::didChange, this, [this](AppSettings::Setting s) {
                // The Stripe note on an open detail page depends on this key, so the page is
                // rebuilt when the key comes or goes. On the grid there is nothing to update.
                if (s == AppSettings::Setting::hasStripeAPIKey && selectedWidget_) showDetail();
            });
    // widgets_ is still empty here, so this shows the "No Widgets Available" page until showEvent
    // loads the types.
    showContent();
}

WidgetPickerSheet::~WidgetPickerSheet() = default;

void WidgetPickerSheet::loadWidgets() {
    widgets_ = services_.registry.allMetadata();
    platform::writeConsoleLine("[WidgetPickerSheet] Loaded " + std::to_string(widgets_.size()) + " widgets");
    showContent();
}

std::vector<WidgetMetadata> WidgetPickerSheet::filteredWidgets() const {
    return filteredWidgets(widgets_, searchText());
}

// An empty search keeps everything; otherwise the text must occur, in any letter case, in the
// name, the description or the category. It is matched as one piece, so two words typed together
// do not find a type that has them apart. Types that compare equal stay in the order they came in.
std::vector<WidgetMetadata> WidgetPickerSheet::filteredWidgets(const std::vector<WidgetMetadata>& widgets,
                                                               const QString& searchText) {
    std::vector<WidgetMetadata> kept;
    for (const auto& widget : widgets) {
        const bool matches =
            searchText.isEmpty() ||
            QString::fromStdString(widget.displayName).contains(searchText, Qt::CaseInsensitive) ||
            QString::fromStdString(widget.description).contains(searchText, Qt::CaseInsensitive) ||
            QString::fromStdString(widget.category).contains(searchText, Qt::CaseInsensitive);
        if (matches) kept.push_back(widget);
    }
    std::stable_sort(kept.begin(), kept.end(), isOrderedBefore);
    return kept;
}

// Gives 0 to the types the cards mark as featured, 1 to the beta ones and 2 to the rest. The
// identifiers are written out here a second time, so a change belongs in both places.
int WidgetPickerSheet::sortPriority(const std::string& identifier) {
    if (identifier == "com.wharfside.widget.livedock" || identifier == "com.wharfside.widget.shelf" ||
        identifier == "com.wharfside.widget.shelf.cloud" || identifier == "com.wharfside.widget.clock")
        return 0;
    if (identifier == "com.wharfside.widget.spaceawareness" ||
        identifier == "com.wharfside.widget.folderstack")
        return 1;
    return 2;
}

bool WidgetPickerSheet::isOrderedBefore(const WidgetMetadata& a, const WidgetMetadata& b) {
    const int pa = sortPriority(a.identifier), pb = sortPriority(b.identifier);
    // Rank comes before name: the clock (0) precedes the folder stack (1) whatever they are
    // called. Equal names must give false both ways, as std::stable_sort requires, hence < 0 below
    // and not <= 0.
    if (pa != pb) return pa < pb;
    // The user's language orders the names; letter case does not.
    return QString::localeAwareCompare(QString::fromStdString(a.displayName).toCaseFolded(),
                                       QString::fromStdString(b.displayName).toCaseFolded()) < 0;
}

QString WidgetPickerSheet::detailDescription(const WidgetMetadata& widget) {
    return lookUp(detailTexts(), widget);
}

QString WidgetPickerSheet::audienceDescription(const WidgetMetadata& widget) {
    return lookUp(audienceTexts(), widget);
}

QString WidgetPickerSheet::searchText() const {
    return searchField_->text();
}

void WidgetPickerSheet::setSearchText(const QString& text) {
    searchField_->setText(text);
}

void WidgetPickerSheet::selectWidget(std::optional<WidgetMetadata> widget) {
    // showContent reads selectedWidget_, so it is set first. An empty value leads back to the
    // grid; the search text is left alone, so the same matches return.
    selectedWidget_ = std::move(widget);
    showContent();
    if (!selectedWidget_) searchField_->setFocus();
}

QWidget* WidgetPickerSheet::currentContent() const {
    return content_->currentWidget();
}

void WidgetPickerSheet::showContent() {
    // The order of the checks matters: a selected type wins over any search, and an empty list is
    // told apart from a search without matches before anything is filtered.
    if (selectedWidget_) {
        header_->setCurrentWidget(detailHeader_);
        detailTitle_->setText(QString::fromStdString(selectedWidget_->displayName));
        showDetail();
        content_->setCurrentWidget(detailScroll_);
        return;
    }
    header_->setCurrentWidget(browseHeader_);
    if (widgets_.empty()) {
        content_->setCurrentWidget(noWidgets_);
        return;
    }
    if (filteredWidgets().empty()) {
        noResultsMessage_->setText("No widgets match '" + searchText() + "'");
        content_->setCurrentWidget(noResults_);
        return;
    }
    showGrid();
    content_->setCurrentWidget(gridScroll_);
}

void WidgetPickerSheet::showGrid() {
    // Deleting a button takes it out of the grid's layout along with its card. None of them is
    // handling a click at this point: a click selects a type, and showContent then returns before
    // it gets here.
    for (const auto& card : cards_) delete card.data();
    cards_.clear();
    for (const auto& widget : filteredWidgets()) {
        auto* button = new CardButton(widget);
        // The lambda holds its own copy of the type; `widget` refers into a temporary list that is
        // gone after the loop.
        connect(button, &QAbstractButton::clicked, this, [this, widget] { selectWidget(widget); });
        // The shadow lies outside the card, so each step of the hover animation has to repaint the
        // grid.
        connect(button->card(), &WidgetPickerCard::hoverProgressChanged, grid_,
                qOverload<>(&QWidget::update));
        cards_.emplace_back(button);
    }
    layOutGrid();
}

void WidgetPickerSheet::layOutGrid() {
    auto* layout = static_cast<QGridLayout*>(grid_->layout());
    // The dialog's width is fixed; the scroll bar is always there.
    const int viewport = kWidth - gridScroll_->verticalScrollBar()->sizeHint().width();
    const int available = std::max(kMinimumColumn, viewport - 2 * kPadding);
    // n columns need n * 220 + (n - 1) * 16 px, so one extra gap is added before dividing by 236.
    // With 700 px available that is 716 / 236 = 3 columns of (700 - 32) / 3 = 222 px; with 690 it
    // is 2 columns, limited to 260 px each.
    const int columns = std::max(1, (available + kSpacing) / (kMinimumColumn + kSpacing));
    const int width = std::min(kMaximumColumn, (available - kSpacing * (columns - 1)) / columns);
    for (const auto& card : cards_) layout->removeWidget(card);
    // QGridLayout keeps its rows, columns and their settings when items go, so the widths and
    // stretch of the last pass are cleared. Seven cards in three columns stretch row 3, the first
    // below them; left in place, such a row could lie between the cards of a longer list.
    for (int column = 0; column < layout->columnCount(); ++column) layout->setColumnMinimumWidth(column, 0);
    for (int row = 0; row < layout->rowCount(); ++row) layout->setRowStretch(row, 0);
    // Every column takes its width, so a short last row starts at the leading edge.
    for (int column = 0; column < columns; ++column) layout->setColumnMinimumWidth(column, width);
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        cards_[i]->setFixedWidth(width);
        layout->addWidget(cards_[i], int(i) / columns, int(i) % columns);
        cards_[i]->show();
    }
    // Rows keep their cards' height; what is left stays below them.
    layout->setRowStretch(int(cards_.size() + columns - 1) / columns, 1);
}

void WidgetPickerSheet::showDetail() {
    if (!selectedWidget_) return;
    const WidgetMetadata& widget = *selectedWidget_;
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(20);
    layout->addWidget(new WidgetSelectionHero(widget));
    layout->addWidget(new WidgetDetailSection("What it does", detailDescription(widget)));
    layout->addWidget(new WidgetDetailSection("Great for", audienceDescription(widget)));
    if (widget.identifier == "com.wharfside.widget.livedock")
        layout->addWidget(
            new LiveDockAccessibilityNotice(false, true, true, services_.accessibility, services_.scheduler));
    // Without settings the key counts as missing, so the Stripe page shows the note.
    const bool hasStripeKey = services_.settings && services_.settings->hasStripeAPIKey();
    if (widget.identifier == "com.wharfside.widget.stripe" && !hasStripeKey)
        layout->addWidget(
            new WidgetRequirementCard("creditcard.fill", "Stripe Setup Needed",
                                      "Add your Stripe API key in Integrations to see your real balance."));
    layout->addStretch(1);
    // takeWidget hands the old page over to the caller, so it has to be deleted here. From
    // setWidget on the scroll area owns the new one.
    delete detailScroll_->takeWidget();
    detailScroll_->setWidget(page);
}

void WidgetPickerSheet::addWidget(const WidgetMetadata& widget) {
    if (dismissed_) return;
    // The question comes up only for the Bluetooth type, and only when there is a manager that has
    // no decision yet; in all other cases the type is added straight away.
    if (widget.identifier == kBluetoothIdentifier && services_.bluetooth &&
        !services_.bluetooth->isDetermined()) {
        pendingBluetoothWidget_ = widget;
        showingBluetoothPermissionPreflight_ = true;
        presentBluetoothPreflight();
        return;
    }
    select(widget);
}

void WidgetPickerSheet::presentBluetoothPreflight() {
    DockAlert alert;
    alert.message = "Improve Bluetooth Battery Accuracy?";
    alert.informativeText =
        "Bluetooth access lets Wharfside read more accurate battery levels from connected keyboards, mice, "
        "and "
        "headphones. Without it, the widget still works with the basic data the system provides.";
    alert.buttons = {"Enable Bluetooth Access", "Not Now"};
    alert.cancelButton = 1;
    alert.style = DockAlert::Style::informational;
    const int choice = services_.alerts.runModal(alert);
    showingBluetoothPermissionPreflight_ = false;
    // Only index 0, the first button, asks for access. Any other answer still adds the widget, so
    // the alert never cancels the addition.
    if (choice == 0)
        addPendingBluetoothWidget(true);
    else
        addPendingBluetoothWidgetWithoutAccess();
}

void WidgetPickerSheet::addPendingBluetoothWidget(bool requestAccess) {
    showingBluetoothPermissionPreflight_ = false;
    if (!pendingBluetoothWidget_) return;
    // The pending type is emptied before select runs, so a second call in the meantime finds
    // nothing and returns above. The value goes into a local, since the optional returned by
    // std::exchange is a temporary.
    const WidgetMetadata widget = *std::exchange(pendingBluetoothWidget_, std::nullopt);
    select(widget);
    if (!requestAccess) return;
    // After this action has finished; the dialog may be gone by then.
    services_.scheduler.after(0,
                              [bluetooth = services_.bluetooth, refresh = services_.refreshBluetoothDevices] {
                                  // Works on the copies captured above and not on members, which
                                  // would be destroyed with the dialog. The manager is held by
                                  // pointer only and has to outlive the delay.
                                  refreshOnceDecided(bluetooth, refresh);
                              });
}

void WidgetPickerSheet::addPendingBluetoothWidgetWithoutAccess() {
    addPendingBluetoothWidget(false);
}

void WidgetPickerSheet::requestBluetoothAccess() {
    refreshOnceDecided(services_.bluetooth, services_.refreshBluetoothDevices);
}

void WidgetPickerSheet::select(const WidgetMetadata& widget) {
    if (dismissed_) return;
    // The flag is set before the callback: if onSelect_ runs an event loop or calls back in,
    // another press of Add Widget would otherwise add the type twice. The callback comes before
    // dismiss, while the dialog is still open.
    dismissed_ = true;
    if (onSelect_) onSelect_(widget);
    dismiss();
}

void WidgetPickerSheet::dismiss() {
    dismissed_ = true;
    accept();
}

void WidgetPickerSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The types are loaded at each show, so the list follows the registry and not the moment of
    // construction. With a type selected its page stays, and the search field does not take the
    // focus.
    loadWidgets();
    if (!selectedWidget_) searchField_->setFocus();
}

void WidgetPickerSheet::keyPressEvent(QKeyEvent* event) {
    // QDialog would use Return to click a default button, so the key is handled here and accepted
    // to go no further. Other keys go on to QDialog, such as Escape, which rejects the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return adds the type of the page shown; on the grid it does nothing.
        if (selectedWidget_) addWidget(*selectedWidget_);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace wharfside
