#pragma once

#include <QScreen>
#include <QTimer>
#include <filesystem>

#include "platform/OwnReservedSpaces.h"
#include "platform/Screens.h"
#include "platform/linux/DrmScreenIdentity.h"

namespace wharfside::platform {

// The screens Qt knows, with EDIDs from the kernel's DRM folder. Needs a QGuiApplication. Visible
// frames leave out what panels reserve, but not the strips of `ownSpaces`, when given.
class QtScreens final : public Screens {
    Q_OBJECT

  public:
    explicit QtScreens(std::filesystem::path drmRoot = "/sys/class/drm", QObject* parent = nullptr,
                       std::shared_ptr<OwnReservedSpaces> ownSpaces = {});

    std::vector<ScreenInfo> screens() const override;

  private:
    void watch(QScreen* screen);
    void scheduleReport();
    void report();

    std::filesystem::path drmRoot_;
    std::shared_ptr<OwnReservedSpaces> ownSpaces_;
    // Read again after every configuration change only.
    mutable std::optional<std::vector<DrmConnector>> connectors_;
    std::vector<ScreenInfo> reported_;
    QTimer reportTimer_;
};

}  // namespace wharfside::platform
