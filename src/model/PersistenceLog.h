#pragma once

#include "platform/Log.h"

namespace wharfside {

// The log of reading and writing the stored docks, shared by the readers of every version.
inline const platform::Log& persistenceLog() {
    static const platform::Log log("com.wharfSide", "Persistence");
    return log;
}

}  // namespace wharfside
