#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>

#include "platform/Uuid.h"

class QObject;

namespace wharfside {

// Icons of items: the custom icon library and the desktop's icon of a path.
class ItemIcons {
  public:
    virtual ~ItemIcons() = default;
    // The library's image of that id; none when the id is not in the library or cannot be read.
    virtual std::optional<QImage> customIcon(const Uuid& id) = 0;
    // The same without waiting on the library's files: the image when it is at hand, else none, and
    // `arrived` gets it once read (nothing once `context` is gone). By default what `customIcon` gives.
    virtual std::optional<QImage> customIconIfLoaded(const Uuid& id, QObject* context,
                                                     std::function<void(QImage)> arrived) {
        (void)context;
        (void)arrived;
        return customIcon(id);
    }
    // The desktop's picture of the path when it is known without reading the path; none otherwise,
    // and the item's view shows the picture once a file reader has read it.
    virtual std::optional<QImage> workspaceIcon(const std::string& path) = 0;
};

}  // namespace wharfside
