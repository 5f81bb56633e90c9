// Runs the real sealcheck program with arguments and standard input, and collects what it
// wrote and its exit status.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace seal_testing {

enum class Stdout { kCaptured, kDevFull, kClosedPipe };

// The default status of -1 is also what a caller gets when the pipes cannot be made.
struct ProcessResult {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out, err;
};

// Forks, ties the child's three standard streams to pipes and drains both outputs until they end,
// then reaps the child. The program name is added here, so args holds only what follows it. A
// status of 127 can mean that the program could not be started.
inline ProcessResult RunSealcheck(const std::vector<std::string>& args, const std::string& input = {},
                                  Stdout where = Stdout::kCaptured)
{
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(in[0], 0);
        if (where == Stdout::kDevFull) {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
        } else {
            dup2(out[1], 1);
        }
        dup2(err[1], 2);
        // The child must drop its copy of in[1] above all: while it holds a write end, its own
        // standard input never ends.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        std::vector<char*> argv{const_cast<char*>("sealcheck")};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(SEALCHECK_PATH, argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends, or its reads of out and err would never see the end of
    // the stream.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (where == Stdout::kClosedPipe) {
        close(out[0]);
        out[0] = -1;
    }
    // Small inputs: the pipe holds them, so writing first cannot wait on the child's output.
    if (!input.empty() && write(in[1], input.data(), input.size()) != ssize_t(input.size())) {}
    // Ends the child's input before the outputs are drained; a child that reads to the end would
    // otherwise never finish.
    close(in[1]);

    ProcessResult result;
    std::vector<pollfd> fds;
    // Both outputs are polled together, so a child that fills one pipe is not stuck while the
    // other is being read.
    if (out[0] >= 0) fds.push_back({out[0], POLLIN, 0});
    fds.push_back({err[0], POLLIN, 0});
    while (!fds.empty()) {
        poll(fds.data(), fds.size(), -1);
        for (size_t i = 0; i < fds.size();) {
            char buf[4096];
            // The 1 stands for "nothing to read yet" and keeps the descriptor in the list. A
            // hangup counts as readable because the read then returns the remaining bytes or the
            // final 0.
            const ssize_t n = (fds[i].revents & (POLLIN | POLLHUP)) ? read(fds[i].fd, buf, sizeof buf) : 1;
            if (n > 0 && (fds[i].revents & (POLLIN | POLLHUP)))
                (fds[i].fd == err[0] ? result.err : result.out).append(buf, size_t(n));
            if (n <= 0) {
                close(fds[i].fd);
                fds.erase(fds.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace seal_testing
