/*
 * Builds the parts of a widget's settings page: a fixed header over a scrolling column, titled
 * sections, plates, colour rows, and the chips and cards that offer choices. Colours come from the
 * widget's palette through ControlPalette, and the rounded plates and outlines from two shared
 * painting helpers. Chips and cards do not select themselves: a click runs the callback they were
 * given, and the look changes when the owner calls setSelected. A card's child views let the mouse
 * through, so that the whole card acts as one button.
 */
#include "widgets/core/WidgetSettingsControls.h"

#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

#include "controls/ControlPalette.h"
#include "controls/NamedSymbol.h"
#include "controls/TextStyle.h"
#include "dock/views/PaintColor.h"

namespace wharfside {

namespace {

// A rounded rectangle of radius r, stroked inside: inset by half the line width.
void strokeInside(QPainter& painter, const QRectF& bounds, double radius, double width, const QColor& color) {
    // Qt centres a pen on its path, so half the width would fall outside the bounds. With width
    // 1.5 and radius 8 the path moves in by 0.75 and takes radius 7.25, which puts the stroke's
    // outer edge on the bounds with radius 8.
    const double inset = width / 2;
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
}

// Leaves the painter without a pen and with this brush, so whoever draws an outline or text next
// must set the pen again.
void fillRounded(QPainter& painter, const QRectF& bounds, double radius, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(bounds, radius, radius);
}

// The ring of a card, centred in its own 20-point box.
class RadioIndicator final : public QWidget {
  public:
    // The ring keeps a reference to its card and asks it for the selection at each paint, so there
    // is no second copy of the state to update. The card must outlive it, as it does as the ring's
    // parent.
    explicit RadioIndicator(const OptionCard& card, QWidget* parent) : QWidget(parent), card_(card) {
        setFixedSize(20, 20);
        // Presses on the ring go to the card beneath, which is the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintOptionRadioIndicator(painter, QRectF(rect()), card_.isSelected(), palette());
    }

