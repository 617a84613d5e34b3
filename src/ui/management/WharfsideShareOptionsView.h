#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "ui/management/DockInfo.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace wharfside {

class SymbolView;
class WharfsideBackupBundleService;
class WharfsideMoorpostAPIClient;

// What the share sheet works with.
struct ShareSheetServices {
    WharfsideBackupBundleService& backups;
    // The upload client; none when this build has no usable upload token.
    WharfsideMoorpostAPIClient* client = nullptr;
    // The service's home page, which "Explore Moorpost" opens.
    std::string baseAddress;
    // Opens a web address in the user's default browser.
    std::function<void(const std::string&)> openURL = {};
};

// The modal sheet (600 x 560) that previews one dock on the layout service: what is and is not
// uploaded, "Preview your dock on Moorpost", and the progress and failure of an upload. An upload
// exports the dock into a share package in a private folder (the archive written off the main
// thread), sends it, opens the private login address the service returns in the browser, closes the
// sheet and deletes the package. Nothing closes the sheet while an upload runs. Main thread.
class WharfsideShareOptionsView : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 560;
    static constexpr const char* kRestingStatus = "Preparing preview...";

    WharfsideShareOptionsView(DockInfo dock, ShareSheetServices services, QWidget* parent = nullptr);
    ~WharfsideShareOptionsView() override;

    const DockInfo& dock() const { return dock_; }
    bool isUploading() const { return isUploading_; }
    const std::string& uploadStatusMessage() const { return uploadStatusMessage_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }

    // The upload attempt; it reports only through the three states above and by closing the sheet.
    void uploadToMoorpost();

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* previewButton() const { return preview_; }
    QPushButton* exploreButton() const { return explore_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    QPushButton* failureCancelButton() const { return failureCancel_; }
    QLabel* titleNameLabel() const { return name_; }
    QLabel* errorLabel() const { return errorText_; }
    bool showsFailure() const;

    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* makeHeader();
    QWidget* makeReadyLayout();
    QWidget* makeFailureLayout();
    void refresh();
    void setStatus(std::string status);
    void fail(const std::string& description);
    void finishExport(const std::filesystem::path& folder, const std::filesystem::path& package);
    void finishUpload(const std::filesystem::path& folder, const std::string& loginAddress);

    DockInfo dock_;
    ShareSheetServices s_;
    bool isUploading_ = false;
    std::string uploadStatusMessage_ = kRestingStatus;
    std::optional<std::string> errorMessage_;

    QLabel* name_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QStackedWidget* layouts_ = nullptr;
    QWidget* ready_ = nullptr;
    QWidget* failure_ = nullptr;
    QPushButton* preview_ = nullptr;
    SymbolView* previewSymbol_ = nullptr;
    QWidget* previewBusy_ = nullptr;
    QLabel* previewText_ = nullptr;
    QPushButton* explore_ = nullptr;
    QLabel* errorText_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
    QPushButton* failureCancel_ = nullptr;
};

}  // namespace wharfside
