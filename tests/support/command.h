#pragma once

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

/// The standard output of a program that must succeed; throws with its errors otherwise.
std::string OutputOf(const std::vector<std::string>& arguments, std::string_view input = {});

}  // namespace reelpost::test
