#pragma once

#include <string>
#include <vector>

namespace wharfside::platform {

// The most lines of one helper's output that reach the log; the rest is counted.
inline constexpr int kHelperOutputLines = 20;

// Starts a program of the desktop that does a chore for us (refreshing a cache, say) and is not
// waited for: no shell, no input, and what it writes to either stream goes to the log under
// `category`, a notice a line (it speaks of other programs' files, which this run's user did not
// write), never to the terminal. One still running after `deadlineMilliseconds` is stopped, and so
// is one still running when the program quits, so none is left behind. Main thread, once a
// QCoreApplication exists.
void runHelperProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& category, int deadlineMilliseconds);

}  // namespace wharfside::platform
