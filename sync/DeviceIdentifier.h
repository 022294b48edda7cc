#pragma once

#include <string>

// The installation's UUID, sent with account and usage reports: read from the standard defaults
// ("zkutdi"), made and stored at once on first use.
std::string deviceIdentifier();
