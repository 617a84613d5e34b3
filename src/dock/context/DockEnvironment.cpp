/*
 * Keeps one environment for the whole process, made on first use, and looks up its scheduler at
 * each call.
 */
#include "dock/context/DockEnvironment.h"

namespace wharfside {

DockEnvironment& dockEnvironment() {
    static DockEnvironment environment;
    return environment;
}

platform::Scheduler& dockScheduler() {
    auto* installed = dockEnvironment().scheduler;
    return installed ? *installed : platform::Scheduler::main();
}

}  // namespace wharfside
