/*
 * Chooses the scheduler anew at each call, so one installed later takes effect.
 */
#include "dock/context/DockContext.h"

#include "platform/Scheduler.h"

namespace wharfside {

platform::Scheduler& DockContext::scheduler() const {
    return environment.scheduler ? *environment.scheduler : platform::Scheduler::main();
}

}  // namespace wharfside
