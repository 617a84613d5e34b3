#pragma once

#include <QAbstractButton>

namespace wharfside {

// An on/off switch: a capsule track with a round knob, accent-filled while on, dimmed while disabled.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT

  public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace wharfside
