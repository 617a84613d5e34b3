#include "ui/items/CustomIconPickerSheet.h"

#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/StyledButton.h"
#include "dock/views/PathChooser.h"
#include "dock/views/WindowModalRule.h"
#include "platform/Paths.h"
#include "platform/VisibleName.h"
#include "ui/items/IconThumbnail.h"

namespace wharfside {

namespace {

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* secondaryLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The 64-point square in the header: the picture fitted into 56 points on a rounded plate.
class PreviewSquare final : public QLabel {
  public:
    PreviewSquare() { setFixedSize(64, 64); }
    void setPicture(std::optional<QImage> picture) {
        picture_ = std::move(picture);
        update();
    }
    const std::optional<QImage>& picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(plate, ControlPalette{palette()}.controlBackground());
        if (!picture_ || picture_->isNull()) return;
        QRectF fitted(QPointF(), QSizeF(picture_->size()).scaled(QSizeF(56, 56), Qt::KeepAspectRatio));
        fitted.moveCenter(QRectF(rect()).center());
        painter.drawImage(fitted, *picture_);
    }

  private:
    std::optional<QImage> picture_;
};

// A grid cell: the thumbnail, selected by a click, with "Delete Icon" in its menu.
class ThumbnailCell final : public IconThumbnail {
  public:
    ThumbnailCell(CustomIconManager& icons, CustomIconLibraryItem item, bool selected,
                  std::function<void()> onChoose, std::function<void()> onDelete)
        : IconThumbnail(icons, std::move(item), selected),
          onChoose_(std::move(onChoose)),
          onDelete_(std::move(onDelete)) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onChoose_();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu;
        menu.setObjectName("iconPicker.cellMenu");
        menu.addAction("Delete Icon", onDelete_);
        menu.exec(event->globalPos());
    }

  private:
    std::function<void()> onChoose_;
    std::function<void()> onDelete_;
};

QPushButton* tabButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

