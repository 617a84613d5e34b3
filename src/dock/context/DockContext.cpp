#include "dock/context/DockContext.h"

#include "dock/screens/DockPositionValidationService.h"
#include "dock/settings/DockSettingsService.h"
#include "dock/window/DockLifecycleService.h"
#include "platform/Scheduler.h"

namespace wharfside {

DockContext::DockContext()
    : settings_(std::make_unique<DockSettingsService>(*this)),
      lifecycle_(std::make_unique<DockLifecycleService>(*this)),
      validation_(std::make_unique<DockPositionValidationService>(*this)) {}

DockContext::~DockContext() = default;

platform::Scheduler& DockContext::scheduler() const {
    return environment.scheduler ? *environment.scheduler : platform::Scheduler::main();
}

}  // namespace wharfside
