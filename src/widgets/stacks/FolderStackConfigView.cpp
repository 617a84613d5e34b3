/*
 * Builds a settings page once in its constructor and keeps it in step with a configuration held
 * behind a binding. An edit takes a fresh copy of that configuration, changes one field and hands
 * the copy to write(), which stores it, reports it and calls refresh(). refresh() also runs when
 * the page is shown and when something is learnt about a path the page displays, and it fills the
 * controls from a single snapshot. The folder card is the one part replaced rather than updated,
 * and that happens when its shown or available paths differ from the last build. Dialogs, the icon
 * picker and the loading of custom icons come from the services given by the host, and an edit
 * whose service is absent does nothing.
 */
#include "widgets/stacks/FolderStackConfigView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "controls/ColorWell.h"
#include "controls/ControlPalette.h"
#include "controls/ElidedLabel.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "dock/items/ApplicationEntries.h"
#include "dock/views/IconImage.h"
#include "dock/views/IconPicker.h"
#include "platform/CanonicalText.h"
#include "platform/FileIcons.h"
#include "platform/KnownPaths.h"
#include "platform/PathQuestions.h"
#include "platform/RawEnum.h"
#include "platform/VisibleName.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stacks/FileTransfers.h"
#include "widgets/stacks/FolderStackCards.h"

namespace wharfside {

namespace {

namespace fs = std::filesystem;

// The desktop's file manager as an application: its theme icon, else a folder.
QImage folderStackFileManagerIcon() {
    // Asked for at 128 pixels although the page shows it at 36, so the picture is scaled down from
    // a larger one.
    const QIcon icon = QIcon::fromTheme("system-file-manager");
    if (!icon.isNull()) return icon.pixmap(128, 128).toImage();
    return stackFolderIcon();
}

// A flat button that reads as a link. The accent is worked out from the button's own palette when
// it is made and set for the ButtonText role alone, so the other roles stay as inherited.
QPushButton* folderStackLinkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QPalette link = button->palette();
    link.setColor(QPalette::ButtonText, ControlPalette{button->palette()}.accentText());
    button->setPalette(link);
    return button;
}

// A button of the folder list: a symbol and a title on a rounded plate, orange when it destroys,
// deeper under the pointer.
class FolderStackPillButton final : public StackHoverButton {
  public:
    // The title is kept as the button's own text, which sizeHint() and paintEvent() both read
    // back. The symbol's name is copied into a string, so the caller's pointer need not outlive
    // the call.
    FolderStackPillButton(const char* symbol, const QString& title, bool destructive, QWidget* parent)
        : StackHoverButton(parent), symbol_(symbol), destructive_(destructive) {
        setText(title);
        setFont(textStyleFont(*this, TextStyle::subheadline, QFont::Medium));
    }

