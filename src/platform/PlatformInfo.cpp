#include "PlatformInfo.h"

#include <QSysInfo>

namespace wharfside::platform::PlatformInfo {

std::string operatingSystemVersionString() {
    return QSysInfo::prettyProductName().toStdString() + ", kernel " +
           QSysInfo::kernelVersion().toStdString();
}

}  // namespace wharfside::platform::PlatformInfo
