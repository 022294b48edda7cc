/*
 * Tests the path a website list takes from the application to the browser extension: a bridge
 * writes it to a file, a host loop watches that file, and framed messages carry it down a pipe.
 * The small tests check framing, file decoding, owner checks and browser manifests by themselves.
 * The HostTest fixture runs the real loop on a thread, with the test playing both neighbours: it
 * publishes through the bridge like the application and holds the far pipe ends like the browser.
 * Bridge and loop meet in one temporary folder, and closing the host's input is what lets its
 * thread be joined.
 */
#include "blocker/BrowserBridge.h"
#include "blocker/NativeHostLoop.h"
#include "blocker/WebsiteList.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Clock.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

// Both ends of a pipe, closed when the test is done with them.
struct Pipe {
    // A fatal assertion cannot be used in a constructor, so a failed pipe2 is only recorded; both
    // ends then stay -1 and closing them does nothing.
    Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    void closeRead() { close(0); }
    void closeWrite() { close(1); }
    // The whole text must go out in one write. The tests send a few bytes at a time, which a pipe
    // holds without a reader, so writing before anyone reads does not block.
    void write(std::string_view bytes) const {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    int fds[2] = {-1, -1};

  private:
    // Marking the end as -1 makes a second close harmless. The destructor runs after tests that
    // already called closeWrite, and by then the same descriptor number could belong to something
    // else.
    void close(int end) {
        if (fds[end] >= 0) ::close(fds[end]);
        fds[end] = -1;
    }
};

// A missing message is recorded as a failure here, because the empty list returned for it would
// otherwise pass wherever a test expects an empty list.
Strings websitesOf(const std::optional<std::string>& message) {
    if (!message) {
        ADD_FAILURE() << "no message";
        return {};
    }
    return nlohmann::json::parse(*message).at("websites").get<Strings>();
}

// The next message of the stream, waiting for it; none when the stream ends first.
std::optional<std::string> nextMessage(WebsiteList::FrameReader& reader, int fd) {
    // Buffered messages are handed out before reading again, since one read can bring several
    // frames. When the stream stops being open, next() is asked once more for a message that
    // arrived with the last bytes.
    for (;;) {
        if (auto message = reader.next()) return message;
        if (reader.readAvailable(fd) != WebsiteList::FrameReader::Status::Open) return reader.next();
    }
}

// The four length bytes in the machine's own order, without a body, so that a test can promise
// more than it sends: lengthPrefix(10) followed by "abc" is a body cut after three of its ten
// bytes.
std::string lengthPrefix(std::uint32_t length) {
    std::string bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

TEST(WebsiteListTest, FramesAreReadWithinTheirBound) {
    using Status = WebsiteList::FrameReader::Status;
    struct Case {
        const char* name;
        std::string stream;
        Status status; // once the stream is closed
        Strings messages;
    };
    // The reader's bound is 16, so a length of 17 is the first one refused. 0xFFFFFFFF would wrap
    // around if the prefix size were added to it in 32 bits. The cut length needs an explicit size
    // of 2 because it contains a zero byte.
    const std::vector<Case> cases = {
        {"a message", WebsiteList::frame("{\"a\":1}"), Status::End, {"{\"a\":1}"}},
        {"an empty message", WebsiteList::frame(""), Status::End, {""}},
        {"three in one read",
         WebsiteList::frame("a") + WebsiteList::frame("") + WebsiteList::frame("bc"),
         Status::End,
         {"a", "", "bc"}},
        {"nothing more", "", Status::End, {}},
        {"a cut length", std::string("\x05\x00", 2), Status::Failed, {}},
        {"a cut body", WebsiteList::frame("a") + lengthPrefix(10) + "abc", Status::Failed, {"a"}},
        {"longer than the bound, refused before its body", lengthPrefix(17), Status::TooLong, {}},
        {"a length near 4 GiB", lengthPrefix(0xFFFFFFFF), Status::TooLong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        pipe.write(c.stream);
        // Without this the reads would never reach the end of the stream, and the loop below would
        // not finish.
        pipe.closeWrite();
        WebsiteList::FrameReader reader(16);
        Status status;
        // Messages are taken only after the stream has ended, which shows that a later failure
        // does not discard complete ones: the cut body case still yields "a".
        while ((status = reader.readAvailable(pipe.fds[0])) == Status::Open) {
        }
        EXPECT_EQ(status, c.status);
        Strings messages;
        while (auto message = reader.next())
            messages.push_back(*message);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(WebsiteListTest, FileDecoding) {
    struct Case {
        const char* name;
        std::string text;
        Strings websites;
    };
    // The predicate passed to decodeFile stands in for the look at real processes and accepts just
    // this pair. The cases {43, 7} and {42, 8} each differ from it in one field. Damage anywhere
    // empties the whole list: ["a", 1] gives nothing, not "a".
    const WebsiteList::Owner owner{42, 7};
    const std::vector<Case> cases = {
        {"its owner runs", WebsiteList::encodeFile({"a", "b"}, owner), {"a", "b"}},
        {"its owner ended", WebsiteList::encodeFile({"a"}, {43, 7}), {}},
        {"its owner's id taken by a later process", WebsiteList::encodeFile({"a"}, {42, 8}), {}},
        {"no owner", R"({"websites":["a"]})", {}},
        {"a negative start", R"({"websites":["a"],"owner":{"pid":42,"start":-7}})", {}},
        {"an owner that is no object", R"({"websites":["a"],"owner":42})", {}},
        {"an entry that is no text", R"({"websites":["a",1],"owner":{"pid":42,"start":7}})", {}},
        {"damaged", R"({"websites":["a")", {}},
        {"not an object", R"(["a"])", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebsiteList::decodeFile(c.text, [&](const WebsiteList::Owner& o) { return o == owner; }),
                  c.websites);
    }
}

// A process owns a list while it runs, and a later process given the same id does not.
TEST(WebsiteListTest, AnOwnerRunsUntilItsProcessEnds) {
    const auto self = WebsiteList::runningProcess(::getpid());
    ASSERT_TRUE(self);
    EXPECT_TRUE(WebsiteList::isRunning(*self));
    // The same id with another start time must count as a different process, which is how a reused
    // id is told apart.
    EXPECT_FALSE(WebsiteList::isRunning({self->processId, self->startTime + 1}));
    EXPECT_FALSE(WebsiteList::runningProcess(0));

    Pipe hold;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must close its copy of the write end, or its read would never see the end of the
    // pipe and waitpid would hang. It leaves through _exit so that it does not run the exit
    // handlers and stream flushing it inherited from the test program.
    if (child == 0) { // until the test closes its end
        ::close(hold.fds[1]);
        char byte;
        [[maybe_unused]] const auto ignored = ::read(hold.fds[0], &byte, 1);
        ::_exit(0);
    }
    const auto owner = WebsiteList::runningProcess(child);
    ASSERT_TRUE(owner);
    EXPECT_TRUE(WebsiteList::isRunning(*owner));
    hold.closeWrite();
    // Reaping the child first means not even a zombie entry is left under its id when isRunning is
    // asked.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(WebsiteList::isRunning(*owner));
}

// The bound is inclusive: five bytes pass a bound of 5, and under a bound of 4 the file is refused
// rather than cut short. The link is refused although it leads to the very file that was just
// read.
TEST(WebsiteListTest, FilesAreReadOnlyWhenRegularAndWithinTheBound) {
    TemporaryFolder folder;
    const std::string file = folder.path() + "/list", link = folder.path() + "/link";
    std::ofstream(file) << "12345";
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    EXPECT_EQ(WebsiteList::readFile(file, 5), "12345");
    EXPECT_EQ(WebsiteList::readFile(file, 4), std::nullopt);
    EXPECT_EQ(WebsiteList::readFile(link, 5), std::nullopt);
    EXPECT_EQ(WebsiteList::readFile(folder.path(), 5), std::nullopt);
    EXPECT_EQ(WebsiteList::readFile(folder.path() + "/missing", 5), std::nullopt);
}

class HostTest : public testing::Test {
  protected:
    // The fixed time holds for the whole process, so the destructor has to take it back for the
    // tests that follow.
    HostTest() : bridge(folder.path()) { Clock::setFixedNow(1000); }
    // The end of its input makes the loop return, and only then can join finish. Destroying a
    // thread that is still joinable would terminate the program; a test that never started the
    // host or joined it itself skips the join. The clock is released last, when the host no longer
    // runs.
    ~HostTest() override {
        toHost.closeWrite();
        if (host.joinable()) host.join();
        Clock::setFixedNow(std::nullopt);
    }
    // The thread stores the loop's return value in result, so a test may read it only after
    // joining. "host-chromium" is the name of the presence file inside the folder.
    void start() {
        host = std::thread([this] {
            result = NativeHostLoop{folder.path(), "host-chromium", 5}.run(toHost.fds[0], fromHost.fds[1]);
        });
    }
    // Waits as long as it takes, so a silent host makes the test hang instead of fail. The reader
    // is kept between calls because it may already hold bytes of the following message.
    std::optional<std::string> next() { return nextMessage(fromExtensionSide, fromHost.fds[0]); }

    // Has to stay above bridge, which is constructed from its path.
    TemporaryFolder folder;
    NativeHostBridge bridge;
    Pipe toHost, fromHost;
    WebsiteList::FrameReader fromExtensionSide;
    std::thread host;
    int result = -1;
};

TEST_F(HostTest, EntriesReachTheExtensionByteExact) {
    // Texts that would break if they were pasted into JSON or unescaped twice: quotes, brackets, a
    // complete JSON object, control characters, multibyte UTF-8, and a backslash followed by
    // u0041, which must stay six characters and not turn into "A".
    const Strings entries = {"news",
                             "\"]);x(\\",
                             "{\"websites\":[]}",
                             "two\nlines",
                             "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
                             "tab\there",
                             "\\u0041",
                             ""};
    ASSERT_EQ(bridge.publish(entries), std::nullopt);
    start();
    EXPECT_EQ(websitesOf(next()), entries);
}

TEST_F(HostTest, ForwardsEachChangeAndTreatsAMissingOrOrphanedListAsEmpty) {
    start();
    EXPECT_EQ(websitesOf(next()), Strings{}); // no list yet
    // Each change is awaited before the next one is made, because a second write could replace the
    // file before the host had looked at the first.
    ASSERT_EQ(bridge.publish({"news"}), std::nullopt);
    EXPECT_EQ(websitesOf(next()), Strings{"news"});
    // Left behind by an application that ended (this id now names a later process).
    const auto self = WebsiteList::runningProcess(::getpid());
    ASSERT_TRUE(self);
    ASSERT_EQ(AtomicFile::write(folder.path() + "/" + WebsiteList::kFileName,
                                WebsiteList::encodeFile({"news"}, {self->processId, self->startTime + 1})),
              std::nullopt);
    EXPECT_EQ(websitesOf(next()), Strings{});
    ASSERT_EQ(bridge.publish({"mail"}), std::nullopt);
    EXPECT_EQ(websitesOf(next()), Strings{"mail"});
    // The input ends between two messages here, which counts as an orderly end and gives 0.
    toHost.closeWrite();
    host.join();
    EXPECT_EQ(result, 0);
}

TEST_F(HostTest, AnOverlongMessageFromTheExtensionEndsTheHost) {
    start();
    next();
    // Only the prefix is sent and the pipe stays open, so the host must end because of the
    // announced length, without waiting for a body or the end of its input.
    toHost.write(lengthPrefix(std::uint32_t(WebsiteList::kMaxBytes + 1)));
    host.join();
    EXPECT_EQ(result, 1);
}

// A message from the browser coming slowly kept the host from forwarding the list until it was
// whole (or, later, ended the host): pages stayed blocked after blocking stopped, or were let
// through. Each change now goes on while the message is under way, in pieces.
TEST_F(HostTest, AMessageComingSlowlyHoldsUpNoChangeOfTheList) {
    // The body has 16 bytes, so the frame has 20. It goes out as 2 bytes, then 5 (the other half
    // of the length and three of the body), then the remaining 13 plus the first byte of a second
    // frame.
    const std::string message = WebsiteList::frame("{\"hello\":\"host\"}");
    start();
    EXPECT_EQ(websitesOf(next()), Strings{});
    toHost.write(message.substr(0, 2)); // half its length
    ASSERT_EQ(bridge.publish({"news"}), std::nullopt);
    EXPECT_EQ(websitesOf(next()), Strings{"news"});
    toHost.write(message.substr(2, 5)); // the rest of its length, the start of its body
    ASSERT_EQ(bridge.publish({"mail"}), std::nullopt);
    EXPECT_EQ(websitesOf(next()), Strings{"mail"});
    toHost.write(message.substr(7) + message.substr(0, 1)); // whole, and the next one begins
    ASSERT_EQ(bridge.publish({}), std::nullopt);
    EXPECT_EQ(websitesOf(next()), Strings{});
    // The browser closing inside a message breaks the stream.
    toHost.closeWrite();
    host.join();
    EXPECT_EQ(result, 1);
}

// A FIFO in place of the presence file kept the host waiting for a reader before its first message.
TEST_F(HostTest, AFifoInPlaceOfThePresenceFileDoesNotStopTheList) {
    // This is the name start() gives the loop. Nobody opens the FIFO for reading, so an ordinary
    // open for writing would block.
    ASSERT_EQ(::mkfifo((folder.path() + "/host-chromium").c_str(), 0600), 0);
    ASSERT_EQ(bridge.publish({"news"}), std::nullopt);
    start();
    EXPECT_EQ(websitesOf(next()), Strings{"news"});
}

TEST_F(HostTest, TheHostRecordsItsPresenceForItsBrowser) {
    const BlockerBrowser chromium{"Chromium", "", {"/usr/lib/chromium/chromium"}, "chromium"};
    EXPECT_FALSE(bridge.isHostPresent(chromium));
    Clock::setFixedNow(std::nullopt); // the presence file's time is the system's
    start();
    // The first message shows that the host is past its start; asking right after start() would
    // race with its thread.
    next();
    EXPECT_TRUE(bridge.isHostPresent(chromium));
    EXPECT_FALSE(bridge.isHostPresent({"Brave Browser", "", {"/opt/brave.com/brave/brave"}, "x"}));
    // Moving the clock past the presence period ages the record without any waiting.
    Clock::setFixedNow(::time(nullptr) + NativeHost::kPresenceSeconds + 2); // a host that ended long ago
    EXPECT_FALSE(bridge.isHostPresent(chromium));
}

TEST(NativeHostBridgeTest, TheListFileIsPrivateAndBounded) {
    TemporaryFolder folder;
    NativeHostBridge bridge(folder.path());
    ASSERT_EQ(bridge.publish({"news"}), std::nullopt);
    struct stat info {};
    ASSERT_EQ(::stat((folder.path() + "/" + WebsiteList::kFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The text alone fills the bound, so the JSON around it takes the file over. The publish must
    // report an error and, as the next check shows, leave the earlier list in place.
    EXPECT_TRUE(bridge.publish({std::string(WebsiteList::kMaxBytes, 'a')}).has_value());
    EXPECT_EQ(WebsiteList::decodeFile(*WebsiteList::readFile(folder.path() + "/" + WebsiteList::kFileName)),
              Strings{"news"});
    EXPECT_TRUE(NativeHostBridge("").publish({}).has_value());
}

// Every website pass (each 2 s while a timer runs) wrote the list anew though nothing in it changed.
TEST(NativeHostBridgeTest, TheListFileIsWrittenOnlyWhenItsContentChanges) {
    TemporaryFolder folder;
    NativeHostBridge bridge(folder.path());
    const std::string path = folder.path() + "/" + WebsiteList::kFileName;
    // Tells a rewritten file from an untouched one, since a file renamed into place brings its own
    // inode number. Comparing contents could not show the difference.
    auto inode = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_ino;
    };
    ASSERT_EQ(bridge.publish({}), std::nullopt);
    const auto first = inode();
    ASSERT_EQ(bridge.publish({}), std::nullopt);
    EXPECT_EQ(inode(), first); // an atomic write would have renamed a new file over it
    // The other half of the rule: a changed list must still reach the file.
    ASSERT_EQ(bridge.publish({"news"}), std::nullopt);
    EXPECT_EQ(WebsiteList::decodeFile(*WebsiteList::readFile(path)), Strings{"news"});
}

TEST(NativeHostManifestTest, InstalledOnlyForBrowsersPresentAndAdmittingOnlyOurExtension) {
    TemporaryFolder config;
    // A browser counts as present when its configuration folder exists. Only these two are made,
    // so the last check can show that no folder is created for a third.
    std::filesystem::create_directories(config.path() + "/chromium");
    std::filesystem::create_directories(config.path() + "/BraveSoftware/Brave-Browser");
    EXPECT_TRUE(NativeHost::installManifests(config.path(), "/opt/trellune/trellune-blocker-host").empty());
    const std::string name = std::string("/NativeMessagingHosts/") + NativeHost::kName + ".json";
    for (const char* browser : {"/chromium", "/BraveSoftware/Brave-Browser"}) {
        SCOPED_TRACE(browser);
        const auto text = WebsiteList::readFile(config.path() + browser + name);
        ASSERT_TRUE(text);
        const auto manifest = nlohmann::json::parse(*text);
        EXPECT_EQ(manifest.at("name"), NativeHost::kName);
        EXPECT_EQ(manifest.at("path"), "/opt/trellune/trellune-blocker-host");
        EXPECT_EQ(manifest.at("type"), "stdio");
        // Comparing the whole array makes any additional origin fail the test.
        EXPECT_EQ(manifest.at("allowed_origins"), nlohmann::json::array({NativeHost::kExtensionOrigin}));
    }
    EXPECT_FALSE(std::filesystem::exists(config.path() + "/google-chrome"));
}

// The id browsers give our extension comes from the key in its manifest.
TEST(NativeHostManifestTest, TheExtensionKeyGivesOurExtensionId) {
    std::ifstream file(std::string(TRELLUNE_RESOURCES_DIR) + "/extension/manifest.json");
    const auto manifest = nlohmann::json::parse(file);
    const std::string key = manifest.at("key").get<std::string>();
    std::string der(key.size(), '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                                       reinterpret_cast<const unsigned char*>(key.data()), int(key.size()));
    ASSERT_GT(length, 0);
    // EVP_DecodeBlock counts padding as decoded zero bytes, which would change the hash. Eight
    // characters ending in "==" decode to 6, of which 2 are dropped, leaving 4. The positive
    // length checked above also guarantees that the key has two last characters to look at.
    der.resize(std::size_t(length) - std::count(key.end() - 2, key.end(), '='));
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest);
    std::string id;
    // The first 16 bytes of the digest become 32 letters from a to p, high half first: 0x3F gives
    // "dp".
    for (int i = 0; i < 16; ++i) {
        id += char('a' + (digest[i] >> 4));
        id += char('a' + (digest[i] & 15));
    }
    EXPECT_EQ(id, NativeHost::kExtensionId);
    EXPECT_EQ(std::string(NativeHost::kExtensionOrigin), "chrome-extension://" + id + "/");
}

} // namespace
