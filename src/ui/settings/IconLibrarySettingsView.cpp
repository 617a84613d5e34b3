/*
 * Shows a searchable grid of stored icons and imports new ones from a file chooser, a drop or a
 * web address. State lives in the page's fields: reloadList() reads the library again, showGrid()
 * matches the cells to it, and showState() sets the buttons, spinner and result cards. Code that
 * changes a field must call the matching one afterwards. Chosen and dropped files meet in
 * importFiles() and end in finishImport(), while download() handles its own outcome. Both kinds of
 * import answer through callbacks, so the page stays usable meanwhile.
 */
#include "IconLibrarySettingsView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "controls/CountedText.h"
#include "dock/views/PathChooser.h"
#include "platform/FileDropAnswer.h"
#include "platform/FileURLs.h"
#include "platform/Paths.h"
#include "platform/Scheduler.h"
#include "ui/settings/CircleSymbolButton.h"
#include "ui/settings/IconLibraryThumbnail.h"
#include "ui/settings/InfoCard.h"
#include "ui/settings/SettingsStyle.h"
#include "ui/settings/SymbolView.h"

namespace wharfside {

namespace fs = std::filesystem;

namespace {

using SettingsStyle::TextStyle;

constexpr int kMinimumColumn = 80;
constexpr const char* kNotALocalFile = "Only files on this computer can be imported.";
constexpr const char* kNotAPicture = "Only PNG, JPEG, SVG and ICNS pictures can be imported.";
constexpr int kColumnSpacing = 8;
constexpr int kRowSpacing = 16;

// Columns at least 80 points wide filling the width, as many as fit; each cell centred in its
// column, rows as tall as their tallest cell.
class AdaptiveGridLayout final : public QLayout {
  public:
    explicit AdaptiveGridLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~AdaptiveGridLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    // The layout owns the items it is given; the destructor deletes whatever takeAt() still hands
    // out.
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        // QLayout's own loops step through the items until they get null, so an index past the end
        // has to answer null.
        return index >= 0 && index < count() ? items_[std::size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[std::size_t(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    // Moves the item of this widget to the position.
    void moveWidget(QWidget* widget, int to) {
        // The position counts after the item has been taken out. With A, B, C, moving A to 2 gives
        // B, C, A and moving C to 0 gives C, A, B. A position beyond the end means last, and a
        // widget that is not in this layout is ignored.
        const int from = indexOf(widget);
        if (from < 0 || from == to) return;
        QLayoutItem* item = items_[std::size_t(from)];
        items_.erase(items_.begin() + from);
        items_.insert(items_.begin() + std::min(to, count()), item);
        invalidate();
    }

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Measuring runs the same code as placing, only without moving anything, so the height
    // promised for a width is the height the rows then take.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override {
        // As wide as the widest cell, but at least one column. Up to a width of 167 that makes a
        // single column, so the height is then that of all cells stacked; from 168 two columns
        // fit.
        int widest = kMinimumColumn;
        for (const QLayoutItem* item : items_) widest = std::max(widest, item->sizeHint().width());
        return {widest, heightForWidth(widest)};
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

  private:
    // Places the cells row by row, or only measures them when `apply` is false, and returns the
    // height used. A width of 300 gives (300 + 8) / 88 = 3 columns of (300 - 16) / 3 = 94.67 each,
    // starting at 0, 102.67 and 205.33.
    int arrange(const QRect& rect, bool apply) const {
        // Anything narrower than one column is laid out as if it were 80 wide, so the cells may
        // then reach past the right edge.
        const int width = std::max(rect.width(), kMinimumColumn);
        const int columns = std::max(1, (width + kColumnSpacing) / (kMinimumColumn + kColumnSpacing));
        const double column = double(width - (columns - 1) * kColumnSpacing) / columns;
        int y = rect.y();
        for (std::size_t start = 0; start < items_.size(); start += std::size_t(columns)) {
            const std::size_t end = std::min(items_.size(), start + std::size_t(columns));
            int rowHeight = 0;
            for (std::size_t i = start; i < end; ++i)
                rowHeight = std::max(rowHeight, items_[i]->sizeHint().height());
            if (apply)
                for (std::size_t i = start; i < end; ++i) {
                    // Cells keep their hinted size and are not stretched: one 70 wide in a 94.67
                    // column starts 12.33 in. One wider than its column sticks out equally on both
                    // sides.
                    const QSize size = items_[i]->sizeHint();
                    const double left = rect.x() + double(i - start) * (column + kColumnSpacing);
                    items_[i]->setGeometry(
                        QRect(int(left + (column - size.width()) / 2), y, size.width(), size.height()));
                }
            // The gap goes between rows only. Two rows 100 tall measure 216, with nothing added
            // below the last.
            y += rowHeight + (end < items_.size() ? kRowSpacing : 0);
        }
        return y - rect.y();
    }

    std::vector<QLayoutItem*> items_;
};

// The dashed drop target. It takes drags that carry file addresses and hands their addresses to
// the page a turn later, so the program that dragged them is not kept waiting by the import.
class DropZone final : public QWidget {
  public:
    DropZone(IconLibrarySettingsView& page, QWidget* parent) : QWidget(parent), page_(page) {
        setObjectName("iconLibrary.dropZone");
        setAcceptDrops(true);
        setFixedHeight(120);
        auto* column = new QVBoxLayout(this);
        column->setSpacing(12);
        column->addStretch(1);
        symbol_ = new QWidget(this);
        symbol_->setFixedSize(32, 32);
        column->addWidget(symbol_, 0, Qt::AlignHCenter);
        headline_ = SettingsStyle::label("Drop image files here", TextStyle::headline, QFont::Normal,
                                         SettingsStyle::primary(*this), this);
        headline_->setAlignment(Qt::AlignCenter);
        column->addWidget(headline_);
        auto* caption =
            SettingsStyle::label(QString::fromUtf8("PNG, SVG or JPG · 512×512+ recommended"),
                                 TextStyle::caption, QFont::Normal, SettingsStyle::secondary(*this), this);
        caption->setAlignment(Qt::AlignCenter);
        column->addWidget(caption);
        column->addStretch(1);
        // The symbol is a plain child widget; eventFilter() below does its painting.
        symbol_->installEventFilter(this);
    }

    // paintEvent() and eventFilter() ask the page whether it is targeted, so the page has to set
    // its flag before calling this. The headline takes its colour from the palette, while the two
    // painted parts need an update().
    void showTargeted(bool targeted) {
        QPalette palette = headline_->palette();
        palette.setColor(QPalette::WindowText,
                         targeted ? SettingsStyle::accent(*this) : SettingsStyle::primary(*this));
        headline_->setPalette(palette);
        update();
        symbol_->update();
    }

  protected:
    static bool carriesFiles(const QMimeData* data) {
        if (!data || !data->hasUrls()) return false;
        const QList<QUrl> urls = data->urls();
        // One local file is enough to take a mixed drag; dropEvent() sorts out the rest.
        return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!carriesFiles(event->mimeData())) return;
        platform::answerFileDrop(*event, true);
        // The mark set here is taken off by dragLeaveEvent() or dropEvent(), whichever comes.
        page_.setDropTargeted(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (carriesFiles(event->mimeData())) platform::answerFileDrop(*event, true);
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { page_.setDropTargeted(false); }
    void dropEvent(QDropEvent* event) override {
        // Qt sends no leave event after a drop, so the highlight has to be taken off here.
        page_.setDropTargeted(false);
        // Only what can name a file was asked for; other addresses are not counted.
        QList<QUrl> files;
        // Empty addresses are let through so that importDroppedURLs() can report them as "(no
        // address)". A web address dragged along with a file is left out and not reported.
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile() || url.isEmpty()) files.push_back(url);
        // The pictures are copied into the library.
        platform::answerFileDrop(*event, true);
        // The addresses are copied into the call because the event and its data are gone once this
        // handler returns. The page may be gone by then as well, hence the guarded pointer.
        QMetaObject::invokeMethod(
            &page_,
            [page = QPointer(&page_), files] {
                if (page) page->importDroppedURLs(files);
            },
            Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool targeted = page_.isDropTargeted();
        const QColor accent = SettingsStyle::accent(*this);
        QPainterPath plate;
        // A pen 2 wide is drawn half on each side of its path, so an inset of 1 keeps the whole
        // border inside the widget.
        const QRectF inside = QRectF(rect()).adjusted(1, 1, -1, -1);
        plate.addRoundedRect(inside, 12, 12);
        painter.fillPath(plate, targeted ? SettingsStyle::withOpacity(accent, 0.1)
                                         : SettingsStyle::controlBackground(*this));
        QPen border(targeted ? accent : SettingsStyle::withOpacity(SettingsStyle::secondary(*this), 0.3), 2);
        // Dashes of 8 points, in units of the pen's width.
        border.setDashPattern({4, 4});
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(plate);
    }
    // The symbol: a sheet with an arrow pointing down into it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Paints symbol_ in its place. Returning true ends the handling of that paint event; all
        // other events go on to the base class.
        if (watched != symbol_ || event->type() != QEvent::Paint) return QWidget::eventFilter(watched, event);
        QPainter painter(symbol_);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint =
            page_.isDropTargeted() ? SettingsStyle::accent(*this) : SettingsStyle::secondary(*this);
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(6, 2, 20, 28), 3, 3);
        painter.fillPath(sheet, tint);
        painter.setPen(
            QPen(palette().color(QPalette::Base), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(16, 8), QPointF(16, 22));
        painter.drawLine(QPointF(11, 17), QPointF(16, 22));
        painter.drawLine(QPointF(21, 17), QPointF(16, 22));
        return true;
    }

  private:
    IconLibrarySettingsView& page_;
    QWidget* symbol_;
    QLabel* headline_;
};

// The search bar: the magnifying glass, the borderless field and its clear button, on a rounded plate.
class SearchBar final : public RoundedPlate {
  public:
    explicit SearchBar(QWidget* parent) : RoundedPlate(8, QColor(), Qt::transparent, parent) {
        // The fill is set here and not passed to the base, because the colour is looked up from
        // this widget, which must exist first.
        setFill(SettingsStyle::controlBackground(*this));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(8);
        glass_ = new QWidget(this);
        glass_->setFixedSize(14, 14);
        glass_->installEventFilter(this);
        row->addWidget(glass_, 0, Qt::AlignVCenter);
        field = new QLineEdit(this);
        field->setObjectName("iconLibrary.search");
        field->setFrame(false);
        field->setPlaceholderText("Search icons...");
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
        field->setStyleSheet("QLineEdit { background: transparent; }");
        row->addWidget(field, 1);
        clear = new CircleSymbolButton(CircleSymbolButton::Mark::cross, SettingsStyle::secondary(*this), 14,
                                       this);
        clear->setObjectName("iconLibrary.clearSearch");
        clear->setToolTip("Clear");
        row->addWidget(clear, 0, Qt::AlignVCenter);
    }

    // buildLibrary() takes these two over and connects them. Both are children of the bar and live
    // no longer than it does.
    QLineEdit* field;
    QAbstractButton* clear;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The glass is painted from outside in the same way as the drop zone's symbol.
        if (watched != glass_ || event->type() != QEvent::Paint)
            return RoundedPlate::eventFilter(watched, event);
        QPainter painter(glass_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SettingsStyle::secondary(*this), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawEllipse(QRectF(1, 1, 9, 9));
        painter.drawLine(QPointF(9, 9), QPointF(13, 13));
        return true;
    }

  private:
    QWidget* glass_;
};

// The key under which showGrid() keeps a cell. The name is part of it so that a renamed icon gets
// a new cell, since a cell is built for one item and not updated here. A missing name and an empty
// one give the same key.
std::string identity(const CustomIconLibraryItem& item) {
    return item.id.toString() + "-" + item.displayName.value_or(std::string());
}

// Makes the plural by adding "s", so it suits only nouns that form it that way.
QString plural(const char* start, int count, const char* noun) {
    return start + countedText(count, noun, QString(noun) + "s");
}

}  // namespace

// An empty chooser in the collaborators is replaced by the page's own file dialog, so
// browseFiles() can call chooseFiles_ without a test.
IconLibrarySettingsView::IconLibrarySettingsView(Collaborators c, QWidget* parent)
    : SettingsPage("Icon Library", "Manage your collection of custom icons for dock items.", std::nullopt,
                   parent),
      icons_(c.icons),
      scheduler_(c.scheduler),
      chooseFiles_(c.chooseFiles ? std::move(c.chooseFiles) : FileChooser(&chooseIconFiles)) {
    // The two sections stand 32 points apart, as far as the header stands from them.
    auto* sections = new QWidget();
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(32);
    column->addWidget(buildLibrary());
    column->addWidget(buildImport());
    addBlock(sections);
    // Has to come after both builders: it ends in showState(), which touches the clear button of
    // one section and the download button, spinner and cards of the other.
    reloadList();
}

QWidget* IconLibrarySettingsView::buildLibrary() {
    auto* section = new SettingsSection("Your Library", "Browse and manage your custom icons");
    section->content()->setSpacing(16);
    auto* content = section->content()->parentWidget();

    auto* bar = new SearchBar(content);
    search_ = bar->field;
    clearSearch_ = bar->clear;
    // Typing, setSearchText() and the clear button all arrive here through the field, which keeps
    // searchText_ equal to what it shows. The text must be stored before the reload, because
    // shownIcons() reads it.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text == searchText_) return;
        searchText_ = text;
        reloadList();
    });
    connect(clearSearch_, &QAbstractButton::clicked, this, [this] { setSearchText(QString()); });
    section->addContent(bar);

