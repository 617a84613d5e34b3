#pragma once

#include <filesystem>

namespace wharfside::platform::Paths {

// The XDG base folders, honouring their environment variables and falling back to the defaults.
std::filesystem::path home();
std::filesystem::path dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path configHome();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path stateHome();   // $XDG_STATE_HOME or ~/.local/state
// $XDG_RUNTIME_DIR when set, else $TMPDIR, else /tmp: where private temporary folders are made.
std::filesystem::path runtimeDir();

// The application's own folders: "Wharfside" under the data, config and state homes.
std::filesystem::path applicationSupport();
std::filesystem::path configFolder();
std::filesystem::path stateFolder();

}  // namespace wharfside::platform::Paths
