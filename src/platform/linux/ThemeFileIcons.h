#pragma once

#include "platform/FileIcons.h"

namespace wharfside::platform {

// Icons of the desktop's icon theme: a desktop entry's Icon key (a theme name or an absolute
// path), else the icon of the file's MIME type, else a generic one.
class ThemeFileIcons final : public FileIcons {
  public:
    explicit ThemeFileIcons(Scheduler& scheduler);

  protected:
    QImage loadIcon(const std::string& path) override;
};

}  // namespace wharfside::platform
