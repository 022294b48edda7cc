/*
 * Runs an HTTPS account service inside the test process, on a free loopback port. Each GET request
 * is logged and its token checked; then it gets the next scripted answer for its path, else the
 * fixed one, else what the service itself would say from its table of accounts. The server's
 * threads and the test share the accounts, logs and answers, all guarded by mutex_. Answers that
 * wait do so on a condition variable, which lets other requests and the destructor go on.
 */
#include "tests/peers/FakeAccountService.h"

#include <nlohmann/json.hpp>

namespace {

const std::string kPrefix = "/aws/account/";

// The query's fields in order, decoded as a form decoder does.
std::vector<std::pair<std::string, std::string>> fieldsOf(const std::string& target) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t query = target.find('?');
    if (query == std::string::npos) return fields;
    std::string rest = target.substr(query + 1);
    std::size_t position = 0;
    // The bound is inclusive, so "a=1&" yields a second, empty field after the final separator.
    // Since position moves to end + 1, the loop stops after the last field.
    while (position <= rest.size()) {
        std::size_t end = rest.find('&', position);
        if (end == std::string::npos) end = rest.size();
        std::string field = rest.substr(position, end - position);
        // Only the first equals sign splits: "a=b=c" is a with the value "b=c". A field without
        // one is a name with an empty value.
        std::size_t equals = field.find('=');
        std::string name = field.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : field.substr(equals + 1);
        // Decoding comes after the splitting, so an encoded "&" or "=" stays part of its value.
        // The flag also turns "+" into a space.
        fields.emplace_back(httplib::detail::decode_url(name, true),
                            httplib::detail::decode_url(value, true));
        position = end + 1;
    }
    return fields;
}

} // namespace

// The first field of that name wins. A missing field and an empty one give the same answer.
std::string FakeAccountService::Line::field(const std::string& name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return {};
}

std::string FakeAccountService::Line::text() const {
    std::string text = path;
    for (const auto& [key, value] : fields)
        text += " " + key + "=" + value;
    return text;
}

FakeAccountService::FakeAccountService(const TestCertificateAuthority& authority,
                                       const std::string& subjectAltName) {
    TestCertificateAuthority::Issued issued = authority.issue(subjectAltName);
    server_ = std::make_unique<httplib::SSLServer>(issued.certificate.get(), issued.key.get());
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    });
    // The port is bound before the thread starts, so host() is right as soon as the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the server runs, so that a test's first request, or an immediate destruction,
    // does not come before it listens.
    while (!server_->is_running())
        std::this_thread::yield();
}

FakeAccountService::~FakeAccountService() {
    {
        // Waiting answers must be woken before the join, which would otherwise wait for a held
        // request forever. The flag is set under the lock so that a request about to sleep cannot
        // miss it.
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    thread_.join();
}

std::string FakeAccountService::host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void FakeAccountService::addAccount(const std::string& email, const std::string& hash) {
    std::lock_guard lock(mutex_);
    accounts_[email] = hash;
}

bool FakeAccountService::hasAccount(const std::string& email) const {
    std::lock_guard lock(mutex_);
    return accounts_.count(email) > 0;
}

std::string FakeAccountService::accountHash(const std::string& email) const {
    std::lock_guard lock(mutex_);
    auto found = accounts_.find(email);
    return found == accounts_.end() ? std::string() : found->second;
}

// The hash is stable within one run but can differ between standard libraries, so expected ids
// should come from this function.
std::string FakeAccountService::identityIdFor(const std::string& email) {
    return "us-east-1:" + std::to_string(std::hash<std::string>{}(email));
}

// Scripted answers are used up one per request, in the order added. One set with setAnswer stays
// in force and applies when the path's queue is empty.
void FakeAccountService::script(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    scripted_[path].push_back(std::move(answer));
}

void FakeAccountService::setAnswer(const std::string& path, Answer answer) {
    std::lock_guard lock(mutex_);
    fixed_[path] = std::move(answer);
}

// Frees the requests held at this moment; later ones wait for the next release. Delayed answers
// wake too, but go back to waiting because their condition looks only at stopped_.
void FakeAccountService::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    stopping_.notify_all();
}

std::vector<FakeAccountService::Line> FakeAccountService::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> FakeAccountService::paths() const {
    std::vector<std::string> paths;
    // lines() takes the lock and returns a copy, so this method must not lock mutex_ itself.
    for (const Line& line : lines())
        paths.push_back(line.path);
    return paths;
}