    count_ = SettingsStyle::label(QString(), TextStyle::caption, QFont::Normal,
                                  SettingsStyle::secondary(*this), content);
    count_->setObjectName("iconLibrary.count");
    section->addContent(count_);

    // Takes the place of the grid when there is nothing to show; showGrid() makes exactly one of
    // the two visible.
    empty_ = new QWidget(content);
    empty_->setObjectName("iconLibrary.empty");
    empty_->setFixedHeight(150);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new SymbolView("photo.on.rectangle.angled", 40,
                       SettingsStyle::withOpacity(SettingsStyle::secondary(*this), 0.5), 44, empty_),
        0, Qt::AlignHCenter);
    emptyTitle_ = SettingsStyle::label(QString(), TextStyle::headline, QFont::Normal,
                                       SettingsStyle::secondary(*this), empty_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyTitle_);
    emptyCaption_ = SettingsStyle::label(QString(), TextStyle::caption, QFont::Normal,
                                         SettingsStyle::secondary(*this), empty_);
    emptyCaption_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyCaption_);
    emptyColumn->addStretch(1);
    section->addContent(empty_);

    grid_ = new QWidget(content);
    grid_->setObjectName("iconLibrary.grid");
    grid_->setContentsMargins(0, 8, 0, 0);
    // Passing the parent installs the layout, and the parent then owns it. showGrid() casts
    // grid_->layout() back to this class without a check, so the type must be changed in both
    // places.
    new AdaptiveGridLayout(grid_);
    section->addContent(grid_);
    return section;
}

