#include "support/command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace reelpost::test {

CommandResult RunCommand(const std::vector<std::string>& arguments, std::string_view input) {
    return RunCommandServing(arguments, {}, input);
}

CommandResult RunCommandServing(const std::vector<std::string>& arguments, const std::function<void()>& serve,
                                std::string_view input) {
    const TempFolder folder;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, folder.Write("in", input).c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, folder.Write("out", "").c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, folder.Write("err", "").c_str(), O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child;
    const int error = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0) throw Exception("Cannot run " + arguments[0] + ": " + SysErrorMessage(error));

    int status = 0;
    if (serve) {
        for (pid_t ended = 0; ended == 0 || (ended < 0 && errno == EINTR);) {
            serve();
            ended = ::waitpid(child, &status, WNOHANG);
        }
    } else {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) continue;
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read("out"), folder.Read("err")};
}

std::string OutputOf(const std::vector<std::string>& arguments, std::string_view input) {
    CommandResult result = RunCommand(arguments, input);
    if (result.status != 0) throw Exception(arguments[0] + " failed: " + result.errors + result.output.substr(0, 2000));
    return std::move(result.output);
}

}  // namespace reelpost::test
