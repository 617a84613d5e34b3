#pragma once

#include <QAbstractButton>

#include "ui/settings/SettingsStyle.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace wharfside {

class ParleyIntegrationSettingsContent;
class ParleyScopeChoices;
class SymbolView;
class WharfsideParleyProviderService;

// The header of the companion's card: a plain button over the whole row that opens and closes the
// card. Its accessible value is "Expanded" or "Collapsed".
class ParleyDisclosureButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit ParleyDisclosureButton(QWidget* parent = nullptr);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool expanded_ = false;
};

// The Integrations page's card of the companion application Tidewalk: collapsed, one line that says
// whether Tidewalk is installed, usable or already holds access; open, what the connection is for,
// what is wrong with the installation, and, while Tidewalk holds no access, the permissions to give
// it and "Connect".
class ParleyCompanionCard : public RoundedPlate {
    Q_OBJECT

  public:
    ParleyCompanionCard(ParleyIntegrationSettingsContent& pane, WharfsideParleyProviderService& provider,
                        QWidget* parent = nullptr);

    // Shows the service's and the pane's state.
    void refresh();

    ParleyDisclosureButton* disclosure() const { return disclosure_; }
    SymbolView* chevron() const { return chevron_; }
    QLabel* statusLabel() const { return status_; }
    QWidget* section() const { return section_; }
    QLabel* guidanceLabel() const { return guidance_; }
    QLabel* savedNote() const { return savedNote_; }
    QWidget* checklist() const;
    QCheckBox* controlBox() const;
    QCheckBox* observeBox() const;
    QLabel* controlHint() const { return hint_; }
    // What the proof of the companion holds against, and what it cannot on this system.
    QLabel* proofNote() const { return proof_; }
    QWidget* buttonRow() const { return buttons_; }
    QPushButton* checkAgainButton() const { return checkAgain_; }
    QPushButton* connectButton() const { return connect_; }

  private:
    ParleyIntegrationSettingsContent& pane_;
    WharfsideParleyProviderService& provider_;
    ParleyDisclosureButton* disclosure_ = nullptr;
    SymbolView* chevron_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* section_ = nullptr;
    QLabel* guidance_ = nullptr;
    QLabel* savedNote_ = nullptr;
    ParleyScopeChoices* checklist_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* proof_ = nullptr;
    QWidget* buttons_ = nullptr;
    QPushButton* checkAgain_ = nullptr;
    QPushButton* connect_ = nullptr;
};

}  // namespace wharfside
