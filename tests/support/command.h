#pragma once

#include <functional>
#include <string>
#include <vector>

namespace reelpost::test {

struct CommandResult {
    /// -1 when a signal ended the program.
    int status = 0;
    std::string output;
    std::string errors;
};

/// Runs a program from the PATH, without a shell, and waits for it.
CommandResult RunCommand(const std::vector<std::string>& arguments, std::string_view input = {});

/// The same for a program that talks to this one as it runs: `serve` runs until the program ends, and should wait a
/// little for events. Unlike a process that Qt starts, a spawned one runs nothing of this process, whose threads
/// ThreadSanitizer follows.
CommandResult RunCommandServing(const std::vector<std::string>& arguments, const std::function<void()>& serve,
                                std::string_view input = {});

/// The standard output of a program that must succeed; throws with its errors otherwise.
std::string OutputOf(const std::vector<std::string>& arguments, std::string_view input = {});

}  // namespace reelpost::test