QWidget* IconLibrarySettingsView::buildImport() {
    auto* section = new SettingsSection("Import Icons", "Add icons to your library from files or URLs");
    section->content()->setSpacing(20);
    auto* content = section->content()->parentWidget();

    // setDropTargeted() casts this pointer back to DropZone, so nothing else may be stored in it.
    dropZone_ = new DropZone(*this, content);
    section->addContent(dropZone_);

    auto* browseRow = new QHBoxLayout();
    browse_ = new QPushButton("Browse Files...", content);
    browse_->setObjectName("iconLibrary.browse");
    browse_->setIcon(SettingsStyle::symbolIcon("folder.badge.plus"));
    connect(browse_, &QPushButton::clicked, this, [this] { browseFiles(); });
    browseRow->addWidget(browse_);
    browseRow->addStretch(1);
    section->content()->addLayout(browseRow);

    section->addContent(divider(content));

    auto* fromURL = new QWidget(content);
    auto* urlColumn = new QVBoxLayout(fromURL);
    urlColumn->setContentsMargins(0, 0, 0, 0);
    urlColumn->setSpacing(8);
    urlColumn->addWidget(SettingsStyle::label("Import from URL", TextStyle::headline, QFont::Normal,
                                              SettingsStyle::primary(*this), fromURL));
    auto* urlRow = new QHBoxLayout();
    url_ = new QLineEdit(fromURL);
    url_->setObjectName("iconLibrary.url");
    url_->setPlaceholderText("https://example.com/icon.png");
    // Keeps a copy of the address for download() and lets showState() enable the button as soon as
    // there is text.
    connect(url_, &QLineEdit::textChanged, this, [this](const QString& text) {
        urlText_ = text;
        showState();
    });
    urlRow->addWidget(url_, 1);
    download_ = new QPushButton("Download", fromURL);
    download_->setObjectName("iconLibrary.download");
    download_->setFixedWidth(80);
    connect(download_, &QPushButton::clicked, this, [this] { download(); });
    // The bar sits inside the button, in the place of its title: showState() empties the title
    // while it is visible. Its width is 64 - 8 = 56, which leaves room at both ends of a button 80
    // wide.
    auto* spinner = new QProgressBar(download_);
    spinner->setObjectName("iconLibrary.downloading");
    // A range from 0 to 0 turns a QProgressBar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(int(80 * 0.8) - 8, 8);
    spinner_ = spinner;
    auto* spinnerLayout = new QHBoxLayout(download_);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    urlRow->addWidget(download_);
    urlColumn->addLayout(urlRow);
    urlColumn->addWidget(SettingsStyle::label("Try gnome-look.org for free icon packs", TextStyle::caption,
                                              QFont::Normal, SettingsStyle::secondary(*this), fromURL));
    section->addContent(fromURL);

    // Both cards start without a message. showState() fills and shows them from errorMessage_ and
    // successMessage_.
    failureCard_ = new InfoCard("exclamationmark.triangle.fill", "Import Failed", QString(),
                                InfoCard::Style::warning, content);
    failureCard_->setObjectName("iconLibrary.failureCard");
    section->addContent(failureCard_);
    successCard_ = new InfoCard("checkmark.circle.fill", "Import Successful", QString(),
                                InfoCard::Style::success, content);
    successCard_->setObjectName("iconLibrary.successCard");
    section->addContent(successCard_);
    return section;
}

