#include "DockWindow.h"

namespace wharfside::platform {

DockWindow::~DockWindow() = default;
DockWindowFactory::~DockWindowFactory() = default;

}  // namespace wharfside::platform
