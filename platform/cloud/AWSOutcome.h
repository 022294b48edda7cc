#pragma once

#include <optional>
#include <string>

// Why a cloud request failed.
struct AWSError {
    enum class Kind {
        Service,         // the server answered with an error, or no usable answer came
        SourceFile,      // the file to upload could not be read
        TargetFileOpen,  // the download's file could not be created
        TargetFileWrite, // the download's body could not be written whole
        BodyTooLarge,    // the download's body was (or announced itself) larger than its cap
    };
    Kind kind = Kind::Service;
    long httpStatus = 0; // 0 when no answer came
    std::string code;    // the service's error code ("NoSuchKey"), when it sent one
    std::string message;
    std::string header = {}; // the request header a "not implemented" answer names, when it names one
};

// A result or the error that prevented it.
template <typename T> struct AWSOutcome {
    std::optional<AWSError> error;
    T value{};

    bool isSuccess() const { return !error; }
    static AWSOutcome failure(AWSError e) { return {std::move(e), T{}}; }
};

// The error of a request that failed in transit or was answered with an error status; the
// service's own code and message when it sent them.
inline AWSError serviceError(long httpStatus, const std::string& transportError, std::string code,
                             std::string message) {
    if (message.empty()) message = transportError;
    if (message.empty()) message = code;
    if (message.empty()) message = "The server answered with HTTP status " + std::to_string(httpStatus) + ".";
    return AWSError{AWSError::Kind::Service, httpStatus, std::move(code), std::move(message)};
}
