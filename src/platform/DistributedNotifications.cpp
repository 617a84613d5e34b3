/*
 * Splits a notification name at its last dot into a bus signal's interface and member.
 */
#include "DistributedNotifications.h"

namespace wharfside::platform {

std::optional<DistributedNotificationSignal> DistributedNotificationSignal::forName(const std::string& name) {
    const auto dot = name.rfind('.');
    // A leading or trailing dot would leave one half empty.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
    DistributedNotificationSignal signal{name.substr(0, dot), name.substr(dot + 1), "/"};
    // "a.b.c.name" gives "/a/b/c".
    for (char c : signal.interface) signal.path += c == '.' ? '/' : c;
    return signal;
}

}  // namespace wharfside::platform
