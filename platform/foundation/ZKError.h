#pragma once

#include <string>

// A failure handed to a completion: a domain, a numeric code and a readable message.
struct ZKError {
    std::string domain;
    long code = 0;
    std::string message;

    bool operator==(const ZKError&) const = default;
};
