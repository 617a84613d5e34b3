/*
 * Shows a status as a dot and a word on a capsule that RoundedPlate paints. The constructor and
 * setStatus both take the word and the colour from the same two static mappings, so the dot and
 * the text agree. status_ records what is shown and lets setStatus skip a repeat.
 */
#include "SettingsStatusPill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace wharfside {

namespace {

// The concrete type behind dot_, which the class declares as a plain QWidget so that this type can
// stay local here.
class Dot : public QWidget {
  public:
    Dot(QColor color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(8, 8); }
    void setColor(QColor color) {
        color_ = color;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(rect());
    }

  private:
    QColor color_;
};

}  // namespace

QString SettingsStatusPill::word(Status status) {
    switch (status) {
        case Status::off:
            return "Off";
        case Status::needsPermission:
            return "Needs Setup";
        case Status::active:
            return "Active";
        case Status::warning:
            return "Warning";
    }
    // Reached only by a value outside the enumerators; the word is then a null string.
    return {};
}

QColor SettingsStatusPill::dotColor(Status status, const QWidget& widget) {
    switch (status) {
        case Status::off:
            return SettingsStyle::secondary(widget);
        case Status::active:
            return SettingsStyle::green();
        case Status::needsPermission:
        case Status::warning:
            return SettingsStyle::orange();
    }
    return SettingsStyle::secondary(widget);
}

SettingsStatusPill::SettingsStatusPill(Status status, QWidget* parent)
    : RoundedPlate(999, QColor(), Qt::transparent, parent), status_(status) {
    // The palette can be read only once the QWidget base exists, so the plate starts with an
    // invalid colour and gets its real fill here. Its radius of 999 is cut to half the shorter
    // side when painted, which rounds the ends fully.
    setFill(SettingsStyle::controlBackground(*this));
    setObjectName("settings.statusPill");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    dot_ = new Dot(dotColor(status, *this), this);
    layout->addWidget(dot_, 0, Qt::AlignVCenter);
    word_ = SettingsStyle::label(word(status), SettingsStyle::TextStyle::subheadline, QFont::DemiBold,
                                 SettingsStyle::primary(*this), this);
    word_->setObjectName("settings.statusPill.word");
    layout->addWidget(word_);
    // A fixed policy holds the pill at its size hint, so a wide layout does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsStatusPill::setStatus(Status status) {
    if (status == status_) return;
    status_ = status;
    // The cast holds because the constructor is the one place that sets dot_, and it stores a Dot.
    static_cast<Dot*>(dot_)->setColor(dotColor(status, *this));
    word_->setText(word(status));
}

}  // namespace wharfside
