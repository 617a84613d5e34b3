#include "app/AppWidgetRuntimes.h"

#include "widgets/system/SystemUsageSampler.h"

namespace wharfside {

void AppWidgetRuntimes::releaseUsageSampler(const Uuid& widget) {
    SystemUsageSampler::release(widget);
}

}  // namespace wharfside
