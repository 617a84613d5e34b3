/*
 * Builds and paints the stack panel's content and turns what the user does there into changed
 * configurations. Renames, added items and edits from the browser each replace the working copy,
 * refresh the header and then go out through the save callback, while a configuration from outside
 * enters through apply and is not saved again. Painting and the window's shape read the same edge,
 * offset and card rectangle, which setPlacement and the layout determine. Closing is left to the
 * onClose callback; the view never closes itself.
 */
#include "widgets/folders/DockFolderPanelView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/CountedText.h"
#include "dock/views/PathChooser.h"
#include "platform/CanonicalText.h"
#include "platform/VisibleName.h"

namespace wharfside {

namespace {

// Makes a header button without a parent; the layout it is added to gives it one.
QToolButton* panelSymbolButton(const char* icon, const char* fallback, const QString& help,
                               const char* name) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon::fromTheme(icon, QIcon::fromTheme(fallback)));
    // With neither theme icon found, the button shows the first letter of its help text, such as
    // "R" for "Rename stack".
    if (button->icon().isNull()) button->setText(help.left(1));
    button->setIconSize(QSize(13, 13));
    button->setFixedSize(26, 26);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setObjectName(QString("dockFolderPanel.") + name);
    // A click leaves the keyboard focus where it is, so pressing a header button does not pull it
    // out of the name field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Folders as well as files.
const PathChoice& kPanelFilesChoice =
    PathChoices::add({"appStackFiles", "Add", "Add", PathChoice::Mode::openItems});

std::optional<std::vector<std::filesystem::path>> chooseFilesWithDialog(QWidget* parent,
                                                                        const QString& title) {
    // The title goes into a copy, so the registered choice stays as it was for the next call.
    PathChoice choice = kPanelFilesChoice;
    choice.title = title.toStdString();
    auto chosen = choosePaths(parent, choice);
    // Turns an empty selection into none, the one answer that addItems takes as cancelled.
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

}  // namespace

DockFolderPanelView::DockFolderPanelView(const Uuid& widgetId, const Uuid& dockId,
                                         DockFolderConfiguration source, DockFolderPanelViewServices services,
                                         QWidget* parent)
    : QWidget(parent),
      widgetId_(widgetId),
      dockId_(dockId),
      configuration_(std::move(source)),
      services_(std::move(services)) {
    // Ensures that a chooser is set, as addItems calls it without a check.
    if (!services_.chooseFiles) services_.chooseFiles = chooseFilesWithDialog;
    setObjectName("dockFolderPanel.view");
    // Leaves the pixels around the card and the nub see-through, since paintEvent does not fill
    // the whole rectangle.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    card_ = new QWidget;
    card_->setObjectName("dockFolderPanel.card");
    outer->addWidget(card_);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new QWidget;
    header_->setObjectName("dockFolderPanel.header");
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    dot_ = new QLabel;
    dot_->setFixedSize(10, 10);
    row->addWidget(dot_);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    titleButton_ = new QToolButton;
    titleButton_->setObjectName("dockFolderPanel.title");
    titleButton_->setAutoRaise(true);
    titleButton_->setToolTip("Rename stack");
    titleButton_->setFocusPolicy(Qt::NoFocus);
    QFont headline = titleButton_->font();
    headline.setBold(true);
    titleButton_->setFont(headline);
    nameField_ = new QLineEdit;
    nameField_->setObjectName("dockFolderPanel.nameField");
    nameField_->setPlaceholderText("Stack name");
    nameField_->setFont(headline);
    nameField_->setMinimumWidth(80);
    nameField_->setMaximumWidth(220);
    // Lets eventFilter see Escape before the field handles it.
    nameField_->installEventFilter(this);
    nameField_->hide();
    countLabel_ = new QLabel;
    countLabel_->setObjectName("dockFolderPanel.count");
    QFont caption = countLabel_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    countLabel_->setFont(caption);
    countLabel_->setForegroundRole(QPalette::PlaceholderText);
    lines->addWidget(titleButton_, 0, Qt::AlignLeft);
    lines->addWidget(nameField_, 0, Qt::AlignLeft);
    lines->addWidget(countLabel_);
    row->addLayout(lines);
    row->addStretch(1);
    saveNameButton_ = panelSymbolButton("object-select", "document-save", "Save name", "saveName");
    cancelNameButton_ = panelSymbolButton("edit-clear", "process-stop", "Cancel rename", "cancelName");
    renameButton_ = panelSymbolButton("document-edit", "accessories-text-editor", "Rename stack", "rename");
    auto* addButton = panelSymbolButton("list-add", "add", "Add items", "add");
    auto* settingsButton =
        panelSymbolButton("configure", "preferences-system", "App stack settings", "settings");
    auto* closeButton = panelSymbolButton("window-close", "process-stop", "Close App stack", "close");
    for (QToolButton* button :
         {saveNameButton_, cancelNameButton_, renameButton_, addButton, settingsButton, closeButton})
        row->addWidget(button);
    column->addWidget(header_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    browser_ = new DockFolderBrowser(services_.browser);
    // The browser reports edits here instead of storing them, so they take the same path as added
    // items.
    browser_->onConfigurationChange = [this](const DockFolderConfiguration& changed) {
        updateConfiguration(changed);
    };
    // An opened entry closes the panel. The callback is looked up at the time of the call and may
    // be empty.
    browser_->onOpen = [this] {
        if (services_.onClose) services_.onClose();
    };
    column->addWidget(browser_, 1);

    connect(titleButton_, &QToolButton::clicked, this, &DockFolderPanelView::beginRename);
    connect(renameButton_, &QToolButton::clicked, this, &DockFolderPanelView::beginRename);
    connect(saveNameButton_, &QToolButton::clicked, this, &DockFolderPanelView::commitRename);
    connect(cancelNameButton_, &QToolButton::clicked, this, &DockFolderPanelView::cancelRename);
    connect(nameField_, &QLineEdit::returnPressed, this, &DockFolderPanelView::commitRename);
    connect(addButton, &QToolButton::clicked, this, &DockFolderPanelView::addItems);
    connect(settingsButton, &QToolButton::clicked, this, &DockFolderPanelView::openSettings);
    connect(closeButton, &QToolButton::clicked, this, [this] {
        if (services_.onClose) services_.onClose();
    });
    // These calls need every widget above to exist. The buttons and the field already sit in the
    // header by now; showing one without a parent would open it as a window of its own.
    setRenaming(false);
    apply(configuration_);
    // Uses the member defaults, a bottom nub and a 420 x 390 card, until the owner places the
    // panel.
    setPlacement(edge_, arrowOffset_, contentSize_);
}

// Reserves room for the nub on its own side only and fixes the card's size. With a bottom edge and
// a 320 x 449 card, the view needs 320 x 459. Fractions of the content size are cut off.
void DockFolderPanelView::setPlacement(PanelArrowEdge edge, double arrowOffset, Size contentSize) {
    edge_ = edge;
    arrowOffset_ = arrowOffset;
    contentSize_ = contentSize;
    const int nub = static_cast<int>(kArrowSize);
    // The cast relies on the constructor having installed a QVBoxLayout on this view.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->setContentsMargins(
        edge == PanelArrowEdge::leading ? nub : 0, edge == PanelArrowEdge::top ? nub : 0,
        edge == PanelArrowEdge::trailing ? nub : 0, edge == PanelArrowEdge::bottom ? nub : 0);
    card_->setFixedSize(static_cast<int>(contentSize.width), static_cast<int>(contentSize.height));
    // A new arrow offset alone changes no geometry, so the repaint has to be asked for.
    update();
}

// Reads the laid-out geometry, so the result is current only once the layout has run after a
// placement.
QRectF DockFolderPanelView::cardRect() const {
    return QRectF(card_->geometry());
}

QColor DockFolderPanelView::tint() const {
    return dockFolderTintColor(configuration_);
}

// Unlike updateConfiguration, this does not call store: the configuration comes from outside, and
// saving it would send it straight back.
void DockFolderPanelView::apply(const DockFolderConfiguration& source) {
    configuration_ = source;
    // While a rename is open, the field holds the user's draft and must not be overwritten.
    if (!renaming_) nameField_->setText(QString::fromStdString(displayName()));
    browser_->update(configuration_, std::nullopt, FolderBrowserSettings{});
    refreshHeader();
}

void DockFolderPanelView::refreshHeader() {
    titleButton_->setText(QString::fromStdString(visibleName(displayName())));
    countLabel_->setText(countedText(qsizetype(configuration_.items.size()), "item", "items") + " in stack");
    // 20 x 20 pixels at a ratio of 2 make a dot of 10 x 10 points, the fixed size of its label.
    QPixmap dot(20, 20);
    dot.setDevicePixelRatio(2);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint());
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    // The painter must let go of the pixmap before the label takes it.
    painter.end();
    dot_->setPixmap(dot);
    QColor headerTint = tint();
    // Replaces the colour's own alpha, so a see-through stack colour gives the same faint header
    // as a solid one.
    headerTint.setAlphaF(0.08F);
    header_->setAutoFillBackground(true);
    QPalette palette = header_->palette();
    palette.setColor(QPalette::Window, headerTint);
    header_->setPalette(palette);
    // The card and the nub are painted with the tint too, so a new colour needs the whole view
    // redrawn.
    update();
}

