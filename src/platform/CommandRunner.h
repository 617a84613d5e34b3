#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace wharfside::platform {

// How one run of a program ended.
struct CommandResult {
    enum class Outcome {
        exited,         // ended by itself; exitStatus holds its status
        failedToStart,  // never ran; error describes why
        timedOut,       // still running when its time was up, so it was killed
        signalled,      // ended by a signal
    };

    Outcome outcome = Outcome::failedToStart;
    int exitStatus = -1;
    std::string error;
    // What the program wrote to its standard output, when the run captured it.
    std::string output{};

    bool succeeded() const { return outcome == Outcome::exited && exitStatus == 0; }

    static CommandResult exited(int status) { return {Outcome::exited, status, {}, {}}; }
    static CommandResult notStarted(std::string description) {
        return {Outcome::failedToStart, -1, std::move(description), {}};
    }
};

// Runs programs with an argument vector, never through a shell, and waits for them. Outside text
// passed as an argument therefore stays one argument and is never read as a command.
class CommandRunner {
  public:
    virtual ~CommandRunner() = default;

    // Runs program (a path) with exactly these arguments, standard streams shared with this
    // process, and waits until it ends or the timeout passes; a program still running then is
    // killed. Safe to call from any thread.
    virtual CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                              std::chrono::milliseconds timeout) = 0;
    // The same, with the program's standard output read into the result's `output` (read to its
    // end while waiting, so a large output cannot stall it) and its standard error discarded.
    virtual CommandResult capture(const std::string& program, const std::vector<std::string>& arguments,
                                  std::chrono::milliseconds timeout) = 0;
};

// "program arg1 arg2": the command line as the trace lines show it.
std::string commandLineText(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace wharfside::platform
