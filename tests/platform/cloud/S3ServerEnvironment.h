#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>

class ChildProcess;

// moto's S3 and identity services, run from the machine image's Python for the whole test
// program. A missing moto fails every test (see failure()); it never skips them.
class S3ServerEnvironment : public ::testing::Environment {
  public:
    static constexpr const char* bucket = "trellune-test";

    void SetUp() override;
    void TearDown() override;

    // "http://127.0.0.1:<port>"; empty when the server did not start.
    static const std::string& url();
    // Why the server did not start; empty when it runs.
    static const std::string& failure();

  private:
    std::unique_ptr<ChildProcess> server_;
};
