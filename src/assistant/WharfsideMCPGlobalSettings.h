#pragma once

#include "assistant/WharfsideMCPField.h"

namespace wharfside {
class AppSettings;
class NotificationSettings;
}  // namespace wharfside

// The application-wide settings offered to assistants: 53 of the application settings under their
// own names and three badge settings. The folder opener and whether a payment-service key is stored
// are left out: no credential, nor whether one exists, is readable or writable by an assistant.
namespace wharfside::assistant {

// What the global fields read and write.
struct GlobalSettingsTarget {
    AppSettings& app;
    NotificationSettings& badges;
};

using GlobalSettingsFields = WharfsideMCPFieldTable<GlobalSettingsTarget>;

// 56 fields. Each write runs the setting's own change handling: it is stored at once, and some are
// applied or announced (the preview settings post "wharfSide.dockHoverPreviewsSettingChanged").
GlobalSettingsFields globalSettingsFields();

}  // namespace wharfside::assistant
