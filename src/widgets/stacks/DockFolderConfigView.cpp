/*
 * Builds the settings page of an app stack and keeps its controls in step with the configuration
 * behind the binding. An edit reads the whole configuration from the binding, changes one part and
 * passes it to report, which stores it, tells the host and calls refresh. Refresh then fills the
 * controls from what the binding holds, and rebuilds the entries' rows only when the entries
 * differ from those shown. The constructor creates the controls before its own call of refresh,
 * because refresh uses them without null checks. Rows are dragged inside a list that watches their
 * mouse events and reports a move as two offsets.
 */
#include "widgets/stacks/DockFolderConfigView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ColorWell.h"
#include "controls/ControlPalette.h"
#include "controls/CountedText.h"
#include "controls/SegmentedPicker.h"
#include "controls/TextStyle.h"
#include "dock/views/IconImage.h"
#include "dock/views/IconPicker.h"
#include "platform/Applications.h"
#include "platform/CanonicalText.h"
#include "platform/RawEnum.h"
#include "widgets/core/PathNotAnswering.h"
#include "widgets/core/WidgetSettingsControls.h"
#include "widgets/stacks/DockFolderConfigItemRow.h"

namespace wharfside {

namespace {

QString dockFolderCountText(std::size_t count) {
    return countedText(qsizetype(count), "item", "items");
}

// The rows of the entries, 8 apart. A row dragged with the mouse goes where it is let go: between
// the rows whose middles lie above and below the pointer, shown by a line in the gap meanwhile.
class DockFolderRowList final : public QWidget {
  public:
    using Move = std::function<void(std::size_t from, std::size_t to)>;

    DockFolderRowList(Move move, QWidget* parent) : QWidget(parent), move_(std::move(move)) {
        setObjectName("dockFolderConfig.itemList");
        layout_ = new QVBoxLayout(this);
        // The 4 above the first row and below the last leave room for the drop line at either end
        // of the list.
        layout_->setContentsMargins(0, 4, 0, 4);
        layout_->setSpacing(8);
    }

    // Rows must be added in the order of the configuration's entries: a row's index in rows_ is
    // the offset that a drag reports.
    void addRow(QWidget* row) {
        layout_->addWidget(row);
        row->installEventFilter(this);
        rows_.push_back(row);
    }

  protected:
    // Turns the mouse events of a row into a drag: a left press remembers the row, moves past the
    // start distance set the target, and the release reports both. Events that a row's buttons
    // accept never reach the row, so those clicks start no drag.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto found = std::find(rows_.begin(), rows_.end(), watched);
        if (found == rows_.end()) return false;
        auto* row = *found;
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() != Qt::LeftButton) return false;
                pressed_ = std::size_t(found - rows_.begin());
                // Kept in the list's coordinates, as are the later positions, so that they can be
                // compared with each other and with the rows' geometry.
                pressPoint_ = row->mapTo(this, press->position().toPoint());
                return true;
            }
            case QEvent::MouseMove: {
                const auto* move = static_cast<QMouseEvent*>(event);
                if (!pressed_ || !(move->buttons() & Qt::LeftButton)) return false;
                const QPoint at = row->mapTo(this, move->position().toPoint());
                // The distance counts only until a target is set. After that each move is
                // followed, also back near the point of the press, so a drag can still be brought
                // home.
                if (!target_ && (at - pressPoint_).manhattanLength() < QApplication::startDragDistance())
                    return true;
                target_ = destination(at.y());
                setCursor(Qt::ClosedHandCursor);
                update();
                return true;
            }
            case QEvent::MouseButtonRelease: {
                if (!pressed_) return false;
                // Both offsets are copied and the drag's state is cleared before the callback
                // runs, because the callback makes the page replace this very list.
                const auto from = *pressed_;
                // Still empty when the pointer never went past the start distance, so a plain
                // click on a row moves nothing.
                const auto to = target_;
                pressed_.reset();
                target_.reset();
                unsetCursor();
                update();
                // The page rebuilds its rows from the move; this list goes later, not now.
                if (to && move_) move_(from, *to);
                return true;
            }
            default:
                return false;
        }
    }

    void paintEvent(QPaintEvent*) override {
        // No line is drawn until a drag has begun.
        if (!target_ || rows_.empty()) return;
        // Target 0 lies above the first row; any other target n lies below row n - 1. As bottom()
        // is the last pixel row inside the row, adding 4.5 lands near the middle of the gap of 8.
        const double y = *target_ == 0
                             ? rows_.front()->geometry().top() - 4.0
                             : rows_[std::min(*target_, rows_.size()) - 1]->geometry().bottom() + 4.5;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ControlPalette{palette()}.accent(), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(4, y), QPointF(width() - 4, y));
    }

  private:
    // The offset before which a row let go at the height goes: the number of rows whose middles
    // lie above it.
    std::size_t destination(int y) const {
        // The dragged row is counted too, for the offset refers to the list before the move. With
        // middles at 28, 84 and 140, letting row 0 go at y = 100 gives 2, and A, B, C becomes B,
        // A, C. Letting it go at y = 50 gives 1, which leaves the order as it was.
        std::size_t offset = 0;
        for (const QWidget* row : rows_)
            if (row->geometry().center().y() < y) ++offset;
        return offset;
    }

    Move move_;
    QVBoxLayout* layout_;
    // In the order shown. The rows belong to this list as their parent widget; these pointers only
    // look them up.
    std::vector<QWidget*> rows_;
    // The index of the row under the left press, held until the release.
    std::optional<std::size_t> pressed_;
    QPoint pressPoint_;
    // Empty until the press has become a drag; paintEvent and the release both take that as "no
    // drag".
    std::optional<std::size_t> target_;
};

}  // namespace

