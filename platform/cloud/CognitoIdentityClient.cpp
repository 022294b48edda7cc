/*
 * Talks to the identity service over HTTP: the public calls encode their parameters as JSON, post
 * them through call() and pick the wanted fields out of the answer. A failure at any of these
 * stages comes back as an error in the outcome, be it text that cannot be encoded, a failed
 * request or a successful answer without the needed fields. Answers are parsed with exceptions
 * turned off, so a body that is not JSON simply fails the is_object() checks.
 */
#include "platform/cloud/CognitoIdentityClient.h"

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// A missing field and one that is not a string both read as empty, so callers need a single check.
std::string textField(const json& object, const char* name) {
    auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

AWSError malformedAnswer(long status) {
    return serviceError(status, {}, {}, "The identity service sent an answer that cannot be read.");
}

// The request's text; none when it holds bytes that are not UTF-8, which JSON cannot carry (the
// library throws on them).
std::optional<std::string> encoded(const json& request) {
    try {
        return request.dump();
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// The status is 0 because the request is never sent.
AWSError unencodable() {
    return serviceError(0, {}, {}, "The identity request holds text that is not valid UTF-8.");
}

} // namespace

CognitoIdentityClient::CognitoIdentityClient(const ClientConfiguration& configuration)
    : url_(configuration.identityEndpoint.empty()
               ? "https://cognito-identity." + configuration.region + ".amazonaws.com/"
               : configuration.identityEndpoint),
      http_(configuration) {
    if (!url_.ends_with('/')) url_ += '/';
}

AWSOutcome<std::string> CognitoIdentityClient::call(const std::string& operation, const std::string& body) {
    HttpRequest request{"POST",
                        url_,
                        {{"Content-Type", "application/x-amz-json-1.1"},
                         {"X-Amz-Target", "AWSCognitoIdentityService." + operation}},
                        body,
                        {}};
    HttpResponse response = http_.send(request);
    if (!response.isSuccess()) {
        // An error page that is not JSON leaves type and message empty; the status and transport
        // error still describe the failure.
        json answer = json::parse(response.body, nullptr, false);
        std::string type, message;
        if (answer.is_object()) {
            type = textField(answer, "__type");
            // Without a '#', find() gives npos, and npos + 1 wraps to 0, so the whole text is
            // kept.
            type = type.substr(type.find('#') + 1); // "namespace#Name" -> "Name"
            message = textField(answer, "message");
            if (message.empty()) message = textField(answer, "Message");
        }
        return AWSOutcome<std::string>::failure(
            serviceError(response.status, response.transportError, type, message));
    }
    return {std::nullopt, std::move(response.body)};
}

AWSOutcome<AWSCredentials>
CognitoIdentityClient::getCredentialsForIdentity(const std::string& identityId,
                                                 const std::map<std::string, std::string>& logins) {
    json request = {{"IdentityId", identityId}};
    if (!logins.empty()) request["Logins"] = logins;
    auto text = encoded(request);
    if (!text) return AWSOutcome<AWSCredentials>::failure(unencodable());
    auto answer = call("GetCredentialsForIdentity", *text);
    if (!answer.isSuccess()) return AWSOutcome<AWSCredentials>::failure(*answer.error);

    json body = json::parse(answer.value, nullptr, false);
    const json* credentials =
        body.is_object() && body.contains("Credentials") ? &body["Credentials"] : nullptr;
    // The order matters: each test makes the next access valid, and get<double>() below would
    // throw on a value that is not a number.
    if (!credentials || !credentials->is_object() || !credentials->contains("Expiration") ||
        !(*credentials)["Expiration"].is_number())
        return AWSOutcome<AWSCredentials>::failure(malformedAnswer(200));
    AWSCredentials result{textField(*credentials, "AccessKeyId"), textField(*credentials, "SecretKey"),
                          textField(*credentials, "SessionToken"),
                          (*credentials)["Expiration"].get<double>()};
    // textField() turns absent keys into empty ones, so this catches both; requests cannot be
    // signed without them.
    if (result.accessKeyId.empty() || result.secretKey.empty())
        return AWSOutcome<AWSCredentials>::failure(malformedAnswer(200));
    return {std::nullopt, result};
}

AWSOutcome<std::string> CognitoIdentityClient::getId(const std::string& identityPoolId) {
    auto text = encoded(json{{"IdentityPoolId", identityPoolId}});
    if (!text) return AWSOutcome<std::string>::failure(unencodable());
    auto answer = call("GetId", *text);
    if (!answer.isSuccess()) return answer;
    json body = json::parse(answer.value, nullptr, false);
    std::string identityId = body.is_object() ? textField(body, "IdentityId") : std::string();
    if (identityId.empty()) return AWSOutcome<std::string>::failure(malformedAnswer(200));
    return {std::nullopt, identityId};
}
