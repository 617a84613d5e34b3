#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "controls/SegmentedPicker.h"

class QAbstractButton;
class QCheckBox;
class QToolButton;
class QVBoxLayout;

// The properties editor's own sections and choosers (its rows are the shared `SettingsRow`): a
// namespace keeps them apart from the settings pages' sections.
namespace wharfside::properties {

using wharfside::SegmentedPicker;

// A framed, collapsible section of the properties editor: a disclosure button with the section's
// symbol and title, and the section's rows below it while open. The open state is its owner's: the
// section reports each toggle through `onToggle`.
class SettingsSection final : public QFrame {
    Q_OBJECT
  public:
    SettingsSection(const QString& title, const QString& systemImage, bool expanded,
                    std::function<void(bool)> onToggle, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QToolButton* disclosureButton() const { return disclosure_; }
    // The rows go here, leading-aligned, 12 points apart.
    QVBoxLayout* contentLayout() const { return contentLayout_; }
    QWidget* content() const { return content_; }

  private:
    QString title_;
    bool expanded_;
    std::function<void(bool)> onToggle_;
    QToolButton* disclosure_;
    QToolButton* arrow_;
    QWidget* content_;
    QVBoxLayout* contentLayout_;
};

// A heading between the rows of a section, without a control.
class SubsectionHeader final : public QLabel {
    Q_OBJECT
  public:
    explicit SubsectionHeader(const QString& title, QWidget* parent = nullptr);
};

// A red warning: a triangle, a bold title and a wrapping explanation on a faint red plate.
class ScreenAssignmentWarningBanner final : public QFrame {
    Q_OBJECT
  public:
    ScreenAssignmentWarningBanner(const QString& title, const QString& message, QWidget* parent = nullptr);
    QString title() const;
    QString message() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* title_;
    QLabel* message_;
};

// An on/off switch without a label of its own; the row beside it names it.
QCheckBox* makeSwitch(const QString& accessibilityLabel);
// The wheel over the control turns the page it sits in, unless the control has the keyboard focus.
void turnPageWithWheel(QWidget* control);

}  // namespace wharfside::properties

namespace wharfside {
using properties::makeSwitch;
using properties::ScreenAssignmentWarningBanner;
using properties::SettingsSection;
using properties::SubsectionHeader;
using properties::turnPageWithWheel;
}  // namespace wharfside
