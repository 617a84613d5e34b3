#pragma once

#include "app/AppServices.h"

namespace wharfside {

// The widget families' live objects as the application delegate releases them. Families not built
// yet have nothing registered, so their releases find nothing.
class AppWidgetRuntimes final : public WidgetRuntimes {
  public:
    void releaseTimerRunState(const Uuid& widget) override;
    void releaseUsageSampler(const Uuid& widget) override;
    void releaseMetronomeEngine(const Uuid& widget) override;
    void releaseClickerStore(const Uuid& widget) override;
    void unsubscribeBluetoothBattery(const Uuid& widget) override;
};

}  // namespace wharfside
