#include "DockWindow.h"

#include "platform/VisibleName.h"

namespace wharfside::platform {

DockWindow::~DockWindow() = default;
DockWindowFactory::~DockWindowFactory() = default;

std::string windowTitle(const std::string& name) {
    const std::string text = visibleName(name);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that does not continue a UTF-8 sequence.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == kMaximumTitleLength) return text.substr(0, i) + "\u2026";
    }
    return text;
}

}  // namespace wharfside::platform
