/*
 * Joins Qt's product name and kernel version into one report string, and keeps the major version
 * in one process-wide atomic, so threads may read it while another sets it.
 */
#include "PlatformInfo.h"

#include <QSysInfo>
#include <atomic>

namespace wharfside::platform::PlatformInfo {

namespace {

std::atomic<int> majorVersionSetting{kDefaultMajorVersion};

}  // namespace

std::string operatingSystemVersionString() {
    return QSysInfo::prettyProductName().toStdString() + ", kernel " +
           QSysInfo::kernelVersion().toStdString();
}

int majorVersion() {
    return majorVersionSetting.load();
}

void setMajorVersion(std::optional<int> version) {
    majorVersionSetting.store(version.value_or(kDefaultMajorVersion));
}

}  // namespace wharfside::platform::PlatformInfo
