#include "PlatformInfo.h"

#include <QSysInfo>
#include <limits>

#include "UserDefaults.h"

namespace wharfside::platform::PlatformInfo {

int majorVersion() {
    const auto stored = UserDefaults::standard().integer("platformMajorVersion");
    if (!stored || *stored < 0 || *stored > std::numeric_limits<int>::max()) return kDefaultMajorVersion;
    return static_cast<int>(*stored);
}

std::string operatingSystemVersionString() {
    return QSysInfo::prettyProductName().toStdString() + ", kernel " +
           QSysInfo::kernelVersion().toStdString();
}

}  // namespace wharfside::platform::PlatformInfo