std::string describe(const DockFolderConfiguration& c) {
    return ConfigurationText("DockFolderConfiguration")
        .field("id", c.id)
        .field("name", c.name)
        .field("colorHex", c.colorHex)
        .field("items", std::to_string(c.items.size()))
        .field("gridDensity", toRaw(c.gridDensity))
        .field("gridSize", std::to_string(c.gridSize))
        .field("alwaysDisplayName", c.alwaysDisplayName ? "true" : "false")
        .field("customIconId", c.customIconId ? c.customIconId->toString() : "nil")
        .field("iconStyle", toRaw(c.iconStyle))
        .str();
}

// Lays out the three sections with their texts still open where they depend on the configuration,
// and connects the controls to the public setters. The values come from refresh at the end.
DockFolderConfigView::DockFolderConfigView(ConfigurationBinding<DockFolderConfiguration> configuration,
                                           OnChange onChange, StackSettingsServices services, QWidget* parent)
    : QWidget(parent),
      configuration_(std::move(configuration)),
      onChange_(std::move(onChange)),
      services_(std::move(services)),
      selectedColor_(stackSystemBlue()) {
    setObjectName("dockFolderConfig");
    QVBoxLayout* column = widgetSettingsPageColumn(*this, nullptr, 22);
    QWidget* content = column->parentWidget();

    // "App stack": the preview beside the name, then the colour.
    auto* stackRows = new QWidget(content);
    auto* stackColumn = new QVBoxLayout(stackRows);
    stackColumn->setContentsMargins(0, 0, 0, 0);
    stackColumn->setSpacing(14);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(14);
    preview_ = new DockFolderConfigIconPreview(stackRows);
    nameRow->addWidget(preview_, 0, Qt::AlignVCenter);
    nameField_ = new QLineEdit(stackRows);
    nameField_->setObjectName("dockFolderConfig.name");
    nameField_->setPlaceholderText("Stack name");
    nameField_->setToolTip("Shown in the Manager items list and when you hover over the stack in the dock.");
    // textEdited is emitted for the user's typing but not for setText, so refresh can fill the
    // field without writing the name back.
    connect(nameField_, &QLineEdit::textEdited, this, &DockFolderConfigView::setName);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(6);
    nameColumn->addWidget(stackSettingsTitle("Name", TextStyle::headline, stackRows));
    nameColumn->addWidget(nameField_);
    nameRow->addLayout(nameColumn, 1);
    stackColumn->addLayout(nameRow);
    auto* colorRow = new QHBoxLayout;
    colorRow->setSpacing(12);
    colorRow->addWidget(
        stackSettingsColumn(
            {stackSettingsTitle("Stack color", TextStyle::subheadline, stackRows),
             stackSettingsCaption("The color tints the dock icon and the panel's accent.", stackRows)},
            4, stackRows),
        1);
    // The well keeps asking for selectedColor_ through the first function, which is why refresh
    // only has to repaint it after a change of colour.
    colorWell_ = new ColorWell({[this] { return selectedColor_; }, [this](const Color& c) { pickColor(c); }},
                               stackRows);
    colorWell_->setObjectName("dockFolderConfig.color");
    colorWell_->setAccessibleName("Stack color");
    colorWell_->setFixedSize(46, 28);
    colorRow->addWidget(colorWell_);
    stackColumn->addLayout(colorRow);
    column->addWidget(
        new WidgetSettingsSection("App stack", new StackSettingsCard(stackRows, 12, 0.06, 16), content));

    // "Appearance".
    auto* looks = new QWidget(content);
    auto* looksColumn = new QVBoxLayout(looks);
    looksColumn->setContentsMargins(0, 0, 0, 0);
    looksColumn->setSpacing(14);
    // The index follows the order of the two titles; refresh maps the style back with the same
    // numbers, so the three must change together.
    stylePicker_ = new SegmentedPicker({"Icon view", "Folder view"}, "Style", [this](int index) {
        setIconStyle(index == 0 ? DockFolderIconStyle::iconView : DockFolderIconStyle::folderView);
    });
    looksColumn->addWidget(stackSettingsColumn(
        {stackSettingsTitle("Style", TextStyle::subheadline, looks), stylePicker_}, 8, looks));
    nameToggle_ = new QCheckBox("Show name below dock icon", looks);
    nameToggle_->setObjectName("dockFolderConfig.alwaysDisplayName");
    // Connected to clicked, not toggled: refresh calls setChecked, which emits toggled but not
    // clicked, and so causes no edit.
    connect(nameToggle_, &QCheckBox::clicked, this, &DockFolderConfigView::setAlwaysDisplayName);
    looksColumn->addWidget(nameToggle_);
    // Comfortable is 0 and compact is 1, here as in refresh.
    densityPicker_ = new SegmentedPicker({"Comfortable", "Compact"}, "Grid density", [this](int index) {
        setGridDensity(index == 0 ? DockFolderGridDensity::comfortable : DockFolderGridDensity::compact);
    });
    looksColumn->addWidget(stackSettingsColumn(
        {stackSettingsTitle("Grid density", TextStyle::subheadline, looks), densityPicker_}, 8, looks));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(8);
    auto* sizeLabel = new QLabel("Grid size", looks);
    gridSizePicker_ = new QComboBox(looks);
    gridSizePicker_->setObjectName("dockFolderConfig.gridSize");
    gridSizePicker_->setAccessibleName("Grid size");
    gridSizePicker_->setToolTip(
        "Columns and visible rows. The panel fits the current screen; larger folders scroll.");
    // Both limits are offered. Each entry carries its size as data, so choosing and finding go by
    // the size and not by the position in the box.
    for (std::int64_t size = DockFolderConfiguration::kMinimumGridSize;
         size <= DockFolderConfiguration::kMaximumGridSize; ++size)
        gridSizePicker_->addItem(QString("%1 \u00D7 %1").arg(size), qlonglong(size));
    // activated is emitted only when the user chooses, not when refresh sets the index.
    connect(gridSizePicker_, &QComboBox::activated, this,
            [this](int index) { setGridSize(gridSizePicker_->itemData(index).toLongLong()); });
    sizeLabel->setBuddy(gridSizePicker_);
    sizeRow->addWidget(sizeLabel);
    sizeRow->addWidget(gridSizePicker_);
    sizeRow->addStretch(1);
    looksColumn->addLayout(sizeRow);
    auto* divider = new QFrame(looks);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    looksColumn->addWidget(divider);
    auto* iconRow = new QHBoxLayout;
    iconRow->setSpacing(12);
    customIconStatus_ = stackSettingsCaption({}, looks);
    iconRow->addWidget(
        stackSettingsColumn(
            {stackSettingsTitle("Custom icon", TextStyle::subheadline, looks), customIconStatus_}, 4, looks),
        1);
    auto* revert = new QPushButton("Revert", looks);
    revert->setObjectName("dockFolderConfig.revertIcon");
    connect(revert, &QPushButton::clicked, this, &DockFolderConfigView::revertCustomIcon);
    revertButton_ = revert;
    auto* change = new QPushButton(looks);
    change->setObjectName("dockFolderConfig.changeIcon");
    connect(change, &QPushButton::clicked, this, &DockFolderConfigView::showIconPicker);
    changeIconButton_ = change;
    iconRow->addWidget(revert);
    iconRow->addWidget(change);
    looksColumn->addLayout(iconRow);
    column->addWidget(
        new WidgetSettingsSection("Appearance", new StackSettingsCard(looks, 12, 0.06, 16), content));

    // "Items": the count and the add button over the notice or the rows.
    itemsArea_ = new QWidget(content);
    itemsLayout_ = new QVBoxLayout(itemsArea_);
    itemsLayout_->setContentsMargins(0, 0, 0, 0);
    itemsLayout_->setSpacing(14);
    auto* header = new QHBoxLayout;
    countLabel_ = stackSettingsTitle({}, TextStyle::headline, itemsArea_);
    countLabel_->setObjectName("dockFolderConfig.count");
    header->addWidget(
        stackSettingsColumn({countLabel_, stackSettingsCaption(
                                              "Drop items onto the dock icon or add them here.", itemsArea_)},
                            4, itemsArea_),
        1);
    auto* add = new QPushButton(settingsSymbolIcon("plus", this), "Add Items", itemsArea_);
    add->setObjectName("dockFolderConfig.addItems");
    connect(add, &QPushButton::clicked, this, &DockFolderConfigView::addItems);
    addItemsButton_ = add;
    header->addWidget(add, 0, Qt::AlignVCenter);
    itemsLayout_->addLayout(header);
    column->addWidget(new WidgetSettingsSection("Items", itemsArea_, content));

    column->addStretch(1);
    // Must come last: it fills every control made above and builds the first notice or list of
    // rows.
    refresh();
}

