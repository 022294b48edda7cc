#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A helper program the tests start, with its standard input and output on pipes. Its standard
// error goes to the test's. The destructor closes its input, and ends it if it has not exited.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of output without its newline; false at the end of the output.
    bool readLine(std::string& line);
    std::string readAll();
    void closeInput();
    // Waits for the exit; answers the exit status (-1 when it did not exit normally).
    int wait();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

// Runs a program and answers whether it exited with status 0; its output is discarded.
bool runsSuccessfully(const std::vector<std::string>& arguments);
