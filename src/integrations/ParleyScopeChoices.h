#pragma once

#include <QString>
#include <QWidget>
#include <string>

class QCheckBox;
class QLabel;

namespace wharfside {

class ParleyIntegrationSettingsContent;

// The permissions the user gives Tidewalk, as the card and the permissions sheet both list them:
// the read scope as a statement (it is always asked for), then checkboxes for control and observe
// that show and change the pane's choice.
class ParleyScopeChoices final : public QWidget {
  public:
    // `names` begins the checkboxes' object names ("<names>.control", "<names>.observe"); a heading,
    // when given, stands first.
    ParleyScopeChoices(ParleyIntegrationSettingsContent& pane, const std::string& names, int spacing,
                       const QString& heading, QWidget* parent);

    // Ticks the boxes as the pane has them, without telling the pane.
    void refresh();

    QLabel* readLabel() const { return read_; }
    QCheckBox* controlBox() const { return control_; }
    QCheckBox* observeBox() const { return observe_; }

  private:
    QLabel* read_ = nullptr;
    QCheckBox* control_ = nullptr;
    QCheckBox* observe_ = nullptr;
    ParleyIntegrationSettingsContent& pane_;
};

}  // namespace wharfside
