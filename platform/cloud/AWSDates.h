#pragma once

#include <optional>
#include <string>
#include <string_view>

// The date forms of the cloud protocols, all in UTC. Times are seconds since 1970.
namespace AWSDates {

// "20240105T093000Z", the signing time.
std::string amzDate(double time);
// "Fri, 05 Jan 2024 09:30:00 GMT" (RFC 1123), whole seconds: the fraction is dropped. None for an
// instant outside the years 1 to 9999, which no server would read back.
std::optional<std::string> httpDate(double time);
// Parses an RFC 1123 date as servers send in Last-Modified.
std::optional<double> parseHttpDate(std::string_view text);
// Parses "2024-01-05T09:30:00.123Z" as listings carry it, keeping milliseconds.
std::optional<double> parseIso8601(std::string_view text);

} // namespace AWSDates