// Swaps the title and its rename button for the field with save and cancel. It leaves the field's
// text alone, which the callers set themselves.
void DockFolderPanelView::setRenaming(bool renaming) {
    renaming_ = renaming;
    titleButton_->setVisible(!renaming);
    nameField_->setVisible(renaming);
    renameButton_->setVisible(!renaming);
    saveNameButton_->setVisible(renaming);
    cancelNameButton_->setVisible(renaming);
}

void DockFolderPanelView::beginRename() {
    // Starts from the display title, so a stack with a blank name offers "App stack" for editing.
    nameField_->setText(QString::fromStdString(displayName()));
    setRenaming(true);
    // The field takes the keys once it is on screen.
    QTimer::singleShot(0, nameField_, [field = nameField_] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

// Trims the draft and stores it as the name: "  Work  " becomes "Work", while a draft of blanks
// only counts as a cancel and stores nothing.
void DockFolderPanelView::commitRename() {
    const std::string name = trimmedText(nameField_->text().toStdString());
    if (name.empty()) {
        cancelRename();
        return;
    }
    DockFolderConfiguration renamed = configuration_;
    renamed.name = name;
    // Rename mode ends and the working copy and header are updated before store, so whatever save
    // sets off finds the view in its new state.
    setRenaming(false);
    configuration_ = renamed;
    nameField_->setText(QString::fromStdString(name));
    refreshHeader();
    store(renamed);
}

void DockFolderPanelView::cancelRename() {
    nameField_->setText(QString::fromStdString(displayName()));
    setRenaming(false);
}

void DockFolderPanelView::addItems() {
    const auto chosen =
        services_.chooseFiles(this, QString::fromStdString("Add Items to " + visibleName(displayName())));
    // None means cancelled; the stack stays as it is and nothing is stored.
    if (!chosen) return;
    learnItems(
        this, *chosen,
        [this](std::vector<DockFolderItem> items) {
            // Adds to the working copy as it stands when this callback runs, not to one captured
            // when the chooser opened, so edits made in between are kept.
            updateConfiguration(configuration_.addingLearntItems(std::move(items)));
        },
        [this] { browser_->showFailure(kAddedItemsDoNotAnswer); }, browser_->pathQuestions());
}

void DockFolderPanelView::openSettings() {
    if (services_.openSettings) services_.openSettings();
}

// Takes over an edit made in this panel: shows it first, then stores it. A name draft in the field
// is left untouched.
void DockFolderPanelView::updateConfiguration(const DockFolderConfiguration& configuration) {
    configuration_ = configuration;
    browser_->update(configuration_, std::nullopt, FolderBrowserSettings{});
    refreshHeader();
    store(configuration_);
}

void DockFolderPanelView::store(const DockFolderConfiguration& configuration) {
    // Without a save callback, the change lives only in this view's working copy.
    if (services_.save) services_.save(configuration);
}

bool DockFolderPanelView::eventFilter(QObject* watched, QEvent* event) {
    // Escape in the name field closes the panel; the draft is dropped.
    if (watched == nameField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Runs before onClose, so the view has left rename mode by the time its owner acts on the
        // close.
        cancelRename();
        if (services_.onClose) services_.onClose();
        // Swallows the key so that neither the field nor a parent handles Escape a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QRegion DockFolderPanelView::shape() const {
    // Uses the same card, radius, edge, offset and arrow size as paintEvent; if they differed, the
    // window's cut would not match what is painted.
    return floatingPanelShape(cardRect(), kCardRadius, edge_, arrowOffset_, kArrowSize);
}

void DockFolderPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted first so that the card and the nub go over it.
    underlayCutPanel(painter, *this, palette().color(QPalette::Window));
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    // The opaque window colour goes down first and the 13% tint over it, so the card's colour
    // follows the palette as well as the stack.
    painter.fillPath(shape, palette().color(QPalette::Window));
    QColor cardTint = tint();
    cardTint.setAlphaF(0.13F);
    painter.fillPath(shape, cardTint);

    QColor nubTint = tint();
    // The nub gets a stronger tint than the card, 24% against 13%, again in place of the colour's
    // own alpha.
    nubTint.setAlphaF(0.24F);
    paintFloatingPanelNub(painter, card, edge_, arrowOffset_, kArrowSize, nubTint);
}

}  // namespace wharfside