CustomIconPickerSheet::CustomIconPickerSheet(IconPickerRequest request, CustomIconManager& icons,
                                             FileChooser chooseFiles, QWidget* parent)
    : QWidget(parent),
      request_(std::move(request)),
      icons_(icons),
      chooseFiles_(chooseFiles ? std::move(chooseFiles) : FileChooser(&chooseIconFiles)) {
    setObjectName("iconPicker.sheet");
    setFixedSize(kWidth, kHeight);

    // Header.
    auto* previewSquare = new PreviewSquare;
    preview_ = previewSquare;
    preview_->setObjectName("iconPicker.preview");
    auto* title = new QLabel("Change Icon");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto* name = secondaryLabel(QString::fromStdString(visibleName(request_.displayName)));
    name->setObjectName("iconPicker.displayName");
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(title);
    titles->addWidget(name);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(16);
    header->addWidget(preview_);
    header->addLayout(titles);
    header->addStretch();

    // Tab switch.
    libraryTab_ = tabButton("Library");
    libraryTab_->setObjectName("iconPicker.libraryTab");
    urlTab_ = tabButton("From URL");
    urlTab_->setObjectName("iconPicker.urlTab");
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(libraryTab_, 0);
    group->addButton(urlTab_, 1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { setSelectedTab(id); });
    auto* switcher = new QHBoxLayout;
    switcher->setContentsMargins(12, 8, 12, 8);
    switcher->setSpacing(0);
    switcher->addStretch();
    switcher->addWidget(libraryTab_);
    switcher->addWidget(urlTab_);
    switcher->addStretch();

    // Library tab.
    search_ = new QLineEdit;
    search_->setObjectName("iconPicker.search");
    search_->setPlaceholderText("Search icons...");
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        searchText_ = text;
        refreshList();
    });
    auto* upload = new StyledButton("Upload");
    upload->setObjectName("iconPicker.uploadButton");
    connect(upload, &QPushButton::clicked, this, [this] { importFromFiles(); });
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 0, 12, 0);
    toolbar->setSpacing(12);
    toolbar->addWidget(search_, 1);
    toolbar->addWidget(upload);

    empty_ = new QWidget;
    empty_->setObjectName("iconPicker.empty");
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setSpacing(16);
    emptyLayout->addStretch();
    auto* emptyTitle = new QLabel("No Icons in Library");
    emptyTitle->setAlignment(Qt::AlignCenter);
    QFont emptyFont = emptyTitle->font();
    emptyFont.setPointSizeF(emptyFont.pointSizeF() * 1.2);
    emptyFont.setWeight(QFont::Medium);
    emptyTitle->setFont(emptyFont);
    auto* emptyText = secondaryLabel("Click Upload to add icon files, or use From URL tab");
    emptyText->setAlignment(Qt::AlignCenter);
    auto* uploadIcons = new StyledButton("Upload Icons");
    uploadIcons->setObjectName("iconPicker.uploadIconsButton");
    connect(uploadIcons, &QPushButton::clicked, this, [this] { importFromFiles(); });
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addSpacing(8);
    emptyLayout->addWidget(uploadIcons, 0, Qt::AlignHCenter);
    emptyLayout->addStretch();

    grid_ = new QWidget;
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(12, 12, 12, 12);
    gridLayout_->setVerticalSpacing(16);
    gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("iconPicker.grid");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(grid_);

    libraryContent_ = new QStackedWidget;
    libraryContent_->addWidget(empty_);
    libraryContent_->addWidget(scroll);
    auto* libraryPage = new QWidget;
    auto* libraryLayout = new QVBoxLayout(libraryPage);
    libraryLayout->setContentsMargins(0, 0, 0, 0);
    libraryLayout->setSpacing(12);
    libraryLayout->addLayout(toolbar);
    libraryLayout->addWidget(libraryContent_, 1);

    // From URL tab.
    auto* urlTitle = new QLabel("Icon URL");
    QFont headline = urlTitle->font();
    headline.setWeight(QFont::DemiBold);
    urlTitle->setFont(headline);
    url_ = new QLineEdit;
    url_->setObjectName("iconPicker.url");
    url_->setPlaceholderText("https://example.com/icon.png");
    connect(url_, &QLineEdit::textChanged, this, [this](const QString& text) {
        urlText_ = text;
        showState();
    });
    connect(url_, &QLineEdit::returnPressed, this, [this] {
        if (download_->isEnabled()) download();
    });
    download_ = new QPushButton("Download");
    download_->setObjectName("iconPicker.downloadButton");
    download_->setFixedWidth(80);
    connect(download_, &QPushButton::clicked, this, [this] { download(); });
    auto* progress = new QProgressBar;
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(80, 12);
    loadingIndicator_ = progress;
    loadingIndicator_->setObjectName("iconPicker.downloading");
    auto* urlRow = new QHBoxLayout;
    urlRow->addWidget(url_, 1);
    urlRow->addWidget(download_);
    urlRow->addWidget(loadingIndicator_);
    auto* urlColumn = new QVBoxLayout;
    urlColumn->setContentsMargins(12, 0, 12, 0);
    urlColumn->setSpacing(8);
    urlColumn->addWidget(urlTitle);
    urlColumn->addLayout(urlRow);

    errorRow_ = new QWidget;
    errorRow_->setObjectName("iconPicker.errorRow");
    auto* errorLayout = new QHBoxLayout(errorRow_);
    errorLayout->setContentsMargins(12, 0, 12, 0);
    errorLayout->setSpacing(8);
    auto* warning = new QLabel("⚠");
    warning->setStyleSheet("color: red;");
    errorText_ = new QLabel;
    errorText_->setObjectName("iconPicker.errorMessage");
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setWordWrap(true);
    errorText_->setStyleSheet("color: red;");
    errorLayout->addWidget(warning, 0, Qt::AlignTop);
    errorLayout->addWidget(errorText_, 1);

    auto* tips = new QFrame;
    tips->setObjectName("iconPicker.tips");
    tips->setAutoFillBackground(true);
    tips->setBackgroundRole(QPalette::Base);
    tips->setFrameShape(QFrame::StyledPanel);
    auto* tipsLayout = new QVBoxLayout(tips);
    tipsLayout->setSpacing(8);
    auto* tipsTitle = new QLabel("Tips");
    tipsTitle->setFont(headline);
    tipsLayout->addWidget(tipsTitle);
    auto* tipLines = new QVBoxLayout;
    tipLines->setSpacing(4);
    for (const char* line :
         {"• High-resolution icons (512x512+) work best", "• PNG with transparency is recommended",
          "• Try openclipart.org for free icon packs"})
        tipLines->addWidget(secondaryLabel(line));
    tipsLayout->addLayout(tipLines);
    auto* tipsRow = new QHBoxLayout;
    tipsRow->setContentsMargins(12, 0, 12, 0);
    tipsRow->addWidget(tips);

    auto* urlPage = new QWidget;
    auto* urlLayout = new QVBoxLayout(urlPage);
    urlLayout->setContentsMargins(0, 12, 0, 0);
    urlLayout->setSpacing(20);
    urlLayout->addLayout(urlColumn);
    urlLayout->addWidget(errorRow_);
    urlLayout->addLayout(tipsRow);
    urlLayout->addStretch();

    tabs_ = new QStackedWidget;
    tabs_->addWidget(libraryPage);
    tabs_->addWidget(urlPage);

    // Footer.
    revert_ = new QPushButton("Revert to Original");
    revert_->setObjectName("iconPicker.revertButton");
    revert_->setVisible(request_.currentCustomIconId.has_value());
    connect(revert_, &QPushButton::clicked, this, [this] { revertToOriginal(); });
    auto* cancelButton = new QPushButton("Cancel");
    cancelButton->setObjectName("iconPicker.cancelButton");
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    apply_ = new QPushButton("Apply");
    apply_->setObjectName("iconPicker.applyButton");
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    footer->addWidget(revert_);
    footer->addStretch();
    footer->addWidget(cancelButton);
    footer->addWidget(apply_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider());
    layout->addLayout(switcher);
    layout->addWidget(tabs_, 1);
    layout->addWidget(divider());
    layout->addLayout(footer);

    // Opening: the item's current library icon, when it has one, is chosen and previewed.
    refreshList();
    selectedIconId_ = request_.currentCustomIconId;
    if (selectedIconId_) previewChosenIcon(*selectedIconId_);
    setSelectedTab(0);
    showState();
}

