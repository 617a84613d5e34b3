#pragma once

#include <QString>

#include "ui/settings/SettingsStyle.h"

class QLabel;

namespace wharfside {

// A small status: a coloured dot and a word on a capsule.
class SettingsStatusPill : public RoundedPlate {
    Q_OBJECT

  public:
    enum class Status { off, needsPermission, active, warning };

    explicit SettingsStatusPill(Status status, QWidget* parent = nullptr);

    static QString word(Status status);
    // The secondary text colour for `off`, else orange or green; read from the widget's palette.
    static QColor dotColor(Status status, const QWidget& widget);

    Status status() const { return status_; }
    // Shows another status in place.
    void setStatus(Status status);

  private:
    Status status_;
    QWidget* dot_;
    QLabel* word_;
};

}  // namespace wharfside