  private:
    const OptionCard& card_;
};

// The value badge: its text on a faint rounded plate, padded 8 at the sides and 4 above and below.
class BadgeLabel final : public QLabel {
  public:
    explicit BadgeLabel(QWidget* parent) : QLabel(parent) {
        setContentsMargins(8, 4, 8, 4);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner block ends this painter before QLabel opens its own: a widget may have
            // only one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor secondary = ControlPalette{palette()}.secondary();
            fillRounded(painter, QRectF(rect()), 4, ControlPalette::with(secondary, 0.1));
        }
        QLabel::paintEvent(event);
    }
};

// Text for inside a card; a label that took the mouse itself would keep clicks from the card.
QLabel* transparentLabel(const QString& text, TextStyle style, QFont::Weight weight, QColor color,
                         QWidget* parent) {
    auto* label = styledLabel(text, style, weight, color, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

void paintOptionRadioIndicator(QPainter& painter, const QRectF& box, bool isSelected,
                               const QPalette& palette) {
    const ControlPalette colours{palette};
    // The ring stays 20 across whatever the size of the box; a larger box only moves its centre.
    const QRectF ring(box.center() - QPointF(10, 10), QSizeF(20, 20));
    painter.setPen(QPen(isSelected ? colours.accent() : ControlPalette::with(colours.secondary(), 0.3), 2));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half of the 2-point pen, the ring covers radii 8 to 10. The selected dot below
    // has radius 6, which leaves a gap of 2 between them.
    painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    if (!isSelected) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.accent());
    painter.drawEllipse(QRectF(box.center() - QPointF(6, 6), QSizeF(12, 12)));
}

SettingsSymbolView::SettingsSymbolView(std::string name, QColor color, int size, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), color_(color) {
    setFixedSize(size, size);
}

void SettingsSymbolView::setSymbol(std::string name, QColor color) {
    name_ = std::move(name);
    color_ = color;
    update();
}

void SettingsSymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A symbol that is not drawn here falls back to an icon, which is painted without `color_`:
    // theme icons keep their own colours.
    if (!paintNamedSymbol(painter, name_, QRectF(rect()), color_))
        settingsSymbolIcon(name_, this).paint(&painter, rect());
}

QIcon settingsSymbolIcon(std::string_view name, const QWidget* paletteSource) {
    // Symbols the dock draws itself come first; the table is searched just for the rest.
    if (isNamedSymbol(name)) return namedSymbolIcon(name, paletteSource);
    // Symbols the dock does not draw come from the desktop's icon theme.
    static constexpr std::pair<std::string_view, const char*> kThemeNames[] = {
        {"checkmark.shield.fill", "security-high"},
        {"xmark.shield.fill", "security-low"},
        {"doc.text.fill", "text-x-generic"},
        {"calendar.circle.fill", "x-office-calendar"},
        {"doc.badge.ellipsis", "document-open-recent"},
        {"gearshape", "preferences-system"},
        {"magnifyingglass", "system-search"},
        {"plus", "list-add"},
        {"folder.badge.plus", "folder-new"},
        {"folder.fill.badge.plus", "folder-new"},
        {"folder.fill", "folder"},
        {"folder.badge.questionmark", "folder"},
        {"house.fill", "user-home"},
        {"doc.fill", "folder-documents"},
        {"arrow.down.circle.fill", "folder-download"},
        {"macwindow", "user-desktop"},
        {"app.fill", "applications-other"},
        {"rectangle.on.rectangle", "window-new"},
        {"arrow.down.forward.and.arrow.up.backward", "view-restore"},
        {"timer", "document-open-recent"},
        {"music.note", "audio-x-generic"},
        {"play.fill", "media-playback-start"},
        {"stop.fill", "media-playback-stop"},
        {"speaker.fill", "audio-volume-low"},
        {"speaker.wave.3.fill", "audio-volume-high"},
        {"lightbulb.fill", "dialog-information"},
        {"hand.tap.fill", "input-touchpad"}};
    // Names must match exactly: "gearshape" gives the theme's "preferences-system", while a name
    // not in the table gives a null icon, which paints nothing. A null icon also results when the
    // theme lacks the name and no fallback is found.
    for (const auto& [symbol, theme] : kThemeNames)
        if (symbol == name) return QIcon::fromTheme(theme);
    return {};
}

WidgetSettingsHeader::WidgetSettingsHeader(const QString& icon, Color iconColor, const QString& title,
                                           const QString& subtitle, QWidget* parent)
    : WidgetSettingsHeader(icon, iconColor, title, subtitle, nullptr, parent) {}

WidgetSettingsHeader::WidgetSettingsHeader(const QString& icon, Color iconColor, const QString& title,
                                           const QString& subtitle, QWidget* preview, QWidget* parent)
    : QWidget(parent) {
    // A plain child widget lets its parent show through; this fills the header with the window
    // colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    symbol_ = new SettingsSymbolView(icon.toStdString(), paintColor(iconColor), 22, this);
    auto* lead = new QHBoxLayout;
    lead->setSpacing(12);
    lead->addWidget(symbol_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const ControlPalette colours{palette()};
    texts->addWidget(styledLabel(title, TextStyle::title3, QFont::DemiBold, colours.primary(), this));
    texts->addWidget(styledLabel(subtitle, TextStyle::caption, QFont::Normal, colours.secondary(), this));
    lead->addLayout(texts);
    // Without a preview the texts take the row's width, so that they wrap only when it runs out.
    row->addLayout(lead, preview ? 0 : 1);
    // From here on there is a preview. The stretches before and after its column share the width
    // that the texts leave, so the preview sits in the middle of that space.
    if (!preview) return;
    row->setSpacing(16);
    row->addStretch(1);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->setSpacing(4);
    previewColumn->addWidget(
        styledLabel(tr("Live Preview"), TextStyle::caption2, QFont::Normal, colours.secondary(), this), 0,
        Qt::AlignHCenter);
    // The header owns the preview from here on. The column belongs to no widget until the row
    // takes it, so adding the preview to the column would not yet give it a parent.
    preview->setParent(this);
    previewColumn->addWidget(preview, 0, Qt::AlignHCenter);
    row->addLayout(previewColumn);
    row->addStretch(1);
}

void WidgetSettingsHeader::setSymbolColor(Color color) {
    // The symbol's name is passed back unchanged, as setSymbol takes name and colour together.
    symbol_->setSymbol(symbol_->name(), paintColor(color));
}

// Gives the page its layout and answers the column inside the scroll area, to which the caller
// adds its sections. The page must not have a layout yet, since a widget takes only one. A null
// header leaves out the divider as well.
QVBoxLayout* widgetSettingsPageColumn(QWidget& page, QWidget* header, int spacing) {
    auto* outer = new QVBoxLayout(&page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (header) {
        outer->addWidget(header);
        auto* divider = new QFrame(&page);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        outer->addWidget(divider);
    }
    auto* scroll = new QScrollArea(&page);
    // Lets the content follow the width of the viewport; otherwise it would keep its own preferred
    // size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // A bar that is always there keeps the content's width the same when sections grow or shrink
    // past the visible height.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The stretch gives the scroll area all the height the header does not need, so the header
    // stays in place while the sections scroll.
    outer->addWidget(scroll, 1);
    // Made without a parent because the scroll area takes ownership in setWidget below.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(spacing);
    // The layout is there before the scroll area takes the widget, so what is added later shows.
    scroll->setWidget(content);
    return column;
}

WidgetSettingsCard::WidgetSettingsCard(QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    // The layout is already installed on the card, so adding the content also makes the card its
    // parent and owner.
    column->addWidget(content);
}

void WidgetSettingsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the plate is painted here; the content, a child widget, is drawn over it.
    fillRounded(painter, QRectF(rect()), 8, ControlPalette{palette()}.controlBackground());
}

// Sections that name no spacing keep 12 between title and content.
WidgetSettingsSection::WidgetSettingsSection(const QString& title, QWidget* content, QWidget* parent)
    : WidgetSettingsSection(title, content, 12, parent) {}

WidgetSettingsSection::WidgetSettingsSection(const QString& title, QWidget* content, int spacing,
                                             QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(
        styledLabel(title, TextStyle::headline, QFont::Normal, ControlPalette{palette()}.primary(), this));
    column->addWidget(content);
}

WidgetColorRow::WidgetColorRow(const QString& title, ColorBinding color, bool supportsOpacity,
                               QWidget* parent)
    : QWidget(parent), well_(new ColorWell(std::move(color), this)) {
    well_->setSupportsOpacity(supportsOpacity);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(
        styledLabel(title, TextStyle::body, QFont::Normal, ControlPalette{palette()}.secondary(), this));
    // The stretch keeps the title at the leading edge and pushes the colour well to the other end.
    row->addStretch(1);
    row->addWidget(well_, 0, Qt::AlignVCenter);
}

WidgetSelectableChip::WidgetSelectableChip(const QString& title, bool isSelected,
                                           std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), selected_(isSelected) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Chips in one row widen to share it, while their height stays that of sizeHint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont chipFont = font();
    chipFont.setPixelSize(13);
    chipFont.setWeight(QFont::DemiBold);
    setFont(chipFont);
    // An empty action is allowed: the click then does nothing. The chip's own selection is not
    // touched here; the owner sets it through setSelected.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void WidgetSelectableChip::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize WidgetSelectableChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves 8 on every side of the text: a title 40 wide in a font 16 high asks for 56 by 32.
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 16};
}

void WidgetSelectableChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ControlPalette colours{palette()};
    const QRectF bounds(rect());
    fillRounded(painter, bounds, 8,
                selected_ ? colours.accent(0.22) : ControlPalette::with(QColor(Qt::gray), 0.12));
    if (selected_) strokeInside(painter, bounds, 8, 1.5, colours.accent());
    // Must follow the fill, which leaves the painter without a pen; the title of an unselected
    // chip would otherwise not be drawn.
    painter.setPen(selected_ ? colours.accent() : colours.primary());
    painter.drawText(bounds, Qt::AlignCenter, text());
}

OptionCard::OptionCard(Texts texts, bool isSelected, std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), selected_(isSelected), hoverAnimation_(new QVariantAnimation(this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const ControlPalette colours{palette()};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(new RadioIndicator(*this, this), 0, Qt::AlignVCenter);
    // Without a symbol no view is made and the texts move up to the ring; applySelection therefore
    // checks `symbol_` before using it.
    if (!texts.symbol.isEmpty()) {
        symbol_ = new SettingsSymbolView(texts.symbol.toStdString(), colours.secondary(), 20, this);
        symbol_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(symbol_, 0, Qt::AlignVCenter);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    name_ = transparentLabel(texts.name, TextStyle::body, QFont::Normal, colours.primary(), this);
    column->addWidget(name_);
    column->addWidget(
        transparentLabel(texts.description, TextStyle::caption, QFont::Normal, colours.secondary(), this));
    // The stretch goes to the texts, so the badge stands at the card's far edge.
    row->addLayout(column, 1);
    badge_ = new BadgeLabel(this);
    badge_->setFont(textStyleFont(*badge_, TextStyle::caption));
    // The colour is set on a copy of the badge's own palette, so its other colours remain as they
    // were.
    QPalette badgePalette = badge_->palette();
    badgePalette.setColor(QPalette::WindowText, colours.secondary());
    badge_->setPalette(badgePalette);
    badge_->setText(texts.badge);
    // A card without a value shows no empty plate.
    badge_->setVisible(!texts.badge.isEmpty());
    row->addWidget(badge_, 0, Qt::AlignVCenter);

    hoverAnimation_->setDuration(150);
    hoverAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    // Each step stores how far the hover has come, from 0 to 1, and repaints; fillColor turns that
    // amount into a tint.
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverAmount_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] {
        if (onSelect) onSelect();
    });
    // Comes last because it works on the name label and the symbol made above.
    applySelection();
}