namespace {

// Registered while the program's static objects are set up, before a page can ask for it. Chosen
// files go to the import without another look at their names, so this list and
// isSupportedExtension(), which judges dropped ones, have to be changed together.
const PathChoice& kLibraryFilesChoice = PathChoices::add({"libraryIconFiles",
                                                          "Select Icon Files",
                                                          "Open",
                                                          PathChoice::Mode::openFiles,
                                                          {".png", ".svg", ".jpg", ".jpeg", ".icns"}});

}  // namespace

std::vector<fs::path> IconLibrarySettingsView::chooseIconFiles(QWidget* parent) {
    return choosePaths(parent, kLibraryFilesChoice);
}

// Looks only at the last suffix of the name, without regard to case, and never at the contents.
// "logo.PNG" passes; "icon.svg.gz" fails as ".gz", and a file named just ".png" fails because it
// counts as having no extension.
bool IconLibrarySettingsView::isSupportedExtension(const fs::path& file) {
    const QString extension = QString::fromStdString(file.extension().string()).toLower();
    return extension == ".png" || extension == ".svg" || extension == ".jpg" || extension == ".jpeg" ||
           extension == ".icns";
}

QString IconLibrarySettingsView::importedText(int count) {
    return plural("Imported ", count, "icon");
}

QString IconLibrarySettingsView::failedText(int count) {
    return plural("Failed to import ", count, "file");
}

