#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/NotificationCenter.h"

namespace wharfside::platform {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by identity only
    nlohmann::json userInfo;       // null when there is none
};

}  // namespace wharfside::platform
