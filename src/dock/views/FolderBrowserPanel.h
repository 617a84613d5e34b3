#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include "model/DockItem.h"
#include "model/DockOptions.h"
#include "platform/Uuid.h"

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
// its default application. One popup at a time. The popup goes when it closes and, at the latest,
// when the application quits: its owner may live longer than the application does.
class FolderBrowserPanel final : public FolderBrowserPresenting {
  public:
    explicit FolderBrowserPanel(platform::Applications* applications);
    ~FolderBrowserPanel() override;
    void show(const DockItem& folder, const Uuid& dockId, const FolderBrowserAnchor& anchor) override;
    QWidget* panel() const;

  private:
    platform::Applications* applications_;
    QPointer<QWidget> panel_;
};

}  // namespace wharfside