// Without a search the list read by reloadList() is used as it is, so that must have run first.
// With a search the library is asked anew.
std::vector<CustomIconLibraryItem> IconLibrarySettingsView::shownIcons() const {
    if (searchText_.isEmpty()) return libraryItems_;
    return icons_.searchIcons(searchText_.toStdString());
}

void IconLibrarySettingsView::setSearchText(const QString& text) {
    // Goes through the field so that its textChanged handler does the work. Setting the text it
    // already has sends no signal and reloads nothing.
    search_->setText(text);
}

void IconLibrarySettingsView::setURLText(const QString& text) {
    url_->setText(text);
}

void IconLibrarySettingsView::showEvent(QShowEvent* event) {
    SettingsPage::showEvent(event);
    // The library may have changed while the page was hidden. Spontaneous show events come from
    // the window system, for instance when a minimised window is restored, and cause no reload.
    if (!event->spontaneous()) reloadList();
}

// The items are read first because showGrid() works from them.
void IconLibrarySettingsView::reloadList() {
    libraryItems_ = icons_.allIcons();
    showGrid();
    showState();
}

IconLibraryThumbnail* IconLibrarySettingsView::makeCell(const CustomIconLibraryItem& item) {
    // The callbacks hold the id by value and the page by a guarded pointer, so they depend neither
    // on the item passed in nor on the page still being there.
    const Uuid id = item.id;
    const QPointer<IconLibrarySettingsView> self(this);
    return new IconLibraryThumbnail(
        icons_, item,
        [self, id] {
            if (self) self->deleteIcon(id);
        },
        [self, id](const std::string& name) {
            if (self) self->renameIcon(id, name);
        },
        grid_);
}

