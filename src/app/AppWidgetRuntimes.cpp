#include "app/AppWidgetRuntimes.h"

#include "widgets/system/SystemUsageSampler.h"
#include "widgets/tools/TimerWidget.h"

namespace wharfside {

void AppWidgetRuntimes::releaseTimerRunState(const Uuid& widget) {
    TimerWidget::releaseRunState(widget);
}

void AppWidgetRuntimes::releaseUsageSampler(const Uuid& widget) {
    SystemUsageSampler::release(widget);
}

}  // namespace wharfside
