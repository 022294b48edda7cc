// The blocker's websites against a real browser: Debian's Chromium, headless, with our extension
// and our native host, pages from a loopback server under names of the reserved ".test" domain, tab
// addresses read over the DevTools pipe.

#include "blocker/BrowserBridge.h"
#include "blocker/WebsiteList.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program. Both spawns below pass it on, so the children run
// with the test's own environment.
extern char** environ;

namespace {

using json = nlohmann::json;
using Strings = std::vector<std::string>;

// An absolute path, because posix_spawn, unlike posix_spawnp, does not search PATH.
const char* const kChromium = "/usr/lib/chromium/chromium";
const std::string kBlockedPage = std::string(NativeHost::kExtensionOrigin) + "blocked.html";
// The limit for a single eventually call, not for a whole test.
constexpr auto kPatience = std::chrono::seconds(60);

// A process started with its own pipe pair on descriptors 3 and 4, as --remote-debugging-pipe
// expects; ended (asked, then killed) when the object goes.
class DevToolsBrowser {
  public:
    // The first argument must be the path of the program, since it is both what is spawned and its
    // argv[0].
    DevToolsBrowser(const std::vector<std::string>& arguments, const std::string& logPath) {
        int commands[2], answers[2];
        // Close-on-exec keeps the test's own pipe ends out of the browser. If the browser
        // inherited the write end of its command pipe, it would never see that pipe end.
        EXPECT_EQ(::pipe2(commands, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(answers, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Moved above 4 first, so that each dup2 below makes a fresh, inheritable descriptor.
        const int childRead = ::fcntl(commands[0], F_DUPFD_CLOEXEC, 10);
        const int childWrite = ::fcntl(answers[1], F_DUPFD_CLOEXEC, 10);
        posix_spawn_file_actions_adddup2(&actions, childRead, 3);
        posix_spawn_file_actions_adddup2(&actions, childWrite, 4);
        // File actions run in the order they were added, so descriptor 1 is already the log when
        // the next action copies it to 2, and both streams end up in one file.
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        // The pointers borrow the caller's strings, which stay alive through the spawn.
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The test must drop its copies of the child's ends. With a write end of the answer pipe
        // still open here, the read in next() would block for good after the browser exits instead
        // of reporting the end.
        for (int fd : {commands[0], answers[1], childRead, childWrite})
            ::close(fd);
        commands_ = commands[1];
        answers_ = answers[0];
    }
    // The browser gets up to 100 waits of 100 ms, about 10 seconds, to leave by itself. Once the
    // loop has reaped it, the waitpid after the loop returns -1 rather than 0, so no signal goes
    // to a process id that is already released.
    ~DevToolsBrowser() {
        send("Browser.close", {});
        ::close(commands_);
        ::close(answers_);
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            ::poll(nullptr, 0, 100);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The answer's result; events that arrive before it are dropped. Null on a broken pipe.
    json call(const std::string& method, const json& parameters, const std::string& session = {}) {
        const int id = send(method, parameters, session);
        for (;;) {
            const auto message = next();
            if (message.is_null()) return nullptr;
            // An answer carrying an error instead of a result also gives null, so callers cannot
            // tell it from a broken pipe.
            if (message.value("id", -1) == id) return message.value("result", json(nullptr));
        }
    }
    // Evaluates the expression in a target's session and answers its value.
    json evaluate(const std::string& session, const std::string& expression) {
        // awaitPromise lets an expression such as the one in tabs() return what its promise
        // resolves to, and returnByValue brings back the data itself rather than a handle to an
        // object in the browser.
        const json result =
            call("Runtime.evaluate",
                 {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, session);
        return result.is_null() ? json(nullptr) : result["result"].value("value", json(nullptr));
    }

  private:
    int send(const std::string& method, const json& parameters, const std::string& session = {}) {
        json message = {{"id", ++lastId_}, {"method", method}, {"params", parameters}};
        if (!session.empty()) message["sessionId"] = session;
        // The zero byte ends each message on the pipe. It is added as a char because the literal
        // "\0" would append nothing, and dump() escapes control characters, so no zero byte can
        // occur inside the JSON.
        const std::string bytes = message.dump() + '\0';
        if (::write(commands_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return -1;
        return lastId_;
    }
    json next() {
        for (;;) {
            // One read may bring several messages or part of one. After "A\0B" arrives, this call
            // returns A, and B stays buffered until a later read brings its zero byte.
            if (const auto end = buffered_.find('\0'); end != std::string::npos) {
                const std::string text = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return json::parse(text, nullptr, false);
            }
            char chunk[65536];
            const ssize_t count = ::read(answers_, chunk, sizeof chunk);
            // Zero means the browser closed its end and a negative count means an error; both end
            // the wait with null.
            if (count <= 0) return nullptr;
            buffered_.append(chunk, std::size_t(count));
        }
    }

    pid_t pid_ = -1;
    int commands_ = -1, answers_ = -1, lastId_ = 0;
    std::string buffered_;
};

// Asks again every 100 ms until the answer holds or patience runs out.
bool eventually(const std::function<bool()>& holds) {
    // The deadline is looked at only after a failed try, so the condition is tested at least once,
    // and a try that blocks is not cut short.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        ::poll(nullptr, 0, 100);
    }
    return true;
}

class BrowserTest : public testing::Test {
  protected:
    void SetUp() override {
        // Skipping here leaves the test body out, but TearDown still runs, with no browser and no
        // serving thread. That is why it checks joinable() before joining.
        if (::access(kChromium, X_OK) != 0)
            GTEST_SKIP() << "Debian's chromium is not installed (scripts/setup)";
        server.Get(R"(/.*)", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<!DOCTYPE html><title>page</title><p>page</p>", "text/html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); }); // bound: early requests wait

        const std::string profile = home.path() + "/profile";
        std::filesystem::create_directories(profile + "/NativeMessagingHosts");
        // The temporary stream is closed at the end of this statement, so the manifest is complete
        // on disk before the browser starts.
        std::ofstream(profile + "/NativeMessagingHosts/" + NativeHost::kName + ".json")
            << NativeHost::manifest(TRELLUNE_BLOCKER_HOST);
        // The resolver rule sends every ".test" name to the loopback server while the address
        // keeps its host name, which is what the blocker has to judge.
        browser = std::make_unique<DevToolsBrowser>(
            Strings{kChromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                    "--user-data-dir=" + profile, "--host-resolver-rules=MAP *.test 127.0.0.1",
                    std::string("--load-extension=") + TRELLUNE_RESOURCES_DIR + "/extension",
                    "--remote-debugging-pipe", "about:blank"},
            home.path() + "/chromium.log");
    }
    void TearDown() override {
        // The browser goes first, so its log is finished before it is printed below.
        browser.reset();
        server.stop();
        if (serving.joinable()) serving.join();
        if (HasFailure()) {
            std::ifstream log(home.path() + "/chromium.log");
            std::cerr << log.rdbuf();
        }
    }

    // A failed assertion leaves only this helper; the test is marked as failed but carries on.
    void publish(const Strings& websites) { ASSERT_EQ(bridge.publish(websites), std::nullopt); }
    // An address of the loopback server under that host name.
    std::string page(const std::string& host, const std::string& path = "/") const {
        return "http://" + host + ":" + std::to_string(port) + path;
    }
    // Returns once the tab exists, not once it has loaded, so callers wait for the outcome with
    // eventually.
    void open(const std::string& url) { browser->call("Target.createTarget", {{"url", url}}); }
    // The extension's service worker, for reading what it holds and its tabs.
    std::string attachToExtension() {
        // The worker may not be running yet, so the targets are listed again until it appears. The
        // session stays empty if it never does, which callers must check.
        std::string session;
        eventually([&] {
            const json targets = browser->call("Target.getTargets", json::object());
            for (const auto& target : targets["targetInfos"])
                if (target["type"] == "service_worker" &&
                    target["url"].get<std::string>().starts_with(NativeHost::kExtensionOrigin))
                    session = browser->call("Target.attachToTarget", {{"targetId", target["targetId"]},
                                                                      {"flatten", true}})["sessionId"];
            return !session.empty();
        });
        return session;
    }
    json tabs(const std::string& session) {
        return browser->evaluate(session, "chrome.tabs.query({}).then(t => t.map(x => ({url: x.url, "
                                          "status: x.status})))");
    }
    bool hasTab(const std::string& session, const std::string& url, const char* status = nullptr) {
        for (const auto& tab : tabs(session))
            if (tab.value("url", "") == url && (!status || tab.value("status", "") == status)) return true;
        return false;
    }

    // Members are built in this order, so the temporary home exists before Paths::runtime() is
    // called for the bridge, and it is destroyed last.
    TemporaryHome home;
    NativeHostBridge bridge{Paths::runtime()};
    httplib::Server server;
    int port = 0;
    std::thread serving;
    std::unique_ptr<DevToolsBrowser> browser;
};

TEST_F(BrowserTest, BlockedPagesEndOnOurPageOthersStayAndAnEmptyListStopsRedirects) {
    publish({"news.test", "\"]);x(\\", "blocked"});
    const std::string worker = attachToExtension();
    ASSERT_FALSE(worker.empty());
    // The list reaches the worker some time after publish returns, and a page opened earlier could
    // load unblocked. A count of 3 also shows that the entry made of quotes and brackets arrived
    // as one entry.
    ASSERT_TRUE(eventually([&] { return browser->evaluate(worker, "websites.length") == 3; }));

    open(page("weather.test", "/news.test"));
    open(page("news.test", "/today"));
    EXPECT_TRUE(eventually([&] { return hasTab(worker, kBlockedPage); }));
    // Once this one is blocked, the weather page has been looked at too.
    open(page("www.news.test", "/second"));
    EXPECT_TRUE(eventually([&] {
        const json all = tabs(worker);
        return std::count_if(all.begin(), all.end(),
                             [](const json& t) { return t["url"] == kBlockedPage; }) == 2;
    }));
    EXPECT_TRUE(hasTab(worker, page("weather.test", "/news.test"), "complete"));

    publish({});
    ASSERT_TRUE(eventually([&] { return browser->evaluate(worker, "websites.length") == 0; }));
    open(page("news.test", "/after"));
    EXPECT_TRUE(eventually([&] { return hasTab(worker, page("news.test", "/after"), "complete"); }));
}

// Only the host counts, as the host itself or a domain under it, in any case: a page that opens its
// own addresses with guessed entries in the path or query learns nothing.
TEST_F(BrowserTest, EntriesMatchTheHostOrADomainUnderItInAnyCaseAndNothingElseOfTheAddress) {
    publish({"news.test", "YouTube.TEST", "https://Video.test/watch?v=1", "  spaced.test ", "blocked",
             "not a host/"});
    const std::string worker = attachToExtension();
    ASSERT_FALSE(worker.empty());
    ASSERT_TRUE(eventually([&] { return browser->evaluate(worker, "websites.length") == 6; }));

    const std::vector<std::pair<std::string, bool>> cases = {
        {page("news.test"), true},
        {page("www.news.test", "/a?b#c"), true},
        {"https://deep.sub.news.test/", true},
        {page("youtube.test"), true},
        {page("WWW.YouTube.Test"), true},
        {page("video.test", "/another"), true},
        {page("spaced.test"), true},
        {page("news.test."), true},
        {page("probe.test", "/news.test/youtube.test?q=news.test&blocked#video.test"), false},
        {page("notnews.test"), false},
        {page("news.test.probe.test"), false},
        {"http://news.test@probe.test/", false},
        {page("blocked.probe.test"), false},
        {page("127.0.0.1", "/?news.test"), false},
        {"file:///news.test/youtube.test", false},
        {kBlockedPage, false},
    };
    // Dumping the address as JSON gives a quoted and escaped string that is also a valid
    // JavaScript literal.
    for (const auto& [url, blocked] : cases)
        EXPECT_EQ(browser->evaluate(worker, "isBlocked(" + json(url).dump() + ")"), blocked) << url;

    // And in tabs: the probe stays, the same host in another case is sent away.
    open(page("probe.test", "/?q=youtube.test"));
    open(page("WWW.YOUTUBE.TEST", "/watch"));
    EXPECT_TRUE(eventually([&] { return hasTab(worker, kBlockedPage); }));
    EXPECT_TRUE(
        eventually([&] { return hasTab(worker, page("probe.test", "/?q=youtube.test"), "complete"); }));
    // Browsers put host names in lower case, so the address opened in capitals is looked for in
    // this form.
    EXPECT_FALSE(hasTab(worker, page("www.youtube.test", "/watch")));
}

// A browser passes the calling extension's origin as the first argument. This test plays that part
// with a foreign origin, and needs neither the fixture nor Chromium.
TEST(NativeHostProcessTest, RefusesAnyOtherCaller) {
    const pid_t pid = [] {
        pid_t child = -1;
        const char* argv[] = {TRELLUNE_BLOCKER_HOST, "chrome-extension://abcdefghijklmnopabcdefghijklmnop/",
                              nullptr};
        posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ);
        return child;
    }();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status means something only after a normal exit, so a host ended by a signal fails
    // here first.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