void FakeAccountService::clearLines() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// The highest count since construction; clearLines does not reset it.
int FakeAccountService::mostConcurrentRequests() const {
    std::lock_guard lock(mutex_);
    return mostInFlight_;
}

std::string FakeAccountService::expectedToken(const std::string& path) const {
    if (path == kPrefix + "chpswd.php") return tokens_.changePassword;
    if (path == kPrefix + "urgr.php") return tokens_.deleteAccount;
    return tokens_.account;
}

void FakeAccountService::answer(const httplib::Request& request, httplib::Response& response) {
    Line line{request.path, fieldsOf(request.target)};
    std::unique_lock lock(mutex_);
    lines_.push_back(line);
    // The lock is held from here to the decrement except while an answer waits, so the count
    // passes 1 only when requests overlap with a delayed or held one.
    mostInFlight_ = std::max(mostInFlight_, ++inFlight_);
    std::optional<Answer> chosen;
    // The answer is copied, since the queue entry is removed and the tables can change during a
    // wait. It is taken before the token check, so a refused request uses one up too.
    if (auto queued = scripted_.find(line.path); queued != scripted_.end() && !queued->second.empty()) {
        chosen = queued->second.front();
        queued->second.pop_front();
    } else if (auto fixed = fixed_.find(line.path); fixed != fixed_.end()) {
        chosen = fixed->second;
    }
    std::string body;
    if (line.field("st") != expectedToken(line.path)) {
        response.status = 403;
        body = "Access denied";
    } else if (!chosen) {
        body = serviceAnswer(line);
    } else if (chosen->kind == Answer::Kind::Delay) {
        // Ends early only when the service is being destroyed. A plain sleep would keep the mutex
        // and block other requests.
        stopping_.wait_for(lock, std::chrono::duration<double>(chosen->delaySeconds),
                           [this] { return stopped_; });
        body = chosen->body;
    } else if (chosen->kind == Answer::Kind::Held) {
        // The counter tells old waits from new ones: a request arriving at 0 continues when it
        // becomes 1, while one arriving after that waits for 2. The account table is read after
        // the wait, so changes made meanwhile count.
        const int ticket = releases_;
        stopping_.wait(lock, [this, ticket] { return stopped_ || releases_ != ticket; });
        body = serviceAnswer(line);
    } else if (chosen->kind == Answer::Kind::BrokenBody) {
        // Announces a body and ends the connection before sending it.
        response.set_content_provider(64, "text/plain",
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        // This branch lowers the count itself and returns, because the set_content at the end
        // would replace the broken body.
        --inFlight_;
        return;
    } else {
        body = chosen->body;
    }
    --inFlight_;
    response.set_content(body, "text/html");
}

// The service's own answers (called with the mutex held).
std::string FakeAccountService::serviceAnswer(const Line& line) {
    // The min keeps substr from throwing on a path shorter than the prefix; the endpoint is then
    // empty and falls through to "Unknown request".
    const std::string endpoint = line.path.substr(std::min(line.path.size(), kPrefix.size()));
    const std::string email = line.field("email");
    auto account = accounts_.find(email);
    const bool known = account != accounts_.end();
    if (endpoint == "identity.php") {
        if (!known) return "Invalid email";
        if (account->second != line.field("hash")) return "Invalid password";
        // Each sign-in gets a new token, developer-token-1 and then developer-token-2, while the
        // identity id stays the same for an email.
        ++issued_;
        return nlohmann::json{
            {"IdentityId", identityIdFor(email)},
            {"Token", "developer-token-" + std::to_string(issued_)},
            {"AccountId", "account-" + std::to_string(std::hash<std::string>{}(email) % 100000)}}
            .dump();
    }
    if (endpoint == "rgr.php") {
        if (known) return "Already registered";
        accounts_[email] = line.field("hash");
        return "Registered";
    }
    if (endpoint == "restore.php") return known ? "The password sent by email" : "No such account";
    if (endpoint == "chpswd.php") {
        if (!known) return "No such account";
        // A refusal is only a text in the body; the status stays that of a success, and the stored
        // hash is untouched.
        if (account->second != line.field("ohash")) return "Wrong password";
        account->second = line.field("nhash");
        return "Changed";
    }
    if (endpoint == "urgr.php") {
        if (!known) return "No such account";
        if (account->second != line.field("hash")) return "Wrong password";
        accounts_.erase(account);
        return "Deleted";
    }
    // Accepted without changing any state; a test sees these requests only in the log.
    if (endpoint == "trackm.php" || endpoint == "tracklu.php") return "Processed";
    return "Unknown request";
}
