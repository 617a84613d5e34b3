#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

namespace wharfside::platform::Paths {

// The XDG base folders, honouring their environment variables and falling back to the defaults.
std::filesystem::path home();
std::filesystem::path dataHome();    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path configHome();  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path stateHome();   // $XDG_STATE_HOME or ~/.local/state
// The user's pictures folder as the desktop names it (XDG_PICTURES_DIR) when it exists, else the
// home folder: where choosing an image starts.
std::filesystem::path pictures();
// $XDG_RUNTIME_DIR when set, else $TMPDIR, else /tmp: where private temporary folders are made.
std::filesystem::path runtimeDir();
// A folder of this user's only (mode 0700) for sockets and locks: "Wharfside" in $XDG_RUNTIME_DIR,
// else "Wharfside-<uid>" in the runtime folder. Nothing when it cannot be made or is not ours only
// (a link, another owner).
std::optional<std::filesystem::path> privateRuntimeFolder();
// Where this user's programs that share one home meet (the assistant bridge's socket, the one-copy
// lock), decided by the user id and the home alone, never by the caller's environment, so that a
// program started with a bare environment finds the one the session started: the user's own
// "<root>/<uid>" ("/run/user/<uid>", private to the user) when `home` is the account's home
// folder, else "Wharfside/runtime" in the home's ".local/state". Only the path: nothing is made.
std::filesystem::path rendezvousFolder(const std::filesystem::path& home,
                                       const std::filesystem::path& userRuntimeRoot = "/run/user");
// The same for home().
std::filesystem::path rendezvousFolder();
// Makes each missing folder of the path with mode 0700; existing ones are left as they are.
// Throws std::system_error when one cannot be made.
void createPrivateDirectories(const std::filesystem::path& folder);
// The folder made as above, then checked to be a folder of this user (not a link) and set to 0700.
// Nothing when it cannot be had.
std::optional<std::filesystem::path> privateFolderAt(const std::filesystem::path& folder);
// Where the Parley applications of this user keep their inboxes: "parley" beside the folder above,
// by the same rules. Its path may be longer than a socket's address holds: the inboxes are bound and
// reached through its descriptor (platform/UnixSocketAddress.h).
std::optional<std::filesystem::path> parleyInboxFolder();
// Earlier versions met in "<shortRoot>/wharfside-<uid>" where a runtime path was long: that folder, when
// it is this user's own, loses what runs that ended left there (sockets nobody listens on, inbox
// folders holding only such), and goes when nothing else is left. Another user's, or a link, is
// left alone. The paths removed.
std::vector<std::filesystem::path> sweepShortSocketFolder(const std::filesystem::path& shortRoot = "/tmp");
// That folder of earlier versions: "<shortRoot>/wharfside-<uid>".
std::filesystem::path shortSocketFolder(const std::filesystem::path& shortRoot = "/tmp");
// Removes the sockets in the folder that nobody listens on (those of runs that were cut short);
// the paths removed.
std::vector<std::filesystem::path> removeUnansweredSockets(const std::filesystem::path& folder);

// The application's own folders: "Wharfside" under the data, config and state homes.
std::filesystem::path applicationSupport();
std::filesystem::path configFolder();
std::filesystem::path stateFolder();

}  // namespace wharfside::platform::Paths
