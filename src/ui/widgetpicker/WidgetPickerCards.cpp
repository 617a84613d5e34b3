/*
 * Draws the pieces of the widget picker: badge, icon tile, grid card, and the blocks of the detail
 * page. They take their content in the constructor and paint their own backgrounds in paintEvent.
 * The badge and the gold card border both depend on isFeaturedIdentifier, so they agree on which
 * types stand out. A card keeps one hover value, progress_, moved by its animation; border and
 * shadow colours are computed from it at each paint. Each change is announced with
 * hoverProgressChanged, because the shadow falls outside the card and the holder has to paint it
 * through paintShadow.
 */
#include "ui/widgetpicker/WidgetPickerCards.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/ControlPalette.h"
#include "dock/views/Legibility.h"
#include "ui/widgetpicker/WidgetSymbol.h"

namespace wharfside {

using SettingsStyle::TextStyle;

namespace {

// Decides both the Featured badge and the gold border of a card. WidgetPickerSheet::sortPriority
// names the same four identifiers for its first rank, and the two beta ones for its second, so a
// type added in one place only would be marked without being sorted to match.
bool isFeaturedIdentifier(const std::string& identifier) {
    return identifier == "com.wharfside.widget.livedock" || identifier == "com.wharfside.widget.shelf" ||
           identifier == "com.wharfside.widget.shelf.cloud" || identifier == "com.wharfside.widget.clock";
}

bool isBetaIdentifier(const std::string& identifier) {
    return identifier == "com.wharfside.widget.spaceawareness" ||
           identifier == "com.wharfside.widget.folderstack";
}

QColor srgb(double r, double g, double b, double opacity = 1) {
    return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// Interpolates each channel, alpha included: t = 0 gives a, t = 1 gives b. A border going from
// alpha 0.06 to 0.35 has 0.205 at t = 0.5.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The text as it fits in at most `lines` lines of the width, the last one ended with an ellipsis when
// the text goes on.
QString fittedLines(const QString& text, const QFont& font, double width, int lines) {
    // Without a positive width there is nothing to wrap against, so the text comes back whole.
    if (width <= 0) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QString result;
    int count = 0;
    // The text is wrapped one line at a time until it runs out or the last allowed line is
    // reached. A line's width must be set before its start and length are read, since both follow
    // from the wrapping.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++count;
        const QString part = text.mid(line.textStart(), line.textLength());
        if (count == lines) {
            const bool more = line.textStart() + line.textLength() < text.size();
            // The last line is shortened from all the text still left, not from the part that
            // fitted: that part alone fits the width and would get no ellipsis. With lines = 3,
            // the first two are kept as wrapped and everything from the start of the third is cut
            // to one width.
            const QString rest = more ? text.mid(line.textStart()) : part;
            result += more ? QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width) : part;
            break;
        }
        // The part still holds the space the line broke at, so joining the parts does not run two
        // words together.
        result += part;
    }
    layout.endLayout();
    return result;
}

}  // namespace

namespace WidgetPickerStyle {

QColor gold() {
    return srgb(0.98, 0.86, 0.26);
}

void paintPanel(QWidget& widget, double radius, const QColor& fill, const QColor& border,
                double borderWidth) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the path, so half of it would fall outside the widget and be clipped.
    // Moving the box in by half the width keeps the outline whole: a border of 1.2 gives an inset
    // of 0.6.
    const double inset = borderWidth > 0 ? borderWidth / 2 : 0;
    const QRectF box = QRectF(widget.rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(borderWidth > 0 && border.alpha() > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
}

}  // namespace WidgetPickerStyle

std::optional<WidgetCategoryBadge::BadgeStyle> WidgetCategoryBadge::badgeStyle(
    const std::string& identifier) {
    // Matches are exact; any other identifier gives nullopt, which the badge takes as nothing to
    // show. The featured style has a transparent background, so textColor gives its title the
    // card's own text colour, while the star keeps its gold through iconForeground.
    if (isFeaturedIdentifier(identifier))
        return BadgeStyle{"Featured",
                          "star.fill",
                          Qt::transparent,
                          Qt::white,
                          std::nullopt,
                          WidgetPickerStyle::gold(),
                          SettingsStyle::withOpacity(WidgetPickerStyle::gold(), 0.96),
                          1.2};
    if (isBetaIdentifier(identifier))
        return BadgeStyle{"Beta",
                          "flask.fill",
                          srgb(0.18, 0.5, 0.98, 0.18),
                          srgb(0.62, 0.8, 1.0),
                          srgb(0.05, 0.32, 0.72),
                          std::nullopt,
                          srgb(0.7, 0.84, 1.0, 0.72),
                          1.2};
    return std::nullopt;
}

WidgetCategoryBadge::WidgetCategoryBadge(const WidgetMetadata& metadata, QWidget* parent)
    : QWidget(parent), style_(badgeStyle(metadata.identifier)) {
    setObjectName("widgetPicker.badge");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setVisible(style_.has_value());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (style_) setAccessibleName(style_->title);
}

QFont WidgetCategoryBadge::badgeFont() const {
    return SettingsStyle::font(*this, TextStyle::caption, QFont::DemiBold);
}

// The width is 10 px of padding, the icon, a 5 px gap, the title and 10 px again. With a font
// height of 14 and a title 40 wide that makes 79 by 24. Fractions are rounded up so that the title
// is not clipped.
QSize WidgetCategoryBadge::sizeHint() const {
    if (!style_) return {0, 0};
    const QFontMetricsF metrics(badgeFont());
    const double icon = metrics.height();
    const double width = 10 + icon + 5 + metrics.horizontalAdvance(style_->title) + 10;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 10)));
}

