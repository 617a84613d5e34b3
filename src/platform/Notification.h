#pragma once

// A notification with the JSON library to read its user info.
#include <nlohmann/json.hpp>

#include "platform/NotificationCenter.h"
