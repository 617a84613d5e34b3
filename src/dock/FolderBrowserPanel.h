#pragma once

#include <QRect>
#include <memory>

#include "model/DockItem.h"
#include "model/DockOptions.h"
#include "platform/Uuid.h"

class QWidget;

namespace wharfside {

namespace platform {
class Applications;
}

// Where a folder browser opens: beside an icon, in global screen pixels (Qt's top-left origin).
struct FolderBrowserAnchor {
    QRect iconFrame;
    DockOrientation orientation = DockOrientation::horizontal;
};

// Shows a folder item's contents beside its icon. Main thread.
class FolderBrowserPresenting {
  public:
    virtual ~FolderBrowserPresenting() = default;
    virtual void show(const DockItem& folder, const Uuid& dockId, const FolderBrowserAnchor& anchor) = 0;
};

// A popup list of the folder's entries, folders first by name; activating an entry opens it with
// its default application. One popup at a time.
class FolderBrowserPanel final : public FolderBrowserPresenting {
  public:
    explicit FolderBrowserPanel(platform::Applications* applications);
    ~FolderBrowserPanel() override;
    void show(const DockItem& folder, const Uuid& dockId, const FolderBrowserAnchor& anchor) override;
    QWidget* panel() const;

  private:
    platform::Applications* applications_;
    std::unique_ptr<QWidget> panel_;
};

}  // namespace wharfside
