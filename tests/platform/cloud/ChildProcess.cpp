/*
 * Starts a program with pipes on its standard input and output, reads its output by lines and
 * collects its exit status. The constructor keeps the parent's two pipe ends, and readLine cuts
 * lines out of a buffer filled by blocking reads. A caller that wants the program to finish by
 * itself closes the input, reads the output and then waits, as runsSuccessfully does.
 */
#include "tests/platform/cloud/ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps these descriptors out of started programs. A child that inherited the
    // write end of its own input would never see that input end.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so just these two ends survive in the
    // child.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int result = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The child's ends are closed in the parent by now; with its output end still open here,
    // reading would never reach the end.
    input_ = toChild[1];
    output_ = fromChild[0];
    if (result != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + arguments.front());
    }
}

ChildProcess::~ChildProcess() {
    closeInput();
    // wait() resets pid_, so a child already collected is not signalled again under a number the
    // system may have reused.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        wait();
    }
    if (output_ >= 0) ::close(output_);
}

bool ChildProcess::readLine(std::string& line) {
    for (;;) {
        if (auto newline = buffered_.find('\n'); newline != std::string::npos) {
            line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return true;
        }
        char chunk[4096];
        ssize_t count = ::read(output_, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        // At the end, text without a final newline still counts as a line. Output "a\nb" gives
        // "a", then "b", then false.
        if (count <= 0) {
            line = std::move(buffered_);
            buffered_.clear();
            return !line.empty();
        }
        buffered_.append(chunk, std::size_t(count));
    }
}

std::string ChildProcess::readAll() {
    std::string all, line;
    while (readLine(line))
        all += line + '\n';
    return all;
}

void ChildProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool runsSuccessfully(const std::vector<std::string>& arguments) {
    try {
        ChildProcess process(arguments);
        process.closeInput();
        // Draining comes before waiting, since a child blocked on a full pipe would never exit.
        process.readAll();
        return process.wait() == 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}