void DockFolderConfigView::showEvent(QShowEvent* event) {
    // What the host changed while the page was away shows when it comes back.
    refresh();
    QWidget::showEvent(event);
}

QString DockFolderConfigView::displayName() const {
    const std::string trimmed = trimmedText(configuration_.get().name);
    return trimmed.empty() ? QString("App stack") : QString::fromStdString(trimmed);
}

QImage DockFolderConfigView::displayIcon() const {
    const DockFolderConfiguration c = configuration_.get();
    // An id alone is not enough: if the service is absent, returns nothing or returns a null
    // image, the tinted folder below is used, while the id stays in the configuration.
    if (c.customIconId && services_.loadCustomIcon)
        if (const auto image = services_.loadCustomIcon(*c.customIconId); image && !image->isNull())
            return *image;
    return IconImage::tintedImage(stackFolderIcon(), selectedColor_);
}

// The common end of every edit. The binding is set first, so a host that reads it from onChange_
// finds the new value. The callback gets the configuration passed in, whereas refresh reads the
// binding again and so shows what was actually stored.
void DockFolderConfigView::report(const DockFolderConfiguration& configuration) {
    configuration_.set(configuration);
    if (onChange_) onChange_(configuration);
    refresh();
}

void DockFolderConfigView::setName(const QString& text) {
    DockFolderConfiguration c = configuration_.get();
    // Stored as typed, spaces included; only displayName trims. Trimming here would make refresh
    // rewrite the field while the user types a space between two words.
    c.name = text.toStdString();
    report(c);
}

