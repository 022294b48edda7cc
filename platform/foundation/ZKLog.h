#pragma once

#include "platform/foundation/Value.h"

#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The one logging facade: typed messages ("AWS::Login successful."). The log operations produce no
// output at all; tests may attach a sink to see what would have been logged.
class ZKLog {
  public:
    using Sink = std::function<void(const std::string& message)>;

    static ZKLog& instance();

    // printf-style; formats only when a sink is attached.
    static void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void logArguments(const char* format, va_list arguments);
    static void logArrayBlockMsg(const Value::Array& array,
                                 const std::function<std::string(const Value&)>& block,
                                 const std::string& message);
    static void logIntoFile(const std::string& text);
    // Static form of setting the shared object's allowed types.
    static void setAllowedTypesShared(std::vector<std::string> types);

    // Test hook: receives every message logged through this facade, whatever the allowed types
    // (logArrayBlockMsg hands it the message, then the block's text of each element); nullptr detaches.
    static void setSink(Sink sink);

    std::vector<std::string> allowedTypes() const;
    void setAllowedTypes(std::vector<std::string> types);
    void setAllowAllTypes(bool allow);
    bool allowAllTypes() const;
    bool isAllowedType(const std::string& message) const;

  private:
    ZKLog() = default;
    mutable std::mutex mutex_;
    std::vector<std::string> allowedTypes_;
    bool allowAllTypesFlag_ = true;
};

// Appends UTF-8 text to "logfile.txt" in the Documents folder, creating it first when missing.
void append(const std::string& text);
