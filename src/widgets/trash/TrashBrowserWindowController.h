#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

namespace wharfside {

class TrashBrowserView;
class TrashBrowserViewModel;
class TrashFileManager;
class TrashMetadataService;

namespace platform {
class UserDefaults;
}

// The "Wharfside Trash" window: 800 x 600 (at least 600 x 400), centred the first time, its frame
// kept under "TrashBrowserWindow". Made once from the trash services and reused; showing it again
// brings it forward and reloads the list. Main thread.
class TrashBrowserWindowController final : public QObject {
  public:
    TrashBrowserWindowController(TrashFileManager* fileManager, TrashMetadataService* metadataService,
                                 platform::UserDefaults& defaults);
    ~TrashBrowserWindowController() override;

    void showWindow();

    QWidget* window() const { return window_; }
    TrashBrowserViewModel& viewModel() const { return *viewModel_; }
    TrashBrowserView& view() const { return *view_; }

  private:
    std::unique_ptr<TrashBrowserViewModel> viewModel_;
    QPointer<QWidget> window_;
    TrashBrowserView* view_ = nullptr;
};

}  // namespace wharfside
