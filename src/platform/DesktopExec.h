#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/DesktopEntries.h"

namespace wharfside::platform {

// The value of a localised key ("Name") for a locale in the POSIX form ("de_CH.UTF-8@euro"):
// "Name[de_CH@euro]", "Name[de_CH]", "Name[de@euro]", "Name[de]", then "Name".
std::string localizedValue(const DesktopEntry& entry, const std::string& key, std::string_view locale);
// The locale of messages from the environment: LC_ALL, LC_MESSAGES, then LANG.
std::string messagesLocale();

// The argument vectors that start the entry's application with these targets (absolute paths or
// URLs), one per process: an Exec line with %f or %u takes one target per process, one with %F
// or %U takes them all, one with neither takes none. File codes pass file: URLs as paths and skip
// other URLs. The Exec line is split by the desktop entry quoting rules, never by a shell, so a
// target is always exactly one argument. Codes inside quotes, which the standard forbids, stay as
// text (logged once per entry), so a target never lands in a quoted command such as
// sh -c "echo %f". Throws LaunchError (invalidCommand) for a missing or malformed line.
std::vector<std::vector<std::string>> execCommands(const DesktopEntry& entry,
                                                   const std::vector<std::string>& targets,
                                                   std::string_view locale = {});

// Whether the entry's Exec line has a code that takes files or URLs (%f, %F, %u or %U).
bool execNamesTargets(const DesktopEntry& entry);

}  // namespace wharfside::platform
