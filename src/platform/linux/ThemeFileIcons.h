#pragma once

#include "platform/FileIcons.h"

namespace wharfside::platform {

// Icons of the desktop's icon theme: a desktop entry's Icon key (a theme name or an absolute
// path), else the icon of the file's MIME type, else a generic one.
class ThemeFileIcons final : public FileIcons {
  public:
    explicit ThemeFileIcons(Scheduler& scheduler);

    // What the path's picture is made of: its kind (a pipe, socket or device is never opened), an
    // application entry's Icon key (entries over 1 MiB are not read), its type by name and
    // content. Any thread; blocks on the disk.
    static FileIconSource readIconSource(const std::string& path);

  protected:
    QImage loadIcon(const std::string& path) override;
    IconRead iconRead() const override { return &readIconSource; }
    QImage iconFromSource(const std::string& path, const FileIconSource& source) override;
};

}  // namespace wharfside::platform