// Once stored, the text usually differs from the last one synced, so refresh reads selectedColor_
// back from it. When the text is the same, the colour set here stays.
void DockFolderConfigView::pickColor(const Color& color) {
    selectedColor_ = color;
    DockFolderConfiguration c = configuration_.get();
    c.colorHex = color.hexString();
    report(c);
}

void DockFolderConfigView::setIconStyle(DockFolderIconStyle style) {
    // Read anew for each edit, as in the other setters, so that a change the host made to another
    // field in the meantime is not overwritten.
    DockFolderConfiguration c = configuration_.get();
    c.iconStyle = style;
    report(c);
}

void DockFolderConfigView::setAlwaysDisplayName(bool on) {
    DockFolderConfiguration c = configuration_.get();
    c.alwaysDisplayName = on;
    report(c);
}

void DockFolderConfigView::setGridDensity(DockFolderGridDensity density) {
    DockFolderConfiguration c = configuration_.get();
    c.gridDensity = density;
    report(c);
}

void DockFolderConfigView::setGridSize(std::int64_t size) {
    DockFolderConfiguration c = configuration_.get();
    c.gridSize = size;
    report(c);
}

void DockFolderConfigView::revertCustomIcon() {
    selectCustomIcon(std::nullopt);
}

// Serves both the icon sheet and Revert; no id means the tinted folder, and in the icon view it
// also brings the preview's grid back.
void DockFolderConfigView::selectCustomIcon(const std::optional<Uuid>& id) {
    DockFolderConfiguration c = configuration_.get();
    c.customIconId = id;
    report(c);
}

