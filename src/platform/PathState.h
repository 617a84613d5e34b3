#pragma once

#include <functional>
#include <string>

namespace wharfside::platform {

// What a path was when a question thread last looked at it, following a link in its last part (a
// dangling link is a file).
enum class PathState {
    // Not learnt yet: drawn as neither there nor gone.
    unknown,
    missing,
    folder,
    file,
    // Its disk did not answer within the deadline: a hung network share, removable media asleep.
    notAnswering,
};

// What is known of a path where no disk may be asked: learnt by a question thread before.
using PathLook = std::function<PathState(const std::string& path)>;

}  // namespace wharfside::platform