// Matches the cells to the icons now shown, reusing those whose identity is unchanged. With cells
// for A and B and icons B and C to show, B is kept and moved to position 0, C is made at 1, and A
// is left over and removed.
void IconLibrarySettingsView::showGrid() {
    const auto shown = shownIcons();
    auto* layout = static_cast<AdaptiveGridLayout*>(grid_->layout());
    std::map<std::string, IconLibraryThumbnail*> kept;
    cellOrder_.clear();
    for (const auto& item : shown) {
        const std::string key = identity(item);
        // One cell cannot stand in two places, so an identity that has already been placed is
        // passed over.
        if (kept.contains(key)) continue;
        IconLibraryThumbnail* cell = nullptr;
        if (const auto found = cellsByIdentity_.find(key); found != cellsByIdentity_.end()) {
            cell = found->second;
            // Taking a reused cell out of the old map is what spares it: whatever is still there
            // after the loop gets deleted.
            cellsByIdentity_.erase(found);
        } else {
            cell = makeCell(item);
            layout->addWidget(cell);
        }
        // The size before the push is this cell's position. Positions below it are already
        // settled, so cells that are to go gather behind the ones that stay.
        layout->moveWidget(cell, int(cellOrder_.size()));
        kept.emplace(key, cell);
        cellOrder_.push_back(cell);
    }
    // Cells of icons no longer shown go; one may be the sender of this change, so later.
    for (const auto& [key, cell] : cellsByIdentity_) {
        // Out of the layout and hidden at once, so the cell neither takes up room nor stays in
        // view until its deferred deletion.
        layout->removeWidget(cell);
        cell->hide();
        cell->deleteLater();
    }
    cellsByIdentity_ = std::move(kept);
    for (IconLibraryThumbnail* cell : cellOrder_) cell->show();

    // An empty grid has two causes, and the texts tell a search without matches from a library
    // without icons.
    const bool searching = !searchText_.isEmpty();
    count_->setText(countedText(qsizetype(shown.size()), "icon", "icons"));
    emptyTitle_->setText(searching ? "No Matching Icons" : "No Icons Yet");
    emptyCaption_->setText(searching ? "Try a different search term"
                                     : "Import icons using the options above");
    empty_->setVisible(shown.empty());
    grid_->setVisible(!shown.empty());
}

