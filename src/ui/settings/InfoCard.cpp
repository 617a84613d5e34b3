/*
 * Lays out a notice card as a row: a painted symbol disc at the left, and the title above the
 * message in the space that remains. The card's style picks one tint, which colours both the disc
 * and the plate's outline. The texts live in the two labels alone, so the getters read them back
 * from there.
 */
#include "InfoCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace wharfside {

namespace {

using SettingsStyle::TextStyle;

// The card's symbol: 13 points in the tint on a 28-point circle of the tint at 12 %.
class SymbolDisc : public QWidget {
  public:
    SymbolDisc(QIcon icon, QColor tint, QWidget* parent)
        : QWidget(parent), icon_(std::move(icon)), tint_(tint) {
        setFixedSize(28, 28);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(SettingsStyle::withOpacity(tint_, 0.12));
        painter.drawEllipse(rect());
        // Without an icon a dot of radius 3 marks the centre, so the disc is not left empty.
        if (icon_.isNull()) {
            painter.setBrush(SettingsStyle::withOpacity(tint_, 0.9));
            painter.drawEllipse(QRectF(rect()).center(), 3, 3);
        } else {
            // Set after the disc is drawn: opacity applies to later painting, so the disc keeps
            // its 12 %.
            painter.setOpacity(0.9);
            icon_.paint(&painter, QRect(7, 7, 14, 14));
        }
    }

  private:
    QIcon icon_;
    QColor tint_;
};

}  // namespace

QColor InfoCard::tint(Style style) {
    switch (style) {
        case Style::info:
            return SettingsStyle::blue();
        case Style::warning:
            return SettingsStyle::orange();
        case Style::success:
            return SettingsStyle::green();
    }
    // Reached only by a value outside the enum.
    return SettingsStyle::blue();
}

InfoCard::InfoCard(const QString& icon, const QString& title, const QString& message, Style style,
                   QWidget* parent)
    : RoundedPlate(8, QColor(), SettingsStyle::withOpacity(tint(style), 0.18), parent), style_(style) {
    // The plate starts with an invalid fill because the background is looked up from the card
    // itself, which first has to be constructed.
    setFill(SettingsStyle::controlBackground(*this));
    setObjectName("settings.infoCard");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(new SymbolDisc(SettingsStyle::symbolIcon(icon.toStdString()), tint(style), this), 0,
                      Qt::AlignVCenter);
    auto* text = new QVBoxLayout();
    text->setSpacing(4);
    title_ =
        SettingsStyle::label(title, TextStyle::body, QFont::DemiBold, SettingsStyle::primary(*this), this);
    message_ = SettingsStyle::label(message, TextStyle::callout, QFont::Normal,
                                    SettingsStyle::secondary(*this), this);
    text->addWidget(title_);
    text->addWidget(message_);
    layout->addLayout(text, 1);
}

QString InfoCard::title() const {
    return title_->text();
}

QString InfoCard::message() const {
    return message_->text();
}

void InfoCard::setMessage(const QString& message) {
    message_->setText(message);
}

}  // namespace wharfside
