#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wharfside::mcp {

// The application the tool started, watched until it ends. It runs in a session of its own with its
// standard input and output on /dev/null and outlives the tool; its error output goes into a small
// memory file of fixed size that its later output cannot grow (writes past the end fail), from which
// the tool reads what it said first. A thread of the tool reaps it when it ends.
class StartedApplication {
  public:
    static constexpr std::size_t kErrorOutputBytes = 64 * 1024;

    // None when it cannot be started.
    static std::shared_ptr<StartedApplication> start(const std::string& program,
                                                     const std::vector<std::string>& arguments);
    ~StartedApplication();
    StartedApplication(const StartedApplication&) = delete;
    StartedApplication& operator=(const StartedApplication&) = delete;

    // Once it has ended other than with status 0: "exited with status 2" or "was ended by SIGABRT",
    // then ": " and the first line of its error output when it wrote one. None while it runs or after
    // it ended well.
    std::optional<std::string> failure() const;
    // Once it has ended with status 0: it handed the start to a copy that runs already.
    bool endedWell() const;
    // The first line of its error output so far, without control characters, at most 300 bytes.
    std::string firstErrorLine() const;

    struct End;

  private:
    StartedApplication(int errors, std::shared_ptr<End> end);

    int errors_;
    std::shared_ptr<End> end_;
};

}  // namespace wharfside::mcp