void DockFolderConfigView::showIconPicker() {
    if (!services_.iconPicker) return;
    const QString name = displayName();
    services_.iconPicker->present({name.toStdString(), name.toStdString(), displayIcon(),
                                   configuration_.get().customIconId, std::nullopt,
                                   [page = QPointer(this)](std::optional<Uuid> id) {
                                       if (page) page->selectCustomIcon(id);
                                   }});
}

void DockFolderConfigView::addItems() {
    if (!services_.chooseItems) return;
    // The page may be destroyed while the chooser is open. The guard is tested before any member
    // is used again.
    const QPointer<DockFolderConfigView> alive(this);
    const auto chosen = services_.chooseItems({"Add Items to " + displayName(), "Add"}, this);
    // No value from the chooser ends here without a report, so the binding is not written.
    if (!alive || !chosen) return;
    // Written back also when every chosen path was already there or is gone; the paths are looked at
    // away from the main thread, and the entries join the stack as it is by then.
    learnItems(
        this, *chosen,
        [this](std::vector<DockFolderItem> items) {
            report(configuration_.get().addingLearntItems(std::move(items)));
        },
        [this] { showNotAnsweringWarning(this, "Items Not Added", kAddedItemsDoNotAnswer); });
}

// Goes by id and not by position, so a row's button removes its own entry even if the order has
// changed since the row was made. An unknown id removes nothing, yet the configuration is still
// reported.
void DockFolderConfigView::removeItem(const Uuid& id) {
    DockFolderConfiguration c = configuration_.get();
    std::erase_if(c.items, [&](const DockFolderItem& item) { return item.id == id; });
    report(c);
}

void DockFolderConfigView::revealItem(const DockFolderItem& item) {
    if (services_.applications) services_.applications->reveal(item.path);
}

void DockFolderConfigView::moveItems(const std::vector<std::size_t>& fromOffsets, std::size_t toOffset) {
    DockFolderConfiguration c = configuration_.get();
    // The qualified name is needed because this method hides the free function of the same name.
    // The target counts in the old list: moving offset 2 to 0 turns A, B, C into C, A, B.
    c.items = wharfside::moveItems(c.items, fromOffsets, toOffset);
    report(c);
}

void DockFolderConfigView::syncSelectedColor(const DockFolderConfiguration& configuration) {
    // Unchanged text leaves the colour alone, so refreshes caused by other edits do not replace
    // it. On the first call syncedColorHex_ is empty and the text is read.
    if (syncedColorHex_ == configuration.colorHex) return;
    syncedColorHex_ = configuration.colorHex;
    // A text that is no colour shows as blue and stays stored until a colour is picked.
    selectedColor_ = Color::fromHexString(configuration.colorHex).value_or(stackSystemBlue());
}

