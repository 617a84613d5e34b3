/*
 * Draws the trash browser from its view model and sends the user's actions back to it. Showing the
 * view or pressing refresh asks the model to load; the model's changed signal then runs refresh(),
 * which rebuilds the rows if the list differs, picks the page and raises or updates the error
 * alert. The row menus and the confirmed empty question call the model too, and the view waits for
 * the signal instead of editing its rows itself. Pages are chosen by casting Content to a stack
 * index, so both must keep the same order.
 */
#include "widgets/trash/TrashBrowserView.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/CountedText.h"
#include "controls/ElidedLabel.h"
#include "controls/RelativeDateText.h"
#include "platform/Clock.h"
#include "platform/VisibleName.h"
#include "widgets/trash/TrashBrowserViewModel.h"

namespace wharfside {

namespace {

QLabel* trashBrowserText(const QString& text, int pointSize, QFont::Weight weight, bool secondary,
                         QWidget* parent) {
    auto* label = new ElidedLabel(text, parent);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    // The dimmer colour comes from a palette role, not a fixed colour, so it follows the palette
    // in use.
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* trashBrowserIcon(const QIcon& icon, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QIcon trashThemeIcon(const char* name, const char* fallback) {
    return QIcon::fromTheme(name, QIcon::fromTheme(fallback));
}

}  // namespace

namespace {

constexpr const char* kGenericTrashFileIcon = "application-octet-stream";

QMimeType trashFileMimeType(const std::optional<std::string>& fileType) {
    // A missing type gives a default QMimeType, which is invalid just like an unknown name's, so
    // callers need a single isValid() test for both.
    return fileType ? QMimeDatabase().mimeTypeForName(QString::fromStdString(*fileType)) : QMimeType();
}

}  // namespace

std::string trashFileTypeIconName(const std::optional<std::string>& fileType) {
    const QMimeType type = trashFileMimeType(fileType);
    return type.isValid() ? type.iconName().toStdString() : kGenericTrashFileIcon;
}

QIcon trashFileTypeIcon(const std::optional<std::string>& fileType) {
    const QIcon generic = QIcon::fromTheme(kGenericTrashFileIcon);
    const QMimeType type = trashFileMimeType(fileType);
    if (!type.isValid()) return generic;
    // The fallbacks nest from the inside out: for text/x-csrc the theme is asked for text-x-csrc,
    // then for the type's generic icon, and `generic` is used if it has neither.
    return QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), generic));
}

TrashFileRow::TrashFileRow(TrashedFileMetadata file, std::function<void()> onRestore,
                           std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent),
      file_(std::move(file)),
      onRestore_(std::move(onRestore)),
      onDelete_(std::move(onDelete)) {
    // The parameters have been moved from by now, so the body must read file_ and not `file`.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(trashBrowserIcon(trashFileTypeIcon(file_.fileType), 32, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(trashBrowserText(QString::fromStdString(visibleName(file_.fileName)), 14, QFont::Medium,
                                      false, this));
    texts->addWidget(trashBrowserText(QString::fromStdString(visibleName(file_.originalPath)), 11,
                                      QFont::Normal, true, this));
    auto* details = new QHBoxLayout;
    details->setSpacing(12);
    dateLabel_ = trashBrowserText(dateText(), 10, QFont::Normal, true, this);
    details->addWidget(dateLabel_);
    details->addWidget(trashBrowserText(sizeText(), 10, QFont::Normal, true, this));
    details->addStretch(1);
    texts->addLayout(details);
    row->addLayout(texts, 1);
}

QString TrashFileRow::dateText() const {
    return relativeDateFullText(file_.trashedDate, platform::Clock::system().now());
}

QString TrashFileRow::sizeText() const {
    // The toolkit writes "1 bytes".
    if (file_.fileSize < 1024) return countedText(file_.fileSize, "byte", "bytes");
    // From 1024 up Qt chooses the unit and writes the number for the default locale: 1536 becomes
    // "1.50 KiB" in an English one.
    return QLocale().formattedDataSize(file_.fileSize);
}

QMenu* TrashFileRow::makeContextMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    // The callbacks are copied into the lambdas, so a menu built here does not read the row when
    // an action fires. With the menu as context object, the connections end when it is destroyed.
    QObject::connect(menu->addAction("Restore"), &QAction::triggered, menu,
                     [restore = onRestore_] { restore(); });
    QObject::connect(menu->addAction("Delete Permanently"), &QAction::triggered, menu,
                     [remove = onDelete_] { remove(); });
    return menu;
}

void TrashFileRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu has to outlive this call on the heap. Deleting it on
    // close keeps menus from piling up under the row with each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

TrashBrowserView::TrashBrowserView(TrashBrowserViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(this);
    header->setBackgroundRole(QPalette::Window);
    header->setAutoFillBackground(true);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->addWidget(trashBrowserText("Wharfside Trash", 16, QFont::DemiBold, false, header));
    headerRow->addStretch(1);
    refreshButton_ = new QToolButton(header);
    refreshButton_->setIcon(trashThemeIcon("view-refresh", "reload"));
    refreshButton_->setToolTip("Refresh");
    refreshButton_->setAutoRaise(true);
    refreshButton_->setFocusPolicy(Qt::NoFocus);
    // The button only starts the load; the page changes when the model emits changed.
    connect(refreshButton_, &QToolButton::clicked, this, [this] { viewModel_.loadFiles(); });
    headerRow->addWidget(refreshButton_);
    emptyButton_ = new QToolButton(header);
    emptyButton_->setIcon(trashThemeIcon("user-trash", "edit-delete"));
    emptyButton_->setToolTip("Empty Trash");
    emptyButton_->setAutoRaise(true);
    emptyButton_->setFocusPolicy(Qt::NoFocus);
    connect(emptyButton_, &QToolButton::clicked, this, [this] { askToEmpty(); });
    headerRow->addWidget(emptyButton_);
    stack->addWidget(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    stack->addWidget(divider);

    content_ = new QStackedWidget(this);
    auto* loading = new QWidget(content_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    auto* spinner = new QProgressBar(loading);
    // A range of 0 to 0 makes the progress bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(96);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(8);
    loadingColumn->addWidget(trashBrowserText("Loading...", 12, QFont::Normal, true, loading), 0,
                             Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    // First page added, so index 0, which is Content::loading. The empty, list and unreadable
    // pages must follow in that order as 1, 2 and 3.
    content_->addWidget(loading);

    auto* empty = new QWidget(content_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(trashBrowserIcon(trashThemeIcon("user-trash", "edit-delete"), 64, empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(trashBrowserText("Trash is Empty", 18, QFont::Medium, false, empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(
        trashBrowserText("Files you delete will appear here", 12, QFont::Normal, true, empty), 0,
        Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    content_->addWidget(empty);

    auto* scroll = new QScrollArea(content_);
    // Lets the list page grow to the viewport's width; the rows then use the full width and not
    // just their size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    listPage_ = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(listPage_);
    rowsLayout_->setContentsMargins(8, 8, 8, 8);
    rowsLayout_->setSpacing(0);
    // This stretch stays the last item of the layout and pushes the rows to the top. rebuildRows()
    // counts on it being there.
    rowsLayout_->addStretch(1);
    scroll->setWidget(listPage_);
    content_->addWidget(scroll);

    // Not "Trash is Empty": what it holds is not known.
    auto* unreadable = new QWidget(content_);
    auto* unreadableColumn = new QVBoxLayout(unreadable);
    unreadableColumn->setSpacing(12);
    unreadableColumn->addStretch(1);
    unreadableColumn->addWidget(
        trashBrowserIcon(trashThemeIcon("dialog-warning", "edit-delete"), 64, unreadable), 0,
        Qt::AlignHCenter);
    unreadableColumn->addWidget(
        trashBrowserText("Wharfside Trash Cannot Be Read", 18, QFont::Medium, false, unreadable), 0,
        Qt::AlignHCenter);
    // Starts blank; refresh() fills in the reason just before it switches to this page.
    unreadableReason_ = trashBrowserText(QString(), 12, QFont::Normal, true, unreadable);
    unreadableReason_->setObjectName("trashBrowser.unreadableReason");
    unreadableReason_->setWordWrap(true);
    unreadableReason_->setAlignment(Qt::AlignHCenter);
    unreadableColumn->addWidget(unreadableReason_);
    unreadableColumn->addStretch(1);
    content_->addWidget(unreadable);
    stack->addWidget(content_, 1);

    connect(&viewModel_, &TrashBrowserViewModel::changed, this, [this] { refresh(); });
    // The model may already hold files or a failure from before the connection, and no signal
    // would announce them, so the first state is drawn here.
    refresh();
}

TrashBrowserView::Content TrashBrowserView::content() const {
    return static_cast<Content>(content_->currentIndex());
}

std::vector<TrashFileRow*> TrashBrowserView::rows() const {
    // The copied pointers are good only until the next rebuildRows(), which deletes the widgets.
    return rows_;
}

void TrashBrowserView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs on every show, not just the first, so a reopened browser asks for a new listing.
    viewModel_.loadFiles();
}

void TrashBrowserView::refresh() {
    emptyButton_->setEnabled(!viewModel_.files().empty());
    // Comparing first keeps the row widgets when a signal brings no change in the list, for
    // example when only the loading state moved. A rebuild would also destroy a context menu open
    // on a row, since the menu is its child.
    if (viewModel_.files() != shownFiles_) rebuildRows();
    // The order of the tests sets the priority: loading hides an earlier failure, and a failure
    // hides the list even if the model still holds files.
    if (viewModel_.isLoading()) {
        content_->setCurrentIndex(static_cast<int>(Content::loading));
    } else if (viewModel_.loadFailure()) {
        unreadableReason_->setText(QString::fromStdString(*viewModel_.loadFailure()));
        content_->setCurrentIndex(static_cast<int>(Content::unreadable));
    } else {
        content_->setCurrentIndex(
            static_cast<int>(viewModel_.files().empty() ? Content::empty : Content::list));
    }

    // One alert at a time: while it is open, a newer message replaces its text in the branch
    // below. If the message is gone by then, the open alert is left as it is until the user closes
    // it.
    if (viewModel_.errorMessage() && !errorAlert_) {
        errorAlert_ =
            new QMessageBox(QMessageBox::Warning, "Error", QString::fromStdString(*viewModel_.errorMessage()),
                            QMessageBox::Ok, this);
        // Without this Qt may take a message that looks like markup for rich text; plain text
        // shows characters such as < as written.
        errorAlert_->setTextFormat(Qt::PlainText);
        errorAlert_->setAttribute(Qt::WA_DeleteOnClose);
        connect(errorAlert_, &QMessageBox::finished, this, [this] {
            // The box deletes itself on close, so the pointer must not outlive it. It is reset
            // before the message is cleared, so that a refresh() set off by the clearing finds no
            // alert.
            errorAlert_ = nullptr;
            viewModel_.clearErrorMessage();
        });
        errorAlert_->open();
    } else if (errorAlert_ && viewModel_.errorMessage()) {
        errorAlert_->setText(QString::fromStdString(*viewModel_.errorMessage()));
    }
}

void TrashBrowserView::rebuildRows() {
    // Deleting a widget also takes it out of its layout, which leaves just the closing stretch in
    // rowsLayout_.
    for (TrashFileRow* row : rows_) delete row;
    rows_.clear();
    // The copy is what refresh() compares with next time, so it must be taken whenever the rows
    // are rebuilt.
    shownFiles_ = viewModel_.files();
    for (const TrashedFileMetadata& file : shownFiles_) {
        auto* row = new TrashFileRow(
            file, [this, id = file.id] { viewModel_.restoreFile(id); },
            [this, id = file.id] { viewModel_.deleteFile(id); }, listPage_);
        // Inserts just above the stretch: with two rows in place count() is 3, so the third goes
        // in at index 2, and the rows keep the model's order.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, row);
        rows_.push_back(row);
    }
}

void TrashBrowserView::askToEmpty() {
    // A second press while the question is open does nothing, so questions cannot stack up.
    if (emptyConfirmation_) return;
    emptyConfirmation_ =
        new QMessageBox(QMessageBox::Warning, "Empty Trash?",
                        QString("This will permanently delete %1 item(s). This action cannot be undone.")
                            .arg(static_cast<qlonglong>(viewModel_.files().size())),
                        QMessageBox::NoButton, this);
    QPushButton* empty = emptyConfirmation_->addButton("Empty Trash", QMessageBox::DestructiveRole);
    emptyConfirmation_->addButton(QMessageBox::Cancel);
    // Pressing Enter straight away cancels, so emptying takes a deliberate choice of the other
    // button.
    emptyConfirmation_->setDefaultButton(QMessageBox::Cancel);
    emptyConfirmation_->setAttribute(Qt::WA_DeleteOnClose);
    // Only the destructive button leads to emptying; Cancel, or Escape which stands for it, does
    // not match `empty` and changes nothing.
    connect(emptyConfirmation_, &QMessageBox::buttonClicked, this, [this, empty](QAbstractButton* button) {
        if (button == empty) viewModel_.emptyTrash();
    });
    // finished comes whichever way the box closes, so the pointer is reset before the box is
    // deleted and the question can be asked again.
    connect(emptyConfirmation_, &QMessageBox::finished, this, [this] { emptyConfirmation_ = nullptr; });
    // open() returns without waiting for the answer, so the outcome is handled in the connections
    // above, which must be made first.
    emptyConfirmation_->open();
}

}  // namespace wharfside
