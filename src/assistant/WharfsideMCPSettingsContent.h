#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>

#include "bridge/MCPClientConfiguration.h"
#include "bridge/WharfsideAssistantSkill.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace wharfside {

class SettingsSwitch;
class SymbolView;
class WharfsideMCPService;

namespace platform {
class Applications;
class Clipboard;
}  // namespace platform

// The AI Assistants pane of the Integrations page: the switch for assistant access and the one for
// approval prompts, the bridge's status, the skill installation for an AI client, and the command
// lines, configuration and editor links that connect a client to wharfside-mcp. It copies texts and
// opens links; it never writes a client's configuration file. Everything runs on the main thread,
// the skill installation too.
class WharfsideMCPSettingsContent : public QWidget {
    Q_OBJECT

  public:
    static constexpr const char* kToolName = "wharfside-mcp";

    struct Collaborators {
        WharfsideMCPService& service;
        platform::Clipboard& clipboard;
        // Opens the editor links; none opens nothing.
        platform::Applications* applications = nullptr;
        // The folder of the application: wharfside-mcp lies in it, the skill in its Resources.
        std::filesystem::path applicationFolder;
        // Where the skill folders are; the user's home when empty.
        std::filesystem::path home = {};
    };

    explicit WharfsideMCPSettingsContent(Collaborators collaborators, QWidget* parent = nullptr);

    // How a client starts the tool of this application.
    bridge::MCPClientConfiguration clientConfiguration() const;

    // The first switch: AI control through the service, only when it differs from the service's.
    void setAccessEnabled(bool enabled);
    void copyCodexCommand();
    void copyClaudeCodeCommand();
    void copyMCPConfiguration();
    void openCursorLink();
    void openVSCodeLink();
    void installSkill();

    bool isAccessEnabled() const { return enabled_; }
    const QString& copied() const { return copied_; }
    const QString& skillFeedback() const { return skillFeedback_; }
    bridge::WharfsideAssistantSkill::Client skillClient() const;

    // The pane's controls, for the tests and the accessibility tree.
    SettingsSwitch* accessSwitch() const { return access_; }
    SettingsSwitch* approvalSwitch() const { return yolo_; }
    QLabel* statusLabel() const { return status_; }
    SymbolView* statusSymbol() const { return statusSymbol_; }
    QComboBox* skillPicker() const { return picker_; }
    QPushButton* installButton() const { return install_; }
    QLabel* destinationLabel() const { return destination_; }
    QLabel* feedbackLabel() const { return feedback_; }
    QWidget* commandRows() const { return commands_; }
    QPushButton* codexButton() const { return codex_; }
    QPushButton* claudeCodeButton() const { return claudeCode_; }
    QPushButton* configurationButton() const { return configuration_; }
    QPushButton* editorButton() const { return editor_; }
    QPushButton* retryButton() const { return retry_; }
    QLabel* copiedLabel() const { return copiedLabel_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void copy(const std::string& text, const QString& name);
    void open(const std::optional<std::string>& link);
    void refresh();

    Collaborators c_;
    bool enabled_ = false;
    QString copied_;
    QString skillFeedback_;
    SettingsSwitch* access_ = nullptr;
    SettingsSwitch* yolo_ = nullptr;
    SymbolView* statusSymbol_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* picker_ = nullptr;
    QPushButton* install_ = nullptr;
    QLabel* destination_ = nullptr;
    QLabel* feedback_ = nullptr;
    QWidget* commands_ = nullptr;
    QPushButton* codex_ = nullptr;
    QPushButton* claudeCode_ = nullptr;
    QPushButton* configuration_ = nullptr;
    QPushButton* editor_ = nullptr;
    QPushButton* retry_ = nullptr;
    QLabel* copiedLabel_ = nullptr;
};

}  // namespace wharfside