    // Width is 12 margin, 14 symbol, 8 gap, the text and 12 margin; height is the taller of symbol
    // and line plus 18. A title 70 wide in a 16 high font gives 116 by 34. paintEvent() uses the
    // same numbers, its text starting at 34 = 12 + 14 + 8, so change both together or the title is
    // cut off or sits off its place.
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {12 + 14 + 8 + metrics.horizontalAdvance(text()) + 12, std::max(14, metrics.height()) + 18};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ControlPalette colours{palette()};
        const QColor orange = stackSystemOrange();
        QColor fill = destructive_ ? orange : colours.secondary();
        // The 0.6 applies to the plain button alone: its fill is 0.042 at rest and 0.072 under the
        // pointer, while the destructive one has 0.08 and 0.14.
        fill.setAlphaF(float(destructive_ ? (isHovered() ? 0.14 : 0.08) : (isHovered() ? 0.12 : 0.07) * 0.6));
        QColor outline = destructive_ ? orange : QColor(Qt::black);
        outline.setAlphaF(destructive_ ? 0.24F : 0.06F);
        painter.setBrush(fill);
        painter.setPen(QPen(outline, 1));
        // Half a pixel in on each side, so the outline, one pixel wide and centred on the path,
        // lies wholly inside the widget instead of being clipped at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor foreground = destructive_ ? orange : colours.accent();
        const QRectF symbolBox(12, (height() - 14) / 2.0, 14, 14);
        // When the symbol is not painted by name, the settings icon of the same name is drawn into
        // the same box.
        if (!paintNamedSymbol(painter, symbol_, symbolBox, foreground))
            settingsSymbolIcon(symbol_, this).paint(&painter, symbolBox.toRect());
        // The pen still holds the faint outline colour from the plate, so it has to be set again
        // before the text is drawn.
        painter.setPen(foreground);
        painter.drawText(QRectF(34, 0, width() - 34 - 12, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

  private:
    std::string symbol_;
    bool destructive_;
};

// The folder list's tile: the symbol on a rounded plate, the plate deeper when highlighted.
QWidget* folderStackTile(const char* symbol, bool highlighted, QWidget* parent,
                         SettingsSymbolView** symbolView) {
    // The return value is the tile to lay out; the symbol inside it is handed out through
    // symbolView, which is written unconditionally and so must not be null.
    const ControlPalette colours{parent->palette()};
    auto* view = new SettingsSymbolView(symbol, highlighted ? colours.accent() : colours.secondary(), 22);
    auto* tile = new StackSettingsCard(view, 14, highlighted ? 0.10 : 0.08, 17, parent);
    tile->setFixedSize(56, 56);
    *symbolView = view;
    return tile;
}

}  // namespace

// Absent optionals are written as "nil", and the folders appear as a number: three stored paths
// give "3", blanks and repeats included, since the stored list is counted as it is.
std::string describe(const FolderStackConfiguration& c) {
    return ConfigurationText("FolderStackConfiguration")
        .field("id", c.id)
        .field("sourceFolderPaths", std::to_string(c.sourceFolderPaths.size()))
        .field("displayMode", toRaw(c.displayMode))
        .field("customVisibleName", c.customVisibleName.value_or("nil"))
        .field("iconTintColor", c.iconTintColor.value_or("nil"))
        .field("alwaysDisplayName", c.alwaysDisplayName ? "true" : "false")
        .field("customIconId", c.customIconId ? c.customIconId->toString() : "nil")
        .field("openWithAppPath", c.openWithAppPath.value_or("nil"))
        .str();
}

// Creates the controls and their connections, leaving most texts, pictures and visibility to the
// refresh() at the end. Callbacks read the configuration through the binding when they run, so
// they hold no copy that could go stale.
FolderStackConfigView::FolderStackConfigView(ConfigurationBinding<FolderStackConfiguration> configuration,
                                             OnChange onChange, StackSettingsServices services,
                                             QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      services_(std::move(services)),
      selectedTintColor_(stackSystemBlue()) {
    // What the page shows of the folders and the application follows what is learnt of them.
    connect(
        &platform::KnownPaths::shared(), &platform::KnownPaths::learnt, this,
        [this](const QString& path) {
            // The signal carries a single path and may concern one this page does not show, hence
            // the check before refreshing. Being queued, this runs later from the event loop of
            // the page's thread, not inside the code that emitted the signal.
            const FolderStackConfiguration c = configuration_.get();
            const auto paths = c.normalizedPaths();
            // Folder paths are compared in their normalized form, the application's path exactly
            // as stored.
            if (std::find(paths.begin(), paths.end(), path.toStdString()) != paths.end() ||
                c.openWithAppPath == path.toStdString())
                refresh();
        },
        Qt::QueuedConnection);
    setObjectName("folderStackConfig");
    QVBoxLayout* column = widgetSettingsPageColumn(*this, nullptr, 24);
    // The widget that carries the column is the parent of the sections below.
    QWidget* content = column->parentWidget();

    // "Display": one card per mode, list first.
    auto* modes = new QWidget(content);
    auto* modeColumn = new QVBoxLayout(modes);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    modeColumn->setSpacing(8);
    // The order of this list is the order of the cards on the page. A further mode needs an entry
    // here, or modeCard() returns null for it and no card is marked while it is set.
    for (const FolderStackDisplayMode mode : {FolderStackDisplayMode::list, FolderStackDisplayMode::grid}) {
        auto* card = new FolderStackModeCard(
            mode, false, [this, mode] { selectMode(mode); }, modes);
        // Kept with its mode so that refresh() can mark the card matching the configuration; until
        // then none is marked.
        modeCards_.emplace_back(mode, card);
        modeColumn->addWidget(card);
    }
    column->addWidget(new WidgetSettingsSection("Display", modes, content));

    // "Open Folders With": the application card and a hint.
    auto* opener = new QWidget(content);
    auto* openerColumn = new QVBoxLayout(opener);
    openerColumn->setContentsMargins(0, 0, 0, 0);
    openerColumn->setSpacing(10);
    auto* appRow = new QWidget(opener);
    auto* appLayout = new QHBoxLayout(appRow);
    appLayout->setContentsMargins(0, 0, 0, 0);
    appLayout->setSpacing(12);
    appIcon_ = new QLabel(appRow);
    appIcon_->setFixedSize(36, 36);
    appIcon_->setAlignment(Qt::AlignCenter);
    appLayout->addWidget(appIcon_);
    auto* appTexts = new QVBoxLayout;
    appTexts->setSpacing(2);
    // Both labels start empty, and refresh() fills them according to the chosen application.
    appName_ = new ElidedLabel({}, appRow);
    appName_->setObjectName("folderStackConfig.appName");
    appName_->setFont(textStyleFont(*appName_, TextStyle::subheadline, QFont::Medium));
    appDetail_ = new ElidedLabel({}, appRow, Qt::ElideMiddle);
    appDetail_->setObjectName("folderStackConfig.appDetail");
    appDetail_->setFont(textStyleFont(*appDetail_, TextStyle::caption));
    QPalette detailPalette = appDetail_->palette();
    detailPalette.setColor(QPalette::WindowText, ControlPalette{palette()}.secondary());
    appDetail_->setPalette(detailPalette);
    appTexts->addWidget(appName_);
    appTexts->addWidget(appDetail_);
    appLayout->addLayout(appTexts, 1);
    auto* useFinder = folderStackLinkButton("Use Files", appRow);
    useFinder->setObjectName("folderStackConfig.useFileManager");
    connect(useFinder, &QPushButton::clicked, this, &FolderStackConfigView::useFinder);
    useFinderButton_ = useFinder;
    // No title yet: refresh() sets "Choose App…" or "Change…", depending on whether an application
    // is stored.
    auto* chooseApp = folderStackLinkButton({}, appRow);
    chooseApp->setObjectName("folderStackConfig.chooseApplication");
    connect(chooseApp, &QPushButton::clicked, this, &FolderStackConfigView::chooseApplication);
    chooseAppButton_ = chooseApp;
    appLayout->addWidget(useFinder);
    appLayout->addWidget(chooseApp);
    openerColumn->addWidget(new StackSettingsCard(appRow, 12, 0.05, 14, opener));
    appHint_ = stackSettingsCaption(
        "Pick another file manager, such as Thunar or Dolphin, to open these folders there instead of Files.",
        opener);
    openerColumn->addWidget(appHint_);
    column->addWidget(new WidgetSettingsSection("Open Folders With", opener, content));

    // "Appearance": the custom icon, the name under the icon and the tint.
    auto* looks = new QWidget(content);
    auto* looksColumn = new QVBoxLayout(looks);
    looksColumn->setContentsMargins(0, 0, 0, 0);
    looksColumn->setSpacing(12);
    auto* iconRow = new QWidget(looks);
    auto* iconLayout = new QHBoxLayout(iconRow);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setSpacing(14);
    previewIcon_ = new QLabel;
    previewIcon_->setObjectName("folderStackConfig.preview");
    previewIcon_->setAlignment(Qt::AlignCenter);
    auto* preview = new StackSettingsCard(previewIcon_, 12, 0.08, 8, iconRow);
    preview->setFixedSize(48, 48);
    iconLayout->addWidget(preview);
    auto* iconTexts = new QVBoxLayout;
    iconTexts->setSpacing(4);
    iconTexts->addWidget(stackSettingsTitle("Custom icon", TextStyle::headline, iconRow));
    iconStatus_ = stackSettingsCaption({}, iconRow);
    iconTexts->addWidget(iconStatus_);
    iconLayout->addLayout(iconTexts, 1);
    // Shown by refresh() while a custom icon id is stored, and hidden otherwise.
    auto* revert = new QPushButton("Revert", iconRow);
    revert->setObjectName("folderStackConfig.revertIcon");
    connect(revert, &QPushButton::clicked, this, &FolderStackConfigView::revertCustomIcon);
    revertButton_ = revert;
    auto* change = new QPushButton(iconRow);
    change->setObjectName("folderStackConfig.changeIcon");
    connect(change, &QPushButton::clicked, this, &FolderStackConfigView::showIconPicker);
    changeIconButton_ = change;
    iconLayout->addWidget(revert);
    iconLayout->addWidget(change);
    looksColumn->addWidget(new StackSettingsCard(iconRow, 16, 0.05, 16, looks));

    auto* nameContent = new QWidget;
    auto* nameColumn = new QVBoxLayout(nameContent);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(8);
    nameColumn->addWidget(
        stackSettingsCaption("Leave the custom name blank to use the selected folder name, or "
                             "\"Folder Stack\" for multi-folder stacks.",
                             nameContent));
    nameField_ = new QLineEdit(nameContent);
    nameField_->setObjectName("folderStackConfig.customVisibleName");
    nameField_->setPlaceholderText("Custom visible name (optional)");
    // textEdited comes from the user's typing and not from setText(). With textChanged, the
    // setText() in refresh() would lead back into setCustomVisibleName() and write the
    // configuration again.
    connect(nameField_, &QLineEdit::textEdited, this, &FolderStackConfigView::setCustomVisibleName);
    nameColumn->addWidget(nameField_);
    // The switch has no state of its own here: the first function reads the stored flag and the
    // second goes through write(), so it follows changes made elsewhere at the next refresh.
    nameCard_ = new FolderStackAppearanceCard(
        "Show name below icon", "Give the widget the same label treatment as a regular folder.", "textformat",
        {[this] { return configuration_.get().alwaysDisplayName; },
         [this](bool on) { setAlwaysDisplayName(on); }},
        nameContent, looks);
    looksColumn->addWidget(nameCard_);

    auto* tintContent = new QWidget;
    auto* tintRow = new QHBoxLayout(tintContent);
    tintRow->setContentsMargins(0, 0, 0, 0);
    tintRow->setSpacing(12);
    auto* tintTexts = new QVBoxLayout;
    tintTexts->setSpacing(4);
    tintTexts->addWidget(stackSettingsTitle("Tint color", TextStyle::subheadline, tintContent));
    tintTexts->addWidget(stackSettingsCaption(
        "Pick a softer color if you want it to feel closer to the system folder icon.", tintContent));
    tintRow->addLayout(tintTexts, 1);
    tintIcon_ = new QLabel(tintContent);
    tintIcon_->setFixedSize(28, 28);
    tintIcon_->setAlignment(Qt::AlignCenter);
    tintRow->addWidget(tintIcon_);
    // The well reads selectedTintColor_ and not the stored tint, so it has a colour to show even
    // when no tint is stored or its text cannot be read.
    tintWell_ = new ColorWell(
        {[this] { return selectedTintColor_; }, [this](const Color& c) { pickTintColor(c); }}, tintContent);
    tintWell_->setObjectName("folderStackConfig.tint");
    tintWell_->setAccessibleName("Tint color");
    tintWell_->setFixedSize(46, 28);
    tintRow->addWidget(tintWell_);
    // The switch counts as on when any tint text is stored, also one that does not read as a
    // colour.
    tintCard_ = new FolderStackAppearanceCard(
        "Use custom icon color", "Tint the folder icon without changing how the widget works.",
        "paintpalette",
        {[this] { return configuration_.get().iconTintColor.has_value(); },
         [this](bool on) { setTintEnabled(on); }},
        tintContent, looks);
    looksColumn->addWidget(tintCard_);
    column->addWidget(new WidgetSettingsSection("Appearance", looks, content));

    // "Folders": one card, rebuilt with the folder list.
    auto* foldersHolder = new QWidget(content);
    foldersLayout_ = new QVBoxLayout(foldersHolder);
    foldersLayout_->setContentsMargins(0, 0, 0, 0);
    // This holder stays for the life of the page; the card inside it is foldersContent_, which
    // rebuildFolders() replaces.
    foldersCard_ = foldersHolder;
    column->addWidget(new WidgetSettingsSection("Folders", foldersHolder, 14, content));

    column->addStretch(1);
    // Has to come last, because refresh() uses the controls made above without checking them for
    // null. As shownFolders_ is still unset, it also builds the first folder card.
    refresh();
}

void FolderStackConfigView::showEvent(QShowEvent* event) {
    // What the host changed while the page was away shows when it comes back.
    refresh();
    QWidget::showEvent(event);
}

// Returns null for a mode that was given no card in the constructor.
FolderStackModeCard* FolderStackConfigView::modeCard(FolderStackDisplayMode mode) const {
    for (const auto& [cardMode, card] : modeCards_)
        if (cardMode == mode) return card;
    return nullptr;
}

QImage FolderStackConfigView::folderStackIcon() const {
    const QImage folder = stackFolderIcon();
    // Should get() return by value, binding a reference to its member keeps the temporary alive
    // until the end of the function.
    const auto& tint = configuration_.get().iconTintColor;
    // With no tint, or with text that is no colour, the plain folder is returned.
    if (const auto colour = tint ? Color::fromHexString(*tint) : std::nullopt)
        return IconImage::tintedImage(folder, *colour);
    return folder;
}

// The custom icon needs a stored id, a loader and a picture that is not null. If one of them is
// missing, the folder icon is used, with its tint if there is one.
QImage FolderStackConfigView::previewIcon() const {
    const FolderStackConfiguration c = configuration_.get();
    if (c.customIconId && services_.loadCustomIcon)
        if (const auto image = services_.loadCustomIcon(*c.customIconId); image && !image->isNull())
            return *image;
    return folderStackIcon();
}

// The edits of this page end here. The callback is optional, and refresh() comes after it so that
// the page also shows what the callback may have changed in the binding.
void FolderStackConfigView::write(const FolderStackConfiguration& configuration) {
    configuration_.set(configuration);
    // Reported as the binding holds it after the write.
    if (onChange_) onChange_(configuration_.get());
    refresh();
}

// The pattern of the edits below: take the current configuration, change one field, write the
// whole. The copy must be taken at the moment of the edit, since an older one would put back the
// other fields as they were.
void FolderStackConfigView::selectMode(FolderStackDisplayMode mode) {
    FolderStackConfiguration c = configuration_.get();
    c.displayMode = mode;
    write(c);
}

// No path at all stands for the default file manager. An empty path would not do: refresh() treats
// that as a chosen application that is unavailable.
void FolderStackConfigView::useFinder() {
    FolderStackConfiguration c = configuration_.get();
    c.openWithAppPath.reset();
    write(c);
}

void FolderStackConfigView::chooseApplication() {
    if (!services_.chooseApplication) return;
    // Events may be handled while the dialog is open, and the page may be destroyed by them. The
    // guard is tested before any member is touched again.
    const QPointer<FolderStackConfigView> alive(this);
    const auto chosen = services_.chooseApplication({"Choose Application", "Choose"}, this);
    if (!alive || !chosen || chosen->empty()) return;
    // Read after the dialog rather than before it, so changes made while it was open are kept. Of
    // several chosen entries the first is taken.
    FolderStackConfiguration c = configuration_.get();
    c.openWithAppPath = chosen->front().string();
    write(c);
}

void FolderStackConfigView::setAlwaysDisplayName(bool on) {
    FolderStackConfiguration c = configuration_.get();
    c.alwaysDisplayName = on;
    write(c);
}

// Runs on each keystroke. Typing "Work " stores "Work", and a field of blanks stores no name.
// refresh() compares the trimmed field with the stored name, so the typed space stays in the field
// and the cursor is not moved by a setText().
void FolderStackConfigView::setCustomVisibleName(const QString& text) {
    FolderStackConfiguration c = configuration_.get();
    std::string trimmed = trimmedText(text.toStdString());
    c.customVisibleName = trimmed.empty() ? std::nullopt : std::optional(std::move(trimmed));
    write(c);
}

// Turning the tint on stores the colour the well shows; turning it off drops the text. The
// refresh() after that sets the well back to blue, so red switched off and on again comes back as
// blue.
void FolderStackConfigView::setTintEnabled(bool on) {
    FolderStackConfiguration c = configuration_.get();
    if (on)
        c.iconTintColor = selectedTintColor_.hexString();
    else
        c.iconTintColor.reset();
    write(c);
}

// Picking a colour also turns the tint on, as it stores a text where there may have been none. If
// that text is new, the sync in write()'s refresh() reads it back, and selectedTintColor_ ends as
// the colour the text stands for.
void FolderStackConfigView::pickTintColor(const Color& color) {
    selectedTintColor_ = color;
    FolderStackConfiguration c = configuration_.get();
    c.iconTintColor = color.hexString();
    write(c);
}

// Drops the id from the configuration; the picture itself is not deleted here.
void FolderStackConfigView::revertCustomIcon() {
    selectCustomIcon(std::nullopt);
}

// No id means the folder icon. Both the picker's answer and "Revert" come through here.
void FolderStackConfigView::selectCustomIcon(const std::optional<Uuid>& id) {
    FolderStackConfiguration c = configuration_.get();
    c.customIconId = id;
    write(c);
}

void FolderStackConfigView::showIconPicker() {
    // The answer arrives through the callback, possibly after the page is gone, so the callback
    // holds a guarded pointer and not a bare one.
    if (!services_.iconPicker) return;
    // The sheet shows the folder icon, tinted or not, also while a custom icon is set.
    services_.iconPicker->present({"Folder Stack", "Folder Stack", folderStackIcon(),
                                   configuration_.get().customIconId, std::nullopt,
                                   [page = QPointer(this)](std::optional<Uuid> id) {
                                       if (page) page->selectCustomIcon(id);
                                   }});
}

// Extends the list, where selectFolders() replaces it. A dialog without an answer writes nothing.
void FolderStackConfigView::addFolders() {
    if (!services_.chooseFolders) return;
    const QPointer<FolderStackConfigView> alive(this);
    const auto chosen = services_.chooseFolders({"Add Folders", "Add"}, this);
    if (!alive || !chosen) return;
    // Taken after the dialog has closed, so the chosen folders are added to the list as it is by
    // then.
    FolderStackConfiguration c = configuration_.get();
    // The shown list, then the chosen folders: blanks and repeats of the stored list go.
    std::vector<std::string> paths = FolderStackConfiguration::normalizedFolderPaths(c.sourceFolderPaths);
    for (const auto& path : *chosen) paths.push_back(path.string());
    // Normalized once more, because a chosen folder may already be in the list.
    c.sourceFolderPaths = FolderStackConfiguration::normalizedFolderPaths(paths);
    write(c);
}

// Used by the button of the empty card. The stored list is not read: the chosen folders take its
// place, including any blank entries that were still stored behind the empty card.
void FolderStackConfigView::selectFolders() {
    if (!services_.chooseFolders) return;
    const QPointer<FolderStackConfigView> alive(this);
    const auto chosen = services_.chooseFolders({"Select Folders", "Choose"}, this);
    if (!alive || !chosen) return;
    FolderStackConfiguration c = configuration_.get();
    std::vector<std::string> paths;
    for (const auto& path : *chosen) paths.push_back(path.string());
    c.sourceFolderPaths = FolderStackConfiguration::normalizedFolderPaths(paths);
    write(c);
}

// For the row "/a", the stored entries "/a" and " /a " both go; removing one alone would leave the
// row standing. The path may be the string captured in the row's own callback, and it is not used
// after write(), which can retire that row.
void FolderStackConfigView::removeFolder(const std::string& path) {
    FolderStackConfiguration c = configuration_.get();
    // Rows show trimmed paths: every stored spelling of the row's folder goes with it.
    std::erase_if(c.sourceFolderPaths,
                  [&](const std::string& raw) { return canonicallyEqual(trimmedText(raw), path); });
    write(c);
}

void FolderStackConfigView::requestClearAll() {
    // One question at a time. The guarded pointer turns null by itself once the closed box has
    // been deleted, and from then on a new one can be opened.
    if (clearConfirmation_) return;
    auto* alert = new QMessageBox(this);
    alert->setObjectName("folderStackConfig.clearConfirmation");
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle("Clear all folders?");
    alert->setText("Clear all folders?");
    alert->setInformativeText("You're about to clear all selected folders from this widget.");
    QPushButton* clear = alert->addButton("Clear All", QMessageBox::DestructiveRole);
    alert->addButton(QMessageBox::Cancel);
    // Cancel is the default, so pressing Enter by habit leaves the folders in place.
    alert->setDefaultButton(QMessageBox::Cancel);
    // Either button closes the question, and it goes.
    connect(alert, &QDialog::finished, alert, &QObject::deleteLater);
    // Compared by pointer with the one destructive button; Cancel or closing the box changes
    // nothing.
    connect(alert, &QMessageBox::buttonClicked, this, [this, clear](QAbstractButton* button) {
        if (button == clear) clearAllFolders();
    });
    clearConfirmation_ = alert;
    // open() returns at once, unlike exec(), so the answer is handled by the connections above and
    // they must be made first.
    alert->open();
}

QMessageBox* FolderStackConfigView::clearConfirmation() const {
    return clearConfirmation_.data();
}

// Clears without asking; the question belongs to requestClearAll(). The name, icon, tint and
// application stay as they are.
void FolderStackConfigView::clearAllFolders() {
    FolderStackConfiguration c = configuration_.get();
    c.sourceFolderPaths.clear();
    write(c);
}

// Reads the stored tint into the well's colour, but just when its text has changed since the last
// time. The two levels of optional differ: an empty outer one means not yet synced, an empty inner
// one means synced with no tint. On the first call without a tint the outer one is empty, so the
// test fails and blue is set.
void FolderStackConfigView::syncSelectedTintColor(const FolderStackConfiguration& configuration) {
    if (syncedTint_ && *syncedTint_ == configuration.iconTintColor) return;
    syncedTint_ = configuration.iconTintColor;
    // A tint that reads as no colour shows as blue; its text stays until a colour is picked.
    const auto colour =
        configuration.iconTintColor ? Color::fromHexString(*configuration.iconTintColor) : std::nullopt;
    selectedTintColor_ = colour.value_or(stackSystemBlue());
}

// Brings the page in line with the configuration and does not write to it, so write() can call it
// without starting a loop. The tint is synced first because the well repainted further down reads
// selectedTintColor_.
void FolderStackConfigView::refresh() {
    const FolderStackConfiguration c = configuration_.get();
    syncSelectedTintColor(c);
    for (const auto& [mode, card] : modeCards_) card->setSelected(mode == c.displayMode);

    // By what a question thread learnt of the entry, named as the installed applications name it:
    // the page never reads the disk.
    const bool appExists =
        c.openWithAppPath && !c.openWithAppPath->empty() &&
        platform::KnownPaths::shared().state(*c.openWithAppPath) != platform::PathState::missing;
    // Any state other than missing counts as present, so a path not yet looked into is not
    // reported as unavailable. If it turns out to be missing, the learnt signal brings another
    // refresh. A stored but empty path counts as unavailable.
    if (!c.openWithAppPath) {
        appName_->setText("Files");
        appDetail_->setText("Default file manager");
    } else {
        const std::string path = *c.openWithAppPath;
        // The entry's name is read away from the main thread; its file name stands in meanwhile.
        if (appExists && (!openerName_ || openerName_->first != path)) {
            // Asked once per entry: its file name until the answer.
            openerName_ = std::pair(path, std::filesystem::path(path).stem().string());
            platform::askAboutPath<std::string>(
                platform::PathQuestions::shared(), this, {path},
                [path] { return applicationDisplayName(path); },
                [this, path](std::string name) {
                    openerName_ = std::pair(path, std::move(name));
                    // The answer can arrive after another choice was made; the label then stays
                    // with the newer entry.
                    if (configuration_.get().openWithAppPath == path)
                        appName_->setText(QString::fromStdString(visibleName(openerName_->second)));
                },
                {});
        }
        // When the application counts as present, the block above has made openerName_ belong to
        // this path. Otherwise it may be empty or belong to an earlier entry, but then "App
        // unavailable" is shown and the name is not used.
        const std::string name = openerName_ ? openerName_->second : std::string();
        appName_->setText(appExists ? QString::fromStdString(visibleName(name)) : QString("App unavailable"));
        appDetail_->setText(QString::fromStdString(visibleName(*c.openWithAppPath)));
    }
    // The file manager's icon stands both for no chosen application and for one that is
    // unavailable; the texts beside it tell the two apart.
    if (appExists)
        // Read on a file reader; the picture follows when it is in.
        platform::FileIcons::shared().requestIcon(*c.openWithAppPath, appIcon_,
                                                  [this, path = *c.openWithAppPath](const QImage& image) {
                                                      // Another application may have been chosen meanwhile.
                                                      if (configuration_.get().openWithAppPath == path)
                                                          appIcon_->setPixmap(stackSettingsPixmap(image, 36));
                                                  });
    else
        appIcon_->setPixmap(stackSettingsPixmap(folderStackFileManagerIcon(), 36));
    // Shown for an unavailable application too, so the user can still go back to the default.
    useFinderButton_->setVisible(c.openWithAppPath.has_value());
    chooseAppButton_->setText(c.openWithAppPath ? "Change\u2026" : "Choose App\u2026");

    previewIcon_->setPixmap(stackSettingsPixmap(previewIcon(), 32));
    // The text and the two buttons go by the stored id, not by whether its picture could be
    // loaded.
    iconStatus_->setText(c.customIconId ? "Using a custom icon" : "Use the folder icon");
    revertButton_->setVisible(c.customIconId.has_value());
    changeIconButton_->setText(c.customIconId ? "Change..." : "Change Icon...");

    // The card reads its switch through the getter given in the constructor, so it has to be
    // refreshed after the configuration has been stored.
    nameCard_->refresh();
    // The field keeps what is typed around the stored name.
    if (trimmedText(nameField_->text().toStdString()) != c.customVisibleName.value_or(""))
        nameField_->setText(QString::fromStdString(c.customVisibleName.value_or("")));
    tintCard_->refresh();
    tintIcon_->setPixmap(stackSettingsPixmap(folderStackIcon(), 28));
    // The well is handed no colour; a repaint is enough, since it gets the colour through its
    // getter.
    tintWell_->update();

    const auto shown = FolderStackConfiguration::normalizedFolderPaths(c.sourceFolderPaths);
    auto available = c.availableFolderPaths();
    // Both lists are compared: a folder can become unavailable while the shown list stays the
    // same, and its row must then change. Other edits, such as typing a name, leave the rows and
    // buttons alone.
    if (!shownFolders_ || shownFolders_->first != shown || shownFolders_->second != available)
        rebuildFolders(c);
}

// Replaces the whole folder card and records the two lists it was built from, which refresh()
// compares against next time.
void FolderStackConfigView::rebuildFolders(const FolderStackConfiguration& configuration) {
    const auto shown = FolderStackConfiguration::normalizedFolderPaths(configuration.sourceFolderPaths);
    const auto available = configuration.availableFolderPaths();
    shownFolders_ = std::pair(shown, available);
    // A row's own button may have started this: the old card goes once its click is over.
    if (foldersContent_) {
        foldersLayout_->removeWidget(foldersContent_);
        foldersContent_->hide();
        foldersContent_->deleteLater();
    }
    // These pointers lead into the old card, which is about to be deleted, so they are dropped
    // now. The branch below sets the buttons that exist in the new card; the title and the tile's
    // symbol are not reset here because both branches set them.
    rows_.clear();
    selectFoldersButton_ = addFoldersButton_ = clearAllButton_ = nullptr;
    // Has no parent until it is put into the new card at the end.
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Decided by the normalized list, so a stored list of nothing but blanks also gets the empty
    // card.
    if (shown.empty()) {
        header->addWidget(folderStackTile("folder.badge.questionmark", false, inner, &foldersTileSymbol_));
        foldersTitle_ = stackSettingsTitle("No folders selected", TextStyle::headline, inner);
        texts->addWidget(foldersTitle_);
        texts->addWidget(stackSettingsCaption(
            "Pick one or more folders. Folder Stack will show those folders together under one icon.",
            inner));
        header->addLayout(texts, 1);
        column->addLayout(header);
        auto* select = new FolderStackPillButton("folder.badge.plus", "Add Folders", false, inner);
        select->setObjectName("folderStackConfig.selectFolders");
        connect(select, &QAbstractButton::clicked, this, &FolderStackConfigView::selectFolders);
        selectFoldersButton_ = select;
        column->addWidget(select, 0, Qt::AlignLeft);
    } else {
        // One folder gives "folder.fill", two or more the symbol with the plus badge.
        header->addWidget(folderStackTile(shown.size() > 1 ? "folder.fill.badge.plus" : "folder.fill", true,
                                          inner, &foldersTileSymbol_),
                          0, Qt::AlignTop);
        foldersTitle_ = stackSettingsTitle(QString::fromStdString(configuration.selectionSummary()),
                                           TextStyle::headline, inner);
        texts->addWidget(foldersTitle_);
        texts->addWidget(stackSettingsCaption(
            "Pick folders from one place or mix folders from different locations.", inner));
        header->addLayout(texts, 1);
        auto* add = new FolderStackPillButton("folder.badge.plus", "Add Folders", false, inner);
        add->setObjectName("folderStackConfig.addFolders");
        connect(add, &QAbstractButton::clicked, this, &FolderStackConfigView::addFolders);
        addFoldersButton_ = add;
        auto* clear = new FolderStackPillButton("xmark", "Clear All", true, inner);
        clear->setObjectName("folderStackConfig.clearAll");
        connect(clear, &QAbstractButton::clicked, this, &FolderStackConfigView::requestClearAll);
        clearAllButton_ = clear;
        header->addWidget(add, 0, Qt::AlignTop);
        header->addWidget(clear, 0, Qt::AlignTop);
        column->addLayout(header);
        auto* list = new QVBoxLayout;
        list->setSpacing(8);
        // Each row is marked by whether its path is among the available ones. The callback takes
        // its own copy of the path, since the list it comes from ends with this function while the
        // row lives on.
        for (const std::string& path : shown) {
            const bool valid = std::find(available.begin(), available.end(), path) != available.end();
            auto* row = new SourceFolderRow(
                path, valid, [this, path] { removeFolder(path); }, inner);
            rows_.push_back(row);
            list->addWidget(row);
        }
        column->addLayout(list);
    }
    // The holder is the card's parent and so owns it, with everything inside; keeping it in
    // foldersContent_ lets the next rebuild take it out.
    foldersContent_ = new StackSettingsCard(inner, 16, 0.05, 16, foldersCard_);
    foldersLayout_->addWidget(foldersContent_);
}

}  // namespace wharfside