QWidget* CustomIconPickerSheet::presentAsDialog(IconPickerRequest request, CustomIconManager& icons,
                                                QWidget* parent, FileChooser chooseFiles) {
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName("iconPicker.dialog");
    dialog->setWindowTitle("Change Icon");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    WindowModalRule::hold(*dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CustomIconPickerSheet(std::move(request), icons, std::move(chooseFiles)));
    dialog->setFixedSize(kWidth, kHeight);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

namespace {

const PathChoice& kIconFilesChoice = PathChoices::add({"customIconFiles",
                                                       "Select Icon File(s)",
                                                       "Open",
                                                       PathChoice::Mode::openFiles,
                                                       {".png", ".svg", ".jpg", ".jpeg", ".icns"}});

}  // namespace

std::vector<std::string> CustomIconPickerSheet::chooseIconFiles(QWidget* parent) {
    std::vector<std::string> chosen;
    for (const auto& file : choosePaths(parent, kIconFilesChoice)) chosen.push_back(file.string());
    return chosen;
}

void CustomIconPickerSheet::setSelectedTab(int tab) {
    selectedTab_ = tab == 1 ? 1 : 0;
    tabs_->setCurrentIndex(selectedTab_);
    libraryTab_->setChecked(selectedTab_ == 0);
    urlTab_->setChecked(selectedTab_ == 1);
}

std::optional<QImage> CustomIconPickerSheet::previewPicture() const {
    if (previewIcon_) return previewIcon_;
    return request_.currentIcon;
}

void CustomIconPickerSheet::showCurrentIcon(const QImage& icon) {
    if (icon.isNull()) return;
    request_.currentIcon = icon;
    showState();
}

bool CustomIconPickerSheet::errorRowVisible() const {
    return errorRow_->isVisibleTo(this) && selectedTab_ == 1;
}

void CustomIconPickerSheet::setSearchText(const QString& text) {
    search_->setText(text);
}

void CustomIconPickerSheet::setURLText(const QString& text) {
    url_->setText(text);
}

void CustomIconPickerSheet::refreshList() {
    libraryItems_ = searchText_.isEmpty() ? icons_.allIcons(request_.associatedAppName)
                                          : icons_.searchIcons(searchText_.toStdString());
    for (IconThumbnail* cell : cells_) cell->deleteLater();
    cells_.clear();
    const int columns = 6;
    int index = 0;
    const QPointer<CustomIconPickerSheet> self(this);
    for (const auto& item : libraryItems_) {
        const Uuid id = item.id;
        auto* cell = new ThumbnailCell(
            icons_, item, selectedIconId_ == id,
            [self, id] {
                if (self) self->chooseIcon(id);
            },
            [self, id] {
                // After the menu has closed: the list is rebuilt, this cell with it.
                QMetaObject::invokeMethod(
                    self,
                    [self, id] {
                        if (self) self->deleteIcon(id);
                    },
                    Qt::QueuedConnection);
            });
        gridLayout_->addWidget(cell, index / columns, index % columns, Qt::AlignTop | Qt::AlignHCenter);
        cells_.push_back(cell);
        ++index;
    }
    libraryContent_->setCurrentIndex(libraryItems_.empty() ? 0 : 1);
    showState();
}

void CustomIconPickerSheet::showState() {
    preview_->setToolTip(QString());
    static_cast<PreviewSquare*>(preview_)->setPicture(previewPicture());
    for (IconThumbnail* cell : cells_) cell->setSelected(cell->libraryItem().id == selectedIconId_);
    apply_->setEnabled(selectedIconId_.has_value() || request_.currentCustomIconId.has_value());
    download_->setVisible(!isLoading_);
    download_->setEnabled(!urlText_.isEmpty() && !isLoading_);
    loadingIndicator_->setVisible(isLoading_);
    errorRow_->setVisible(errorMessage_.has_value());
    errorText_->setText(errorMessage_ ? QString::fromStdString(*errorMessage_) : QString());
}

void CustomIconPickerSheet::chooseIcon(const Uuid& id) {
    selectedIconId_ = id;
    previewChosenIcon(id);
    showState();
}

void CustomIconPickerSheet::previewChosenIcon(const Uuid& id) {
    previewIcon_ = icons_.iconIfLoaded(id, this, [this, id](QImage picture) {
        if (selectedIconId_ != id) return;
        previewIcon_ = std::move(picture);
        showState();
    });
}

void CustomIconPickerSheet::importFromFiles() {
    const auto chosen = chooseFiles_(this);
    if (chosen.empty()) return;
    errorMessage_.reset();
    showState();
    std::vector<std::filesystem::path> files(chosen.begin(), chosen.end());
    // Read away from the main thread: a pipe or a hung disk leaves every window answering.
    icons_.importIconsInBackground(std::move(files), request_.associatedAppName, this,
                                   [this](CustomIconImports results) {
                                       std::optional<Uuid> last;
                                       for (const auto& [file, outcome] : results) {
                                           if (const auto* id = std::get_if<Uuid>(&outcome))
                                               last = *id;
                                           else
                                               errorMessage_ = std::get<CustomIconError>(outcome).what();
                                       }
                                       if (last) {
                                           selectedIconId_ = last;
                                           previewChosenIcon(*last);
                                       }
                                       refreshList();
                                   });
}

void CustomIconPickerSheet::download() {
    isLoading_ = true;
    errorMessage_.reset();
    showState();
    const QPointer<CustomIconPickerSheet> self(this);
    icons_.downloadIcon(urlText_.toStdString(), request_.associatedAppName,
                        [self](CustomIconOutcome outcome) {
                            // A sheet closed meanwhile: the icon stays in the library, nothing else happens.
                            if (!self) return;
                            self->isLoading_ = false;
                            if (const auto* id = std::get_if<Uuid>(&outcome)) {
                                self->selectedIconId_ = *id;
                                self->previewChosenIcon(*id);
                                self->url_->clear();
                                self->refreshList();
                                self->setSelectedTab(0);
                            } else {
                                self->errorMessage_ = std::get<CustomIconError>(outcome).what();
                            }
                            self->showState();
                        });
}

void CustomIconPickerSheet::deleteIcon(const Uuid& id) {
    if (selectedIconId_ == id) {
        selectedIconId_.reset();
        previewIcon_.reset();
    }
    (void)icons_.deleteIcon(id);
    refreshList();
}

void CustomIconPickerSheet::apply() {
    if (!apply_->isEnabled() || finished_) return;
    finished_ = true;
    if (request_.onSelect) request_.onSelect(selectedIconId_);
    finish();
}

void CustomIconPickerSheet::revertToOriginal() {
    if (!request_.currentCustomIconId || finished_) return;
    finished_ = true;
    if (request_.onSelect) request_.onSelect(std::nullopt);
    finish();
}

void CustomIconPickerSheet::cancel() {
    if (finished_) return;
    finished_ = true;
    finish();
}

void CustomIconPickerSheet::finish() {
    // The window this sheet lives in closes: a dialog of the items tab or the dock's own panel,
    // never another window that happens to be active.
    if (QWidget* host = window()) host->close();
}

void CustomIconPickerSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !url_->hasFocus()) {
        apply();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace wharfside
