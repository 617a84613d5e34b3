#include "dock/context/DockAppDelegate.h"

namespace wharfside {

namespace {
DockAppDelegate* installedDelegate = nullptr;
}

DockAppDelegate* currentAppDelegate() {
    return installedDelegate;
}

void setCurrentAppDelegate(DockAppDelegate* delegate) {
    installedDelegate = delegate;
}

}  // namespace wharfside
