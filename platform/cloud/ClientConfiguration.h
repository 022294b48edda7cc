#pragma once

#include <cstddef>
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
    // Every request ends within this time, however its server trickles. It leaves room for a large
    // data tree over a slow line (35 MB at 0.5 Mbit/s).
    long requestTimeoutSeconds = 600;
    // The most an answer body kept in memory may hold, whatever its status: the largest listing
    // page (1000 keys of up to 1 KiB, escaped) fits. Downloads stream to their file and are not
    // bound by it.
    std::size_t maxBodyBytes = 8 << 20;
    // The most all pages of one listing may hold together: a server cannot fill memory with page
    // after page just under the cap above. Eight full pages; an account folder holds a few keys.
    std::size_t maxListingBytes = 64 << 20;
    // Keys a listing page may hold; 0 leaves it to the server (1000 on S3).
    std::size_t listingPageKeys = 0;
};