void WidgetCategoryBadge::paintEvent(QPaintEvent*) {
    if (!style_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = style_->borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = box.height() / 2;
    painter.setPen(QPen(style_->border, style_->borderWidth));
    painter.setBrush(style_->background);
    painter.drawRoundedRect(box, radius, radius);
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    // The icon is drawn at 0.85 of the font height, although sizeHint reserves the full height. At
    // a height of 14 it is 11.9 px wide, the title starts at 26.9 and 2.1 px are left over on the
    // right. A change to these offsets needs the same change in sizeHint.
    const double icon = metrics.height() * 0.85;
    const QRectF iconBox(10, (height() - icon) / 2, icon, icon);
    paintWidgetSymbol(painter, style_->icon, iconBox, style_->iconForeground.value_or(textColor()));
    painter.setFont(font);
    painter.setPen(textColor());
    painter.drawText(QRectF(iconBox.right() + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     style_->title);
}

QColor WidgetCategoryBadge::textColor() const {
    if (!style_) return {};
    // A badge without a fill of its own shows the card through it: its text takes the card's text
    // colour, white on a dark card and dark on a light one, or it would vanish on one of them.
    if (style_->background.alpha() == 0) return ControlPalette{palette()}.primary();
    // Half lightness of the control background separates light cards from dark ones; a style
    // without lightCardForeground uses its foreground on both.
    const bool lightCard = ControlPalette{palette()}.controlBackground().lightnessF() > 0.5;
    return lightCard && style_->lightCardForeground ? *style_->lightCardForeground : style_->foreground;
}

WidgetIconTile::WidgetIconTile(std::string symbol, int side, double radius, double startOpacity,
                               double endOpacity, int symbolSize, QWidget* parent)
    : QWidget(parent),
      symbol_(std::move(symbol)),
      radius_(radius),
      startOpacity_(startOpacity),
      endOpacity_(endOpacity),
      symbolSize_(symbolSize) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WidgetIconTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = SettingsStyle::accent(*this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, SettingsStyle::withOpacity(accent, startOpacity_));
    gradient.setColorAt(1, SettingsStyle::withOpacity(accent, endOpacity_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    // The symbol's box is a tenth larger than symbolSize_ and centred: 26 gives 28.6 px, which on
    // the 60 px tile starts 15.7 px in.
    const double side = symbolSize_ * 1.1;
    // The symbol stands out from the tile's deepest tint on the card.
    const QColor ground =
        drawnOver(SettingsStyle::withOpacity(accent, startOpacity_), SettingsStyle::controlBackground(*this));
    paintWidgetSymbol(painter, symbol_, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                      legibleOn(accent, ground, kSymbolContrast));
}

WidgetPickerCard::WidgetPickerCard(const WidgetMetadata& metadata, QWidget* parent)
    : QWidget(parent), metadata_(metadata) {
    setObjectName("widgetPicker.card");
    // Its labels draw in the window's text colours; inside a button they would take the button's.
    setBackgroundRole(QPalette::Window);
    setMinimumHeight(kMinimumHeight);
    setAttribute(Qt::WA_Hover);

    // The rows and their widgets are made without a parent; they become the card's children once
    // their layouts are added to the outer one, which is installed on the card.
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->addWidget(new WidgetIconTile(metadata.iconName, 60, 14, 0.18, 0.06, 26), 0, Qt::AlignTop);
    topRow->addStretch(1);
    topRow->addWidget(new WidgetCategoryBadge(metadata), 0, Qt::AlignTop);

    auto* name = SettingsStyle::label(QString::fromStdString(metadata.displayName), TextStyle::body,
                                      QFont::DemiBold, SettingsStyle::primary(*this), nullptr);
    name->setObjectName("widgetPicker.cardName");
    description_ = SettingsStyle::label(QString::fromStdString(metadata.description), TextStyle::body,
                                        QFont::Normal, SettingsStyle::secondary(*this), nullptr);
    description_->setObjectName("widgetPicker.cardDescription");
    description_->setWordWrap(true);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setToolTip(QString::fromStdString(metadata.description));
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    text->addWidget(name);
    text->addWidget(description_);

    // The footer reads on the card's own fill.
    const QColor footerColour =
        legibleOn(SettingsStyle::accent(*this), SettingsStyle::controlBackground(*this));
    auto* select = SettingsStyle::label(QStringLiteral("Select"), TextStyle::subheadline, QFont::DemiBold,
                                        footerColour, nullptr);
    select->setWordWrap(false);
    select->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const int caption = SettingsStyle::font(*this, TextStyle::caption).pixelSize();
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(select);
    footer->addWidget(new WidgetSymbolView("arrow.right", caption + 2, footerColour));
    footer->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);
    layout->addLayout(topRow);
    layout->addLayout(text);
    // Spare height goes here, so the footer stays at the bottom edge when a short description
    // leaves the card taller than its content.
    layout->addStretch(1);
    layout->addLayout(footer);

    animation_.setDuration(kHoverMilliseconds);
    animation_.setEasingCurve(QEasingCurve::InOutQuad);
    // Each step stores the eased value, repaints the card for its border and tells the holder to
    // repaint the shadow.
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
        emit hoverProgressChanged();
    });
}

