#include "IconLibraryThumbnail.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/IconTitleLabel.h"
#include "controls/LibraryIconPicture.h"
#include "platform/VisibleName.h"
#include "ui/settings/CircleSymbolButton.h"
#include "ui/settings/SettingsStyle.h"

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

constexpr int kButtonSide = 18;
constexpr int kButtonSpacing = 4;
// The buttons reach this far beyond the picture's top-right corner.
constexpr int kButtonOffset = 6;

// The picture, fetched from the library at every paint: the library keeps it in memory.
class PictureView final : public QWidget {
  public:
    PictureView(CustomIconManager& icons, Uuid id, QWidget* parent)
        : QWidget(parent), icons_(icons), id_(std::move(id)) {
        setFixedSize(IconLibraryThumbnail::kPicture, IconLibraryThumbnail::kPicture);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Read away from the main thread when it is not in memory, and drawn once it is in.
        const auto picture = icons_.iconIfLoaded(id_, this, [this](const QImage&) { update(); });
        paintLibraryIconPicture(painter, QRectF(rect()), picture, ControlPalette{palette()});
    }

  private:
    CustomIconManager& icons_;
    Uuid id_;
};

// The name field: Escape closes it without renaming.
class NameField final : public QLineEdit {
  public:
    NameField(std::function<void()> onCancel, QWidget* parent)
        : QLineEdit(parent), onCancel_(std::move(onCancel)) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            onCancel_();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

  private:
    std::function<void()> onCancel_;
};

QAction* menuAction(QMenu& menu, const QString& title, std::string_view symbol) {
    const IconTitleLabel label = makeIconTitleLabel(title, symbol);
    QAction* action =
        menu.addAction(label.icon.isNull() ? SettingsStyle::symbolIcon(symbol) : label.icon, title);
    return action;
}

}  // namespace

IconLibraryThumbnail::IconLibraryThumbnail(CustomIconManager& icons, CustomIconLibraryItem item,
                                           std::function<void()> onDelete,
                                           std::function<void(const std::string&)> onRename, QWidget* parent)
    : QWidget(parent),
      icons_(icons),
      item_(std::move(item)),
      onDelete_(std::move(onDelete)),
      onRename_(std::move(onRename)) {
    setObjectName("iconLibrary.cell");
    setAttribute(Qt::WA_Hover);
    const QString label = QString::fromStdString(visibleName(item_.displayTitle()));
    setToolTip(label);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->setSpacing(4);
    picture_ = new PictureView(icons_, item_.id, this);
    picture_->setObjectName("iconLibrary.cell.picture");
    layout->addWidget(picture_, 0, Qt::AlignHCenter);

    const QFont caption2 = SettingsStyle::font(*this, TextStyle::caption2);
    name_ = new QLabel(this);
    name_->setObjectName("iconLibrary.cell.name");
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(caption2);
    name_->setAlignment(Qt::AlignCenter);
    name_->setFixedWidth(kNameWidth);
    name_->setText(QFontMetrics(caption2).elidedText(label, Qt::ElideRight, kNameWidth));
    QPalette secondary = name_->palette();
    secondary.setColor(QPalette::WindowText, SettingsStyle::secondary(*this));
    name_->setPalette(secondary);
    layout->addWidget(name_, 0, Qt::AlignHCenter);

    field_ = new NameField([this] { cancelEditing(); }, this);
    field_->setObjectName("iconLibrary.cell.nameField");
    field_->setPlaceholderText("Name");
    field_->setFont(caption2);
    field_->setFixedWidth(kFieldWidth);
    connect(field_, &QLineEdit::returnPressed, this, [this] { commitEditing(); });
    layout->addWidget(field_, 0, Qt::AlignHCenter);

    delete_ =
        new CircleSymbolButton(CircleSymbolButton::Mark::cross, SettingsStyle::red(), kButtonSide, this);
    delete_->setObjectName("iconLibrary.cell.delete");
    delete_->setToolTip("Delete Icon");
    connect(delete_, &QAbstractButton::clicked, this, [this] { onDelete_(); });
    rename_ = new CircleSymbolButton(CircleSymbolButton::Mark::pencil, SettingsStyle::accent(*this),
                                     kButtonSide, this);
    rename_->setObjectName("iconLibrary.cell.rename");
    rename_->setToolTip("Rename");
    connect(rename_, &QAbstractButton::clicked, this, [this] { startEditing(); });
    showState();
}

IconLibraryThumbnail::~IconLibraryThumbnail() = default;

QString IconLibraryThumbnail::editingName() const {
    return field_->text();
}

bool IconLibraryThumbnail::showsPicture() const {
    return icons_.iconIfLoaded(item_.id).has_value();
}

QString IconLibraryThumbnail::shownName() const {
    return name_->text();
}

void IconLibraryThumbnail::setHovered(bool hovered) {
    if (hovered == isHovered_) return;
    isHovered_ = hovered;
    showState();
}

void IconLibraryThumbnail::startEditing() {
    field_->setText(QString::fromStdString(item_.displayName.value_or(std::string())));
    isEditing_ = true;
    showState();
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
}

void IconLibraryThumbnail::commitEditing() {
    if (!isEditing_) return;
    // The page may replace this cell while renaming: it goes later, so it is still here after.
    onRename_(field_->text().toStdString());
    isEditing_ = false;
    showState();
}

void IconLibraryThumbnail::cancelEditing() {
    if (!isEditing_) return;
    isEditing_ = false;
    field_->clear();
    showState();
}

std::unique_ptr<QMenu> IconLibraryThumbnail::makeContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("iconLibrary.cell.menu");
    QAction* rename = menuAction(*menu, "Rename", "pencil");
    connect(rename, &QAction::triggered, this, [this] { startEditing(); });
    QAction* remove = menuAction(*menu, "Delete Icon", "trash");
    // After the menu has closed: deleting rebuilds the grid, and this cell may go with it.
    connect(remove, &QAction::triggered, this, [self = QPointer(this)] {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self) self->onDelete_();
            },
            Qt::QueuedConnection);
    });
    return menu;
}

void IconLibraryThumbnail::showState() {
    name_->setVisible(!isEditing_);
    field_->setVisible(isEditing_);
    const bool buttons = isHovered_ && !isEditing_;
    delete_->setVisible(buttons);
    rename_->setVisible(buttons);
    if (buttons) {
        placeButtons();
        delete_->raise();
        rename_->raise();
    }
    updateGeometry();
    update();
}

void IconLibraryThumbnail::placeButtons() {
    const QRect frame = picture_->geometry();
    const int right = frame.right() + 1 + kButtonOffset;
    const int top = std::max(0, frame.top() - kButtonOffset);
    rename_->move(right - kButtonSide, top);
    delete_->move(right - 2 * kButtonSide - kButtonSpacing, top);
}

QSize IconLibraryThumbnail::sizeHint() const {
    const int line = isEditing_ ? field_->sizeHint().height() : QFontMetrics(name_->font()).height();
    const int width = std::max(kPicture, isEditing_ ? kFieldWidth : kNameWidth);
    return {kPadding + width + kPadding, kPadding + kPicture + 4 + line + kPadding};
}

void IconLibraryThumbnail::paintEvent(QPaintEvent*) {
    if (!isHovered_ && !isEditing_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(plate, ControlPalette{palette()}.accent(0.1));
}

void IconLibraryThumbnail::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButtons();
}

void IconLibraryThumbnail::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void IconLibraryThumbnail::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void IconLibraryThumbnail::contextMenuEvent(QContextMenuEvent* event) {
    const auto menu = makeContextMenu();
    menu->exec(event->globalPos());
}

}  // namespace wharfside
