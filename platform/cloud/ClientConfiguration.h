#pragma once

#include <string>

// Where and how the cloud clients connect. Every value is a setting; nothing here is a secret.
struct ClientConfiguration {
    std::string region = "us-east-1";
    // "scheme://host[:port]" of an S3-compatible server, addressed path-style ("/bucket/key").
    // Empty: the region's AWS endpoint, addressed virtual-hosted ("bucket.s3.<region>...").
    std::string s3Endpoint;
    // "scheme://host[:port]" of the identity service; empty: the region's AWS endpoint.
    std::string identityEndpoint;
    // Extra certificate authorities (PEM file) trusted besides the system's; certificates are
    // always verified.
    std::string caFile;
    long connectTimeoutSeconds = 10;
    // A transfer that moves less than one byte per second for this long fails, so a stalled
    // server cannot hold the transfer queue.
    long stallTimeoutSeconds = 30;
};