void OptionCard::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    applySelection();
    update();
}

void OptionCard::applySelection() {
    // Starts from the label's present font, so just the weight changes and the size of the text
    // style stays.
    QFont nameFont = name_->font();
    nameFont.setWeight(selected_ ? QFont::DemiBold : QFont::Normal);
    name_->setFont(nameFont);
    if (symbol_) {
        const ControlPalette colours{palette()};
        symbol_->setSymbol(symbol_->name(), selected_ ? colours.accent() : colours.secondary());
    }
    // setChecked has no effect on a button that is not checkable. During this class's constructor
    // no card is checkable yet, so a subclass that makes itself checkable must set its first
    // checked state itself.
    if (isCheckable()) setChecked(selected_);
}

void OptionCard::setBadge(const QString& badge) {
    badge_->setText(badge);
    // A hidden badge also gives its room in the row back to the texts.
    badge_->setVisible(!badge.isEmpty());
}

QString OptionCard::badge() const {
    return badge_->text();
}

QString OptionCard::name() const {
    return name_->text();
}

QColor OptionCard::fillColor() const {
    const ControlPalette colours{palette()};
    // Selection wins over hovering: a selected card keeps the same tint under the pointer. An
    // unselected one goes from fully transparent to an opacity of 0.05, so halfway through the
    // animation it is at 0.025.
    if (selected_) return colours.accent(0.15);
    return ControlPalette::with(colours.secondary(), 0.05 * hoverAmount_);
}

void OptionCard::setHovered(bool hovered) {
    // Repeated calls with the same state must not start the animation again.
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    hoverAnimation_->stop();
    // Starts from the amount reached so far, so turning back midway does not jump: leaving at 0.4
    // runs from 0.4 to 0, still over the full 150 milliseconds.
    hoverAnimation_->setStartValue(hoverAmount_);
    hoverAnimation_->setEndValue(hovered ? 1.0 : 0.0);
    hoverAnimation_->start();
}

void OptionCard::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void OptionCard::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void OptionCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The plate alone is painted here; ring, symbol, texts and badge are child widgets drawn above
    // it.
    fillRounded(painter, bounds, 8, fillColor());
    if (selected_) strokeInside(painter, bounds, 8, 1, ControlPalette{palette()}.accent(0.3));
}

FontSizePresetCard::FontSizePresetCard(FontSizePreset preset, bool isSelected, std::function<void()> onSelect,
                                       QWidget* parent)
    : OptionCard({QString::fromUtf8(displayName(preset).data(), qsizetype(displayName(preset).size())),
                  description(preset), percentLabel(preset)},
                 isSelected, std::move(onSelect), parent),
      preset_(preset) {
    // The visible texts are in separate labels and the button has no text of its own, so a screen
    // reader is given name and description here.
    setAccessibleName(name() + ", " + description(preset));
    // Must come before setChecked, which a button that is not checkable ignores. Setting the state
    // in code does not emit `clicked`, so `onSelect` does not run here.
    setCheckable(true);
    setChecked(isSelected);
}

QString FontSizePresetCard::description(FontSizePreset preset) {
    // The namespace is needed: a bare `description` would find this method again and call itself
    // without end.
    const std::string_view text = wharfside::description(preset);
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString FontSizePresetCard::percentLabel(FontSizePreset preset) {
    // Rounds to a whole percentage, and the doubled sign prints one: a multiplier of 1.25 gives
    // "125%".
    return QString::asprintf("%.0f%%", multiplier(preset) * 100);
}

}  // namespace wharfside
