#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "assistant/WharfsideMCPAdapter.h"
#include "bridge/WharfsideMCPBridge.h"

namespace wharfside {

namespace platform {
class UserDefaults;
}

// The switch for AI assistant access: it owns the host adapter and, while AI control runs, one
// bridge of generation v4. Both switches live in the user defaults; `status` is the one-line text
// the settings pane shows. Everything runs on the main thread.
class WharfsideMCPService : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* kEnabledKey = "WharfsideMCPEnabled";
    static constexpr const char* kSkipsApprovalKey = "WharfsideMCPSkipsApproval";
    static constexpr const char* kOffStatus = "AI control is off.";
    static constexpr const char* kReadyStatus =
        "Ready for local AI clients. Keep Wharfside open while using the connection.";
    static constexpr const char* kFailurePrefix = "Could not start AI control: ";

    struct Collaborators {
        platform::UserDefaults& defaults;
        std::function<bool()> isUITesting;
        // The bridge folder; none in the application, which uses the generation's own folder.
        std::optional<std::filesystem::path> bridgeDirectory = std::nullopt;
        // What the host adapter reads the application through.
        WharfsideMCPAdapter::Collaborators host = {};
    };

    explicit WharfsideMCPService(Collaborators collaborators);
    ~WharfsideMCPService() override;

    // Starts the bridge when AI control is on and the program is not under UI testing; a failure
    // goes to `status`.
    void start();
    // Stops the bridge and forgets every confirmation and session approval; harmless when nothing runs.
    void stop();
    // Stops, stores the choice and starts again when it is on.
    void setEnabled(bool enabled);

    bool isEnabled() const { return isEnabled_; }
    bool isRunning() const { return isRunning_; }
    const std::string& status() const { return status_; }
    bool skipsApproval() const { return skipsApproval_; }
    // Stored at once, also when it did not change.
    void setSkipsApproval(bool skips);

    bridge::WharfsideMCPBridge* bridge() const { return bridge_.get(); }
    const std::shared_ptr<WharfsideMCPAdapter>& adapter() const { return adapter_; }

  signals:
    // After any of isEnabled, isRunning, status or skipsApproval changed.
    void changed();

  private:
    void publish(bool running, std::string status);

    Collaborators c_;
    std::shared_ptr<WharfsideMCPAdapter> adapter_;
    std::unique_ptr<bridge::WharfsideMCPBridge> bridge_;
    bool isEnabled_ = false;
    bool isRunning_ = false;
    std::string status_ = kOffStatus;
    bool skipsApproval_ = false;
};

}  // namespace wharfside
