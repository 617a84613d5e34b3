#pragma once

#include <string>

namespace wharfside::platform {

// The volume a path lies on as far as its text tells: the mount point of the deepest mount of the
// mount table that holds the path, lexically ("/" for a path of the root's volume). Links are not
// followed, since that would ask the disk itself; a link into another volume counts as lying where
// its own text does. Empty for a path that is not absolute. The table is the kernel's
// (/proc/self/mounts), which no disk holds; it is read again once a second at most. Any thread.
std::string volumeOf(const std::string& path);

}  // namespace wharfside::platform