std::vector<IconLibraryThumbnail*> IconLibrarySettingsView::cells() const {
    return cellOrder_;
}

// Sets the controls from the fields alone, so it can be called at any time and as often as needed.
// The download button needs an address and no download under way; a card shows while its message
// is set.
void IconLibrarySettingsView::showState() {
    clearSearch_->setVisible(!searchText_.isEmpty());
    download_->setEnabled(!urlText_.isEmpty() && !isLoading_);
    download_->setText(isLoading_ ? QString() : QString("Download"));
    spinner_->setVisible(isLoading_);
    failureCard_->setVisible(errorMessage_.has_value());
    failureCard_->setMessage(errorMessage_.value_or(QString()));
    successCard_->setVisible(successMessage_.has_value());
    successCard_->setMessage(successMessage_.value_or(QString()));
}

void IconLibrarySettingsView::setDropTargeted(bool targeted) {
    // Repeated calls with the same value end here and cause no repainting.
    if (targeted == isDropTargeted_) return;
    isDropTargeted_ = targeted;
    static_cast<DropZone*>(dropZone_)->showTargeted(targeted);
}

// Resets the fields only. The cards stay in view until the caller gets to showState().
void IconLibrarySettingsView::clearCards() {
    errorMessage_.reset();
    successMessage_.reset();
}

void IconLibrarySettingsView::setSuccess(const QString& text) {
    // Stores the text without showing it, so the caller has to follow with showState(). The timer
    // below calls that itself when the time is up.
    successMessage_ = text;
    // Never cancelled: it clears whatever success shows by then, and does nothing once the page is gone.
    scheduler_.after(kSuccessClearDelay, [self = QPointer(this)] {
        if (!self) return;
        self->successMessage_.reset();
        self->showState();
    });
}

// Both cards can show at once: with 3 imported and 2 failed, one counts the successes and the
// other names the failures. With neither, no message is set. The list is read again in every case.
void IconLibrarySettingsView::finishImport(int succeeded, const std::vector<ItemFailure>& failed) {
    reloadList();
    if (succeeded > 0) setSuccess(importedText(succeeded));
    // Which files, and why: "it is a named pipe" is the user's to know, not only the log's.
    if (!failed.empty())
        errorMessage_ = failedText(int(failed.size())) + ": " +
                        QString::fromStdString(failedItemNames(failed)) + "\n" +
                        QString::fromStdString(failureReasonLines(failed));
    showState();
}

// The old result is cleared and the page redrawn before the chooser opens, because a cancelled
// choice returns early and would otherwise leave the old cards standing.
void IconLibrarySettingsView::browseFiles() {
    clearCards();
    showState();
    auto files = chooseFiles_(this);
    if (files.empty()) return;
    importFiles(std::move(files), {});
}

