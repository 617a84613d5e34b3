/*
 * The building blocks of the folder stack's settings: a card for choosing a display mode, a card
 * whose switch reveals further controls, and a row for one source folder. They hold no settings
 * themselves: a click goes out through the function given at construction, and whoever owns the
 * setting acts on it. The appearance card then reads its value back through `refresh`, while the
 * folder row keeps the path and validity it was built with.
 */
#include "widgets/stacks/FolderStackCards.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/ControlPalette.h"
#include "controls/ElidedLabel.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "widgets/stacks/StackSettings.h"

namespace wharfside {

namespace {

// The remove button of a folder row: the cross on a faint circle that deepens under the pointer.
class SourceFolderRemoveButton final : public StackHoverButton {
  public:
    // The button has no text, so the accessible name is what a screen reader has to go by.
    explicit SourceFolderRemoveButton(QWidget* parent) : StackHoverButton(parent) {
        setFixedSize(26, 26);
        setToolTip("Remove");
        setAccessibleName("Remove");
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor secondary = ControlPalette{palette()}.secondary();
        painter.setPen(Qt::NoPen);
        // The strength passed is 0.2 under the pointer and 0.1 otherwise.
        painter.setBrush(ControlPalette::with(secondary, isHovered() ? 0.12 / 0.6 : 0.06 / 0.6));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        // The inset of 8 on each side leaves the cross a 10 by 10 square in the middle of the 26
        // by 26 button.
        paintNamedSymbol(painter, "xmark", QRectF(rect()).adjusted(8, 8, -8, -8), secondary);
    }
};

}  // namespace

// The texts come from static functions taking the parameter, because the base class is built
// before `mode_` is set. The title is also part of the object name, so changing the raw text of a
// mode changes the name by which its card is found.
FolderStackModeCard::FolderStackModeCard(FolderStackDisplayMode mode, bool isSelected,
                                         std::function<void()> onSelect, QWidget* parent)
    : OptionCard({title(mode), description(mode), {}, symbol(mode)}, isSelected, std::move(onSelect), parent),
      mode_(mode) {
    setObjectName("folderStackConfig.mode." + title(mode));
    setAccessibleName(title(mode) + ", " + description(mode));
}

QString FolderStackModeCard::title(FolderStackDisplayMode mode) {
    const std::string_view raw = toRaw(mode);
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

QString FolderStackModeCard::description(FolderStackDisplayMode mode) {
    // Whatever is not `list` gets the grid's sentence, and `symbol` chooses the same way, so a new
    // mode needs a case in both.
    return mode == FolderStackDisplayMode::list ? "Show selected folders in a compact list"
                                                : "Show selected folders in a roomy icon grid";
}

const char* FolderStackModeCard::symbol(FolderStackDisplayMode mode) {
    return mode == FolderStackDisplayMode::list ? "list.bullet" : "square.grid.2x2";
}

FolderStackAppearanceCard::FolderStackAppearanceCard(const QString& title, const QString& subtitle,
                                                     const std::string& systemName, Binding isEnabled,
                                                     QWidget* content, QWidget* parent)
    : QWidget(parent), isEnabled_(std::move(isEnabled)), content_(content) {
    const ControlPalette colours{palette()};
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tile = new StackSettingsCard(new SettingsSymbolView(systemName, colours.secondary(), 16), 12, 0.08,
                                       12, this);
    tile->setFixedSize(40, 40);
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = styledLabel(title, TextStyle::headline, QFont::Normal, colours.primary(), this);
    texts->addWidget(title_);
    texts->addWidget(styledLabel(subtitle, TextStyle::caption, QFont::Normal, colours.secondary(), this));
    header->addLayout(texts, 1);
    toggle_ = new QCheckBox(this);
    toggle_->setAccessibleName(title);
    header->addWidget(toggle_, 0, Qt::AlignTop);
    column->addLayout(header);
    revealed_ = new QWidget(this);
    auto* revealedColumn = new QVBoxLayout(revealed_);
    revealedColumn->setContentsMargins(0, 0, 0, 0);
    revealedColumn->setSpacing(10);
    auto* divider = new QFrame(revealed_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    revealedColumn->addWidget(divider);
    // The content must not be null. From here on it belongs to the revealed part and is deleted
    // with the card.
    content_->setParent(revealed_);
    revealedColumn->addWidget(content_);
    column->addWidget(revealed_);
    // `clicked` comes from the user's action and not from `setChecked`, so `refresh` can set the
    // switch without writing the value back. The refresh after the write shows what the value
    // really became: if the setter leaves it false, the switch jumps back to off and the content
    // stays hidden.
    connect(toggle_, &QCheckBox::clicked, this, [this](bool on) {
        if (isEnabled_.set) isEnabled_.set(on);
        refresh();
    });
    // Must come last, since it uses both the switch and the revealed part.
    refresh();
}

QString FolderStackAppearanceCard::title() const {
    return title_->text();
}

void FolderStackAppearanceCard::refresh() {
    // Without a getter the card reads as off, whatever was clicked.
    const bool on = isEnabled_.get && isEnabled_.get();
    toggle_->setChecked(on);
    // A hidden widget takes no room in its layout, so the card needs only the header's height
    // while off.
    revealed_->setVisible(on);
}

void FolderStackAppearanceCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintStackCard(painter, QRectF(rect()), 16, 0.05, palette());
}

// Validity is fixed at construction and not checked again; a folder that disappears or comes back
// needs a new row.
SourceFolderRow::SourceFolderRow(std::string path, bool isValid, std::function<void()> onRemove,
                                 QWidget* parent)
    : QWidget(parent), path_(std::move(path)), valid_(isValid) {
    // Each row carries the same object name; `path()` tells them apart.
    setObjectName("folderStackConfig.folderRow");
    const ControlPalette colours{palette()};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    symbol_ = new SettingsSymbolView(valid_ ? "folder.fill" : "exclamationmark.triangle.fill",
                                     valid_ ? colours.accent() : stackSystemOrange(), 18, this);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new ElidedLabel(QString::fromStdString(folderStackLastPathComponent(path_)), this);
    name_->setFont(textStyleFont(*this, TextStyle::subheadline));
    texts->addWidget(name_);
    // The path may break after any "/", on two lines at most.
    QString shown = QString::fromStdString(path_).replace("/", QString("/") + QChar(0x200B));
    if (!valid_) shown.prepend("Folder unavailable: ");
    detail_ = styledLabel(shown, TextStyle::caption, QFont::Normal, colours.secondary(), this);
    // The cap follows the label's own font: a line spacing of 15 gives 31 pixels, enough for two
    // lines.
    detail_->setMaximumHeight(2 * detail_->fontMetrics().lineSpacing() + 1);
    // Set from `detailText`, which needs `detail_` in place, so that the invisible break marks
    // stay out of the accessible name.
    detail_->setAccessibleName(detailText());
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    remove_ = new SourceFolderRemoveButton(this);
    // The row does not remove itself; it stays until the receiver of `onRemove` takes it away. An
    // empty function makes the button do nothing.
    connect(remove_, &QAbstractButton::clicked, this, [onRemove = std::move(onRemove)] {
        if (onRemove) onRemove();
    });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

QString SourceFolderRow::detailText() const {
    // Takes out the zero-width spaces put after each "/" for line breaking, so the text compares
    // equal to the plain path.
    return detail_->text().remove(QChar(0x200B));
}

const std::string& SourceFolderRow::symbolName() const {
    return symbol_->name();
}

bool SourceFolderRow::isHovered() const {
    // The member is declared as a plain QAbstractButton, and the cast holds because the
    // constructor puts a `SourceFolderRemoveButton` there. Another kind of button would make it
    // undefined behaviour.
    return static_cast<const StackHoverButton*>(remove_)->isHovered();
}

void SourceFolderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read from the palette at each paint, so the fill follows a change of colours.
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.5F);
    // A faint black line for a folder that is there, orange at a fifth of full strength for a
    // missing one.
    QColor outline = valid_ ? QColor::fromRgbF(0, 0, 0, 0.04F) : stackSystemOrange();
    if (!valid_) outline.setAlphaF(0.2F);
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 1));
    // A pen 1 wide is centred on the path, so half a pixel of inset keeps the whole line inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

}  // namespace wharfside