bool WidgetPickerCard::isFeatured() const {
    return isFeaturedIdentifier(metadata_.identifier);
}

void WidgetPickerCard::setHovered(bool hovered) {
    // A repeated call with the same state must not restart the animation: the card's own enter and
    // leave events call this, and so does the button around it in the grid.
    if (hovered == isHovered_) return;
    isHovered_ = hovered;
    animation_.stop();
    // Starting from the present progress avoids a jump when the pointer turns back halfway.
    // Leaving at 0.4 eases from 0.4 to 0, still over the full 160 ms.
    animation_.setStartValue(progress_);
    animation_.setEndValue(hovered ? 1.0 : 0.0);
    animation_.start();
}

QColor WidgetPickerCard::borderColor() const {
    // Gold goes from opacity 0.48 at rest to 0.72 under the pointer, 0.60 halfway. Other cards go
    // from a faint white to the accent colour at 0.35.
    if (isFeatured())
        return SettingsStyle::withOpacity(WidgetPickerStyle::gold(), 0.48 + (0.72 - 0.48) * progress_);
    return mix(QColor::fromRgbF(1, 1, 1, 0.06f),
               SettingsStyle::withOpacity(SettingsStyle::accent(*this), 0.35), progress_);
}

double WidgetPickerCard::borderWidth() const {
    return isFeatured() ? 1.2 : 1.0;
}

QColor WidgetPickerCard::shadowColor() const {
    return QColor::fromRgbF(0, 0, 0, float(0.12 * progress_));
}

void WidgetPickerCard::paintShadow(QPainter& painter, const QRectF& card) const {
    const QColor color = shadowColor();
    if (color.alpha() == 0) return;
    // A soft shadow of radius 12 below the card, as layered rounded rectangles fading outwards.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    constexpr int kLayers = 6;
    // The layers overlap and add up towards the card. At full hover layer 6 has an alpha of about
    // 0.007 and reaches 6 px past the card's size on each side, layer 1 has 0.04 and reaches 1 px;
    // where all six overlap they make about 0.13.
    for (int layer = kLayers; layer >= 1; --layer) {
        const double spread = 12.0 * layer / kLayers;
        QColor shade = color;
        shade.setAlphaF(float(color.alphaF() * 2.0 / kLayers * (1.0 - double(layer - 1) / kLayers)));
        painter.setBrush(shade);
        // With the shift of 4 px the shadow reaches 10 px below the card but only 2 px above it.
        // The radius grows with the box from the card's own 18, so the corners stay concentric.
        const QRectF box = card.translated(0, 4).adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2);
        painter.drawRoundedRect(box, 18 + spread / 2, 18 + spread / 2);
    }
    painter.restore();
}

