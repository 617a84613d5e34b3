#pragma once

#include <QString>

#include "ui/settings/SettingsStyle.h"

class QLabel;

namespace wharfside {

// A tinted notice: the symbol on a tinted circle, the title and the message, on a rounded plate
// outlined in the tint.
class InfoCard : public RoundedPlate {
    Q_OBJECT

  public:
    // Blue, orange and green tints.
    enum class Style { info, warning, success };

    InfoCard(const QString& icon, const QString& title, const QString& message, Style style,
             QWidget* parent = nullptr);

    Style style() const { return style_; }
    QString title() const;
    QString message() const;
    void setMessage(const QString& message);

    static QColor tint(Style style);

  private:
    Style style_;
    QLabel* title_;
    QLabel* message_;
};

}  // namespace wharfside
