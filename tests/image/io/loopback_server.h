#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/base/exception.h"
#include "support/locations.h"

namespace reelpost::image {

/// Debian's own, which has the FTP server.
constexpr char kPython[] = "/usr/bin/python3";

/// One of the servers of loopback_servers.py, from the moment it answers until the end of the scope.
class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(),
                         {kPython, test::SourceFolder() / "tests/image/io/support/loopback_servers.py"});
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) throw Exception("no pipe");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, pipe_ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&files, pipe_ends[0]);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A group of its own, so that the servers it starts in turn end with it.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int error = posix_spawn(&pid_, kPython, &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        ::close(pipe_ends[1]);
        if (error != 0) throw Exception("cannot start python3");
        output_ = ::fdopen(pipe_ends[0], "r");
        // The server says its port once it answers; a server that ends first ends the pipe.
        char line[64] = {};
        if (!std::fgets(line, sizeof line, output_) || std::sscanf(line, "PORT %d", &port_) != 1)
            throw Exception("the server did not start: " + arguments[2]);
    }
    ~LoopbackServer() {
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (output_) std::fclose(output_);
    }
    LoopbackServer(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    std::string At(const std::string& scheme, const std::string& path, const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(port_) + path;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    int port_ = 0;
};

}  // namespace reelpost::image