// Brings the page in line with the binding; it can be called at any time after construction and
// writes nothing back. The colour comes first, because the notice's symbol, the display icon and
// the preview are all tinted with it.
void DockFolderConfigView::refresh() {
    const DockFolderConfiguration c = configuration_.get();
    syncSelectedColor(c);
    // Set only when different: setText moves the cursor to the end and clears the undo history,
    // which would disturb typing in the middle of the name, since each keystroke leads back here.
    if (nameField_->text().toStdString() != c.name) nameField_->setText(QString::fromStdString(c.name));
    stylePicker_->setCurrent(c.iconStyle == DockFolderIconStyle::iconView ? 0 : 1);
    // The toggle is absent in the icon view; its value stays.
    nameToggle_->setVisible(c.iconStyle == DockFolderIconStyle::folderView);
    nameToggle_->setChecked(c.alwaysDisplayName);
    densityPicker_->setCurrent(c.gridDensity == DockFolderGridDensity::comfortable ? 0 : 1);
    {
        // A size this page cannot give shows no choice and stays until one is picked.
        const QSignalBlocker blocker(gridSizePicker_);
        // findData gives -1 for a size that is not in the box, and index -1 clears the choice
        // without touching the stored size.
        gridSizePicker_->setCurrentIndex(gridSizePicker_->findData(qlonglong(c.gridSize)));
    }
    customIconStatus_->setText(c.customIconId ? "Using a custom icon" : "Using tinted stack icon");
    revertButton_->setVisible(c.customIconId.has_value());
    changeIconButton_->setText(c.customIconId ? "Change..." : "Change Icon...");
    countLabel_->setText(dockFolderCountText(c.items.size()));
    // Rows survive edits that leave the entries alone, such as a keystroke in the name. The first
    // call finds shownItems_ empty and always builds, also for a stack without entries.
    if (!shownItems_ || *shownItems_ != c.items) rebuildItems(c);
    // Follows rebuildItems, which creates the symbol's label without a picture. It runs on each
    // refresh, not just after a rebuild, so that the symbol takes on a newly picked colour.
    if (emptyNotice_)
        if (auto* symbol = emptyNotice_->findChild<QLabel*>("dockFolderConfig.emptySymbol")) {
            const QImage plain = settingsSymbolIcon("folder.badge.plus", this).pixmap(56, 56).toImage();
            symbol->setPixmap(stackSettingsPixmap(IconImage::tintedImage(plain, selectedColor_), 28));
        }
    preview_->setContent(c, selectedColor_, displayIcon());
    colorWell_->update();
}

// Replaces the notice or the row list with one for the given entries. Afterwards exactly one of
// emptyNotice_ and itemList_ is set, and rows_ matches the entries in number and order.
void DockFolderConfigView::rebuildItems(const DockFolderConfiguration& configuration) {
    shownItems_ = configuration.items;
    // A row's own button may have started this: the old widgets go once its click is over.
    for (QWidget* old : {emptyNotice_, itemList_})
        if (old) {
            // Taken out of the layout and hidden at once, so that old and new never show together
            // while the deletion waits for the event loop.
            itemsLayout_->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
    // Cleared before the new widgets are made, as these pointers and rows_ would otherwise outlive
    // the widgets about to be deleted.
    emptyNotice_ = nullptr;
    itemList_ = nullptr;
    rows_.clear();
    if (configuration.items.empty()) {
        auto* notice = new QWidget(itemsArea_);
        auto* noticeColumn = new QVBoxLayout(notice);
        noticeColumn->setContentsMargins(0, 0, 0, 0);
        noticeColumn->setSpacing(10);
        auto* symbol = new QLabel(notice);
        symbol->setObjectName("dockFolderConfig.emptySymbol");
        symbol->setFixedSize(28, 28);
        noticeColumn->addWidget(symbol, 0, Qt::AlignHCenter);
        noticeColumn->addWidget(stackSettingsTitle("No items yet", TextStyle::headline, notice), 0,
                                Qt::AlignHCenter);
        auto* hint =
            stackSettingsCaption("Add apps, files, and folders to make this app stack useful.", notice);
        hint->setAlignment(Qt::AlignHCenter);
        noticeColumn->addWidget(hint);
        emptyNotice_ = new StackSettingsCard(notice, 12, 0.06, 24, itemsArea_);
        emptyNotice_->setObjectName("dockFolderConfig.emptyNotice");
        itemsLayout_->addWidget(emptyNotice_);
        return;
    }
    // The list reports a single row, so its offset becomes a list of one for moveItems.
    auto* list = new DockFolderRowList([this](std::size_t from, std::size_t to) { moveItems({from}, to); },
                                       itemsArea_);
    for (const DockFolderItem& item : configuration.items) {
        // The callbacks hold their own copies of the id and the entry and do not refer to the
        // loop's variable or to `configuration`, both of which are gone by the time of a click.
        auto* row = new DockFolderConfigItemRow(
            item, [this, id = item.id] { removeItem(id); }, [this, item] { revealItem(item); }, list);
        list->addRow(row);
        rows_.push_back(row);
    }
    itemList_ = list;
    itemsLayout_->addWidget(list);
}

}  // namespace wharfside