// Sorts the addresses into files to import and failures with a reason, each going to exactly one
// of the two. Of a picture, a text file and an empty address, the first is imported and the other
// two are reported.
void IconLibrarySettingsView::importDroppedURLs(const QList<QUrl>& urls) {
    clearCards();
    std::vector<ItemFailure> failed;
    std::vector<fs::path> files;
    for (const QUrl& url : urls) {
        // Folders and other files fail without being read.
        if (url.isEmpty() || !url.isLocalFile()) {
            failed.push_back({url.isEmpty() ? "(no address)" : url.toString().toStdString(), kNotALocalFile});
            continue;
        }
        // A local address may still yield no path; it is then reported with the whole address, as
        // there is no file name to give.
        const auto local = platform::localFilePath(url);
        if (!local) {
            failed.push_back({url.toString().toStdString(), kNotALocalFile});
            continue;
        }
        const fs::path& file = *local;
        if (isSupportedExtension(file))
            files.push_back(file);
        else
            failed.push_back({file.filename().string(), kNotAPicture});
    }
    importFiles(std::move(files), std::move(failed));
}

// `failed` holds what was turned down beforehand. The background import adds its own failures to
// it, so the user gets one report for the whole batch.
void IconLibrarySettingsView::importFiles(std::vector<fs::path> files, std::vector<ItemFailure> failed) {
    // With nothing left to import the report comes at once, without a background run.
    if (files.empty()) return finishImport(0, failed);
    showState();
    // A counter and not a flag, because a second drop can start while the first is still being
    // imported. Each callback takes off one.
    ++importsUnderWay_;
    // The callback uses the page through a plain `this`, so it must not run once the page is gone.
    // It is mutable because it appends to the list it carries: five files dropped, one turned down
    // and one failing here, end as 3 imported and 2 failed.
    icons_.importIconsInBackground(std::move(files), std::nullopt, this,
                                   [this, failed = std::move(failed)](CustomIconImports results) mutable {
                                       --importsUnderWay_;
                                       int succeeded = 0;
                                       for (const auto& [file, outcome] : results) {
                                           // get_if gives null for an outcome that is not an
                                           // error, and that counts as a success.
                                           if (const auto* error = std::get_if<CustomIconError>(&outcome))
                                               failed.push_back({file.filename().string(), error->what()});
                                           else
                                               ++succeeded;
                                       }
                                       finishImport(succeeded, failed);
                                   });
}

void IconLibrarySettingsView::download() {
    // The button is disabled in both cases, but this can also be called directly. isLoading_
    // allows one download at a time.
    if (urlText_.isEmpty() || isLoading_) return;
    clearCards();
    isLoading_ = true;
    showState();
    icons_.downloadIcon(
        urlText_.toStdString(), std::nullopt, [self = QPointer(this)](CustomIconOutcome outcome) {
            // A page that went away meanwhile: the icon stays in the library, nothing else happens.
            if (!self) return;
            // Reset for success and failure alike before showState() runs, or the button would
            // stay disabled with its spinner.
            self->isLoading_ = false;
            if (std::holds_alternative<Uuid>(outcome)) {
                self->reloadList();
                // Clearing the field also empties urlText_ through textChanged, which disables the
                // button. After a failure the address stays, so it can be corrected or tried
                // again.
                self->url_->clear();
                self->setSuccess("Icon imported successfully");
            } else {
                self->errorMessage_ =
                    QString::fromStdString(std::get<CustomIconError>(outcome).errorDescription());
            }
            self->showState();
        });
}

void IconLibrarySettingsView::deleteIcon(const Uuid& id) {
    (void)icons_.deleteIcon(id);
    // The result is not looked at; the list read anew shows whether the icon is still there. The
    // cell that asked for this may be among those removed, which is why showGrid() defers their
    // deletion.
    reloadList();
}

void IconLibrarySettingsView::renameIcon(const Uuid& id, const std::string& name) {
    (void)icons_.renameIcon(id, name);
    // A new name changes the identity, so the old cell is replaced. If the name stayed as it was,
    // the same cell is kept.
    reloadList();
}

}  // namespace wharfside
