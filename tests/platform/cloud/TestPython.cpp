/*
 * Finds an interpreter by importing the wanted module in each candidate until one succeeds, and
 * builds paths from a source folder fixed at compile time.
 */
#include "tests/platform/cloud/TestPython.h"

#include "tests/platform/cloud/ChildProcess.h"

#include <stdexcept>

std::string pythonWithModule(const std::string& module) {
    const char* candidates[] = {"python3", "/root/.pyenv/shims/python3"};
    for (const char* python : candidates) {
        // The first success wins, so the order of candidates matters.
        if (runsSuccessfully({python, "-c", "import " + module})) return python;
    }
    throw std::runtime_error(
        "No Python with the module '" + module +
        "' was found (tried python3 on PATH and /root/.pyenv/shims/python3). The machine "
        "image's Python must provide it.");
}

std::string cloudTestFile(const std::string& name) {
    return std::string(TRELLUNE_CLOUD_TEST_DIR) + "/" + name;
}
