#include "SettingsCategory.h"

namespace wharfside {

std::string_view icon(SettingsCategory category) {
    switch (category) {
        case SettingsCategory::general:
            return "gear";
        case SettingsCategory::behavior:
            return "slider.horizontal.3";
        case SettingsCategory::appPreviews:
            return "rectangle.on.rectangle";
        case SettingsCategory::notifications:
            return "bell.badge";
        case SettingsCategory::iconLibrary:
            return "photo.on.rectangle.angled";
        case SettingsCategory::importExport:
            return "square.and.arrow.up.on.square";
        case SettingsCategory::diagnostics:
            return "stethoscope";
        case SettingsCategory::integrations:
            return "puzzlepiece.extension";
        case SettingsCategory::brindleServices:
            return "cloud.fill";
        case SettingsCategory::updates:
            return "arrow.triangle.2.circlepath";
    }
    return {};
}

}  // namespace wharfside