void WidgetPickerCard::paintEvent(QPaintEvent*) {
    WidgetPickerStyle::paintPanel(*this, 18, SettingsStyle::controlBackground(*this), borderColor(),
                                  borderWidth());
}

void WidgetPickerCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showDescription();
}

void WidgetPickerCard::showDescription() {
    // Until the label has a width, the card's width less its two 18 px side margins stands in: 260
    // gives 224. The text is cut from the metadata and not from the label, so a card that grows
    // wider gets back the words it had dropped.
    const double width =
        description_->contentsRect().width() > 0 ? description_->contentsRect().width() : this->width() - 36;
    description_->setText(fittedLines(QString::fromStdString(metadata_.description), description_->font(),
                                      width, kDescriptionLines));
}

void WidgetPickerCard::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void WidgetPickerCard::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

WidgetSelectionHero::WidgetSelectionHero(const WidgetMetadata& metadata, QWidget* parent) : QWidget(parent) {
    setObjectName("widgetPicker.hero");
    auto* name = SettingsStyle::label(QString::fromStdString(metadata.displayName), TextStyle::body,
                                      QFont::Bold, SettingsStyle::primary(*this), nullptr);
    // Only the size changes, to 28 px; family and weight stay as label() set them.
    QFont big = name->font();
    big.setPixelSize(28);
    name->setFont(big);
    name->setObjectName("widgetPicker.heroName");
    auto* description = SettingsStyle::label(QString::fromStdString(metadata.description), TextStyle::body,
                                             QFont::Normal, SettingsStyle::secondary(*this), nullptr);
    description->setObjectName("widgetPicker.heroDescription");
    auto* lines = new QVBoxLayout;
    lines->setSpacing(10);
    // The text sits centred beside the tile, whatever its height.
    lines->addStretch(1);
    lines->addWidget(new WidgetCategoryBadge(metadata), 0, Qt::AlignLeft);
    lines->addWidget(name);
    lines->addWidget(description);
    lines->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(18);
    layout->addWidget(new WidgetIconTile(metadata.iconName, 104, 22, 0.22, 0.08, 42), 0, Qt::AlignVCenter);
    layout->addLayout(lines, 1);
}

void WidgetSelectionHero::paintEvent(QPaintEvent*) {
    WidgetPickerStyle::paintPanel(*this, 22, SettingsStyle::controlBackground(*this));
}

WidgetDetailSection::WidgetDetailSection(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent), title_(title), text_(text) {
    setObjectName("widgetPicker.detailSection");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(8);
    layout->addWidget(SettingsStyle::label(title, TextStyle::body, QFont::DemiBold,
                                           SettingsStyle::primary(*this), nullptr));
    layout->addWidget(
        SettingsStyle::label(text, TextStyle::body, QFont::Normal, SettingsStyle::secondary(*this), nullptr));
}

void WidgetDetailSection::paintEvent(QPaintEvent*) {
    WidgetPickerStyle::paintPanel(*this, 16, SettingsStyle::controlBackground(*this));
}

WidgetRequirementCard::WidgetRequirementCard(const std::string& icon, const QString& title,
                                             const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName("widgetPicker.requirementCard");
    // The symbol on an orange circle.
    class Circle final : public QWidget {
      public:
        // A class inside a function cannot have Q_OBJECT; none is needed here, as the circle only
        // overrides paintEvent and adds no signals or slots.
        explicit Circle(std::string symbol) : symbol_(std::move(symbol)) { setFixedSize(30, 30); }

      protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(SettingsStyle::withOpacity(SettingsStyle::orange(), 0.14));
            painter.drawEllipse(QRectF(rect()));
            // The 16 px symbol is centred in the 30 px circle: 7 + 16 + 7.
            paintWidgetSymbol(painter, symbol_, QRectF(7, 7, 16, 16), SettingsStyle::orange());
        }

      private:
        std::string symbol_;
    };
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->addWidget(SettingsStyle::label(title, TextStyle::body, QFont::DemiBold,
                                          SettingsStyle::primary(*this), nullptr));
    lines->addWidget(SettingsStyle::label(message, TextStyle::callout, QFont::Normal,
                                          SettingsStyle::secondary(*this), nullptr));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(new Circle(icon), 0, Qt::AlignTop);
    layout->addLayout(lines, 1);
}

void WidgetRequirementCard::paintEvent(QPaintEvent*) {
    WidgetPickerStyle::paintPanel(*this, 16, SettingsStyle::controlBackground(*this),
                                  SettingsStyle::withOpacity(SettingsStyle::orange(), 0.18), 1);
}

}  // namespace wharfside
