#pragma once

#include <QRect>

#include "model/DockItem.h"
#include "model/DockOptions.h"
#include "platform/Uuid.h"

namespace wharfside {

// Where a folder browser opens: beside an icon, in global screen pixels (Qt's top-left origin).
struct FolderBrowserAnchor {
    QRect iconFrame;
    DockOrientation orientation = DockOrientation::horizontal;
};

// Shows a folder item's contents beside its icon; the program installs the folder browser's panel.
// Main thread.
class FolderBrowserPresenting {
  public:
    virtual ~FolderBrowserPresenting() = default;
    virtual void show(const DockItem& folder, const Uuid& dockId, const FolderBrowserAnchor& anchor) = 0;
};

}  // namespace wharfside
