#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wharfside::platform::GSettingsReader {

// The desktop's GSettings, read through GIO. Each read opens the settings afresh and takes no
// notice of changes (those are heard elsewhere), so it may run on any thread.

// The path of an installed schema that has the key ("/org/gnome/shell/"); none when the schema or
// the key is not installed, or the schema is relocatable.
std::optional<std::string> schemaPath(const std::string& schema, const std::string& key);
// A list of texts ("as"); none when the schema or the key is not installed or the key holds another
// type.
std::optional<std::vector<std::string>> stringList(const std::string& schema, const std::string& key);

}  // namespace wharfside::platform::GSettingsReader
