#pragma once

#include "../CommandRunner.h"

namespace wharfside::platform {

// Runs real programs: spawned directly from an argument vector (no shell), waited for on the
// calling thread, killed once their timeout passes.
class ProcessCommandRunner final : public CommandRunner {
  public:
    CommandResult run(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout) override;
    CommandResult capture(const std::string& program, const std::vector<std::string>& arguments,
                          std::chrono::milliseconds timeout) override;
};

}  // namespace wharfside::platform
