/*
 * Checks URL building and request signing against a Python script that prints its cases as one
 * JSON document. The credentials and the time come from that document too, so both sides sign the
 * same input. A case has its URL built first, is then signed, and is canonicalised once more
 * without its signature, which shows whether a wrong signature began with a wrong canonical
 * request.
 */
#include "platform/cloud/SigV4Signer.h"

#include "platform/cloud/Crypto.h"
#include "platform/cloud/S3Endpoint.h"
#include "tests/platform/cloud/ChildProcess.h"
#include "tests/platform/cloud/TestPython.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// The output is read to its end before the wait. A non-zero exit only records a failure here;
// output that is not complete JSON then makes the parse throw.
json botocoreCases() {
    ChildProcess script({pythonWithModule("botocore"), cloudTestFile("sigv4_cases.py")});
    script.closeInput();
    std::string output = script.readAll();
    EXPECT_EQ(script.wait(), 0) << "sigv4_cases.py failed";
    return json::parse(output);
}

std::string urlOf(const json& c) {
    ClientConfiguration configuration;
    configuration.region = c.value("region", "us-east-1");
    configuration.s3Endpoint = c.value("endpoint", "");
    S3Endpoint endpoint(configuration);
    // A case with a key is an object request. Any other is a listing and must have a bucket,
    // prefix and delimiter, since reading a missing member of a const json is not allowed.
    if (c.contains("key")) return endpoint.objectUrl(c["bucket"], c["key"]);
    std::optional<std::string> continuation;
    if (c.contains("continuation")) continuation = c["continuation"].get<std::string>();
    return endpoint.listingUrl(c["bucket"], c["prefix"], c["delimiter"], continuation);
}

} // namespace

// Our URLs and signatures must equal those of botocore's signer, which real S3 accepts.
TEST(SigV4Signer, MatchesBotocoreForEveryRequestShape) {
    json expected = botocoreCases();
    ASSERT_FALSE(expected["cases"].empty());
    AWSCredentials credentials{expected["accessKey"], expected["secretKey"], {}, 0};
    for (const json& c : expected["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        HttpRequest request{c["method"], urlOf(c), {}, {}, {}};
        EXPECT_EQ(request.url, c["url"].get<std::string>());
        for (const json& header : c.value("headers", json::array()))
            request.headers.emplace_back(header[0], header[1]);
        // The credentials are shared by the whole loop, so a case without a token must clear the
        // one before it.
        credentials.sessionToken = c.value("token", "");
        std::string payloadHash = Crypto::sha256Hex(c.value("body", ""));

        SigV4Signer signer(c.value("region", "us-east-1"), "s3");
        signer.sign(request, credentials, payloadHash, expected["time"].get<double>());

        // Signing appends this header last. It has to come off again because the canonical request
        // was formed before it existed.
        ASSERT_EQ(request.headers.back().first, "Authorization");
        std::string authorization = request.headers.back().second;
        request.headers.pop_back();
        EXPECT_EQ(signer.canonicalRequest(request, payloadHash), c["canonicalRequest"].get<std::string>());
        EXPECT_EQ(authorization, c["authorization"].get<std::string>());
    }
}
