#pragma once

#include <string>

// The Python interpreter that has `module` (the machine image's, with botocore and moto):
// `python3` on PATH first, then the image's pyenv shim. Throws with a clear message when none has it.
std::string pythonWithModule(const std::string& module);

// A file of this test folder in the source tree.
std::string cloudTestFile(const std::string& name);
