#pragma once

// The one escaping of outside names lives with the platform layer, where the dock's own views
// reach it too.
#include "platform/VisibleName.h"
