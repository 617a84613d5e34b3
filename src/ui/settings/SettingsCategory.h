#pragma once

#include <string_view>
#include <utility>

#include "platform/RawEnum.h"

namespace wharfside {

// The pages of the settings window, in sidebar order; the raw values are the titles it shows.
enum class SettingsCategory {
    general,
    behavior,
    appPreviews,
    notifications,
    iconLibrary,
    importExport,
    diagnostics,
    integrations,
    brindleServices,
    updates,
};

template <>
struct EnumTraits<SettingsCategory> {
    static constexpr std::string_view name = "SettingsCategory";
    static constexpr std::pair<SettingsCategory, std::string_view> cases[] = {
        {SettingsCategory::general, "General"},
        {SettingsCategory::behavior, "Behavior"},
        {SettingsCategory::appPreviews, "App Previews"},
        {SettingsCategory::notifications, "Notifications"},
        {SettingsCategory::iconLibrary, "Icon Library"},
        {SettingsCategory::importExport, "Import / Export"},
        {SettingsCategory::diagnostics, "Diagnostics"},
        {SettingsCategory::integrations, "Integrations"},
        {SettingsCategory::brindleServices, "Brindle Services"},
        {SettingsCategory::updates, "Updates"},
    };
};

// The name of the symbol the sidebar shows for the page.
std::string_view icon(SettingsCategory category);

}  // namespace wharfside
