/*
 * Checks what the account client and the user tracker send to the fake service, and which error
 * code and message the client reports for a given answer. The request tests compare the line the
 * service recorded, which covers field order, encoding and token together. The answer tests script
 * one reply per case through check and run the operation against it. Cases in a table share one
 * client and its secret store, so a case there must leave no login or recorded line that the next
 * could mistake for its own.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/DeviceIdentifier.h"
#include "sync/ZKUserTracker.h"
#include "tests/sync/account/AccountFixture.h"
#include "util/ZKHelpers.h"

namespace {

// These characters have a meaning in URL-encoded forms, and ü is not ASCII. Sent without encoding,
// the value would arrive split or altered: "&" would end the field and "+" would turn into a
// space.
const std::string kSpecial = "A b%c+d&e=f@g ü";

class AccountRequestsTest : public AccountTest {
  protected:
    void SetUp() override {
        makeStorage();
        // Of the requests tested here, only the restore request carries this name, as pn=Trellune.
        storage->setProductName("Trellune");
    }

    // Stores a logged-in account without asking the service; its token is fresh, so no renewal
    // request comes before the one under test.
    void storeLogin(const std::string& email, const std::string& hash) {
        storage->setCurrnetCredentials(
            ZKAWSCredentials{email, hash, "us-east-1:id", "token", Clock::now() + 3600, "acc"});
    }
    std::string lastLine() {
        auto lines = service.lines();
        // With no line recorded, the empty text makes the comparison fail with a readable
        // difference, while back() on an empty list would be undefined.
        return lines.empty() ? std::string() : lines.back().text();
    }
    std::string common() const {
        return "bid=" + Bundle::main().bundleIdentifier() + " did=" + deviceIdentifier();
    }
    ZKAWSUserInfo signUpInfo(bool subscribe) const {
        ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd("X+y&z=1@Example.org", kPassword);
        info.setName(kSpecial);
        info.setSubscribe(subscribe);
        return info;
    }
};

struct LineCase {
    const char* name;
    std::function<void()> request;
    std::string expected;
};

TEST_F(AccountRequestsTest, RequestLinesCarryTheirFieldsInOrderWithValuesAsTyped) {
    const std::string hash = MD5Digest(kPassword);
    const std::string bid = Bundle::main().bundleIdentifier(), did = deviceIdentifier(), appv = appVersion();
    // Berlin's standard offset from UTC in hours, and the pinned zone's name. The tracker's public
    // information has the two fields in the opposite order, so its case spells them out.
    const std::string zone = " tzt=1 tzn=Europe/Berlin";
    // The standard defaults are not part of the fixture and can outlast a test. The loop below
    // waits for "sendqueue" to become empty, so reports left there would mix with the ones under
    // test.
    for (const char* key : {"sendqueue", "urlhistory", "luRequestDate"})
        UserDefaults::standard().removeObjectForKey(key);
    ZKUserTracker tracker(UserDefaults::standard());
    // Same host, token and authority as the client, so the tracker's reports land in the same list
    // of lines.
    tracker.setServer({service.host(), service.tokens().account, authorityFile, 5});
    // Tokens are written out, so a request that uses another operation's token fails the
    // comparison. Password change and deletion have one each; the other requests use this one.
    const std::string account = "st=acct0tkn1";
    const std::vector<LineCase> cases = {
        {"identity", [&] { login(kSpecial + "@x.org", kPassword); },
         "/aws/account/identity.php " + account + " email=a b%c+d&e=f@g ü@x.org hash=" + hash +
             " pool=us-east-1:pool provider=login.provider bid=" + bid + " did=" + did + " appv=" + appv},
        {"sign-up with subscription",
         [&] {
             await([&](auto done) { storage->registerWithUserInfoAndLogin(signUpInfo(true), false, done); });
         },
         "/aws/account/rgr.php " + account + " name=" + kSpecial + " email=x+y&z=1@example.org hash=" + hash +
             " cntry=US sbscrbd=1 sbsc=yes did=" + did + " bid=" + bid + zone + " pro=0 appv=" + appv},
        {"sign-up without subscription",
         [&] {
             await([&](auto done) { storage->registerWithUserInfoAndLogin(signUpInfo(false), false, done); });
         },
         "/aws/account/rgr.php " + account + " email=x+y&z=1@example.org hash=" + hash +
             " cntry=US sbscrbd=0 sbsc=no did=" + did + " bid=" + bid + zone + " pro=0 appv=" + appv},
        {"restore",
         [&] { await([&](auto done) { storage->restorePasswordToEmail("A+b@Example.org\n", done); }); },
         "/aws/account/restore.php " + account +
             " product=product.id email=a+b@example.org pn=Trellune bid=" + bid + " appv=" + appv},
        {"change password",
         [&] {
             ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd("a&b@x.org", kPassword);
             // The old password comes from `info` and becomes ohash; the new one is the argument
             // and becomes nhash. No stored login is needed.
             await([&](auto done) { storage->changePasswordForUserToPassword(info, "new pass", done); });
         },
         "/aws/account/chpswd.php st=chpw0tkn2 bid=" + bid + " email=a&b@x.org ohash=" + hash +
             " nhash=" + MD5Digest("new pass")},
        {"deletion",
         [&] {
             // Deletion takes the address and hash from the stored credentials, and the case
             // before ended with a logout.
             storeLogin("a=b@x.org", hash);
             await([&](auto done) { storage->deleteAccountRegDataWithCompletion(done); });
         },
         "/aws/account/urgr.php st=dele0tkn3 bid=" + bid + " email=a=b@x.org hash=" + hash},
        {"public information", [&] { tracker.trackPublicInfo(); },
         "/aws/account/trackm.php " + account + " cntr=US tzn=Europe/Berlin tzt=1 bid=" + bid +
             " did=" + did + " dvc=" + deviceName() + " osv=" + osVersion() + " appv=" + appv},
        {"device token", [&] { tracker.trackDeviceToken(std::string("\x01\xab\xff", 3)); },
         "/aws/account/trackm.php " + account + " bid=" + bid + " did=" + did + " tkn=01abff"},
        {"newsletter sign-up", [&] { tracker.subscribeUserWithNameAndEmail(kSpecial, "n+1@x.org"); },
         "/aws/account/trackm.php " + account + " bid=" + bid + " did=" + did + " name=" + kSpecial +
             " email=n+1@x.org sbsc=yes"},
        {"newsletter sign-off", [&] { tracker.unsubscribe(); },
         "/aws/account/trackm.php " + account + " bid=" + bid + " did=" + did + " sbsc=no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier lines must go first, or the wait below would end on the previous case's line.
        service.clearLines();
        c.request();
        // The tracker calls are not awaited, so their line may still be on its way when they
        // return.
        loop.runUntil([&] { return !service.lines().empty(); });
        EXPECT_EQ(lastLine(), c.expected);
        storage->logout();
        // The tracker's report has ended once it left the queue.
        EXPECT_TRUE(loop.runUntil([] {
            // A missing key counts as an empty queue, so a case that queued no report passes at
            // once.
            return UserDefaults::standard().arrayForKey("sendqueue").value_or(Value::Array{}).empty();
        }));
    }
}

TEST_F(AccountRequestsTest, TimeZoneHoursAreTruncatedTowardZero) {
    // Truncation differs from flooring and from rounding: St. John's at -3:30 gives -3 where the
    // floor is -4, and Kathmandu at +5:45 gives 5 where rounding gives 6.
    const std::vector<std::pair<std::string, std::string>> zones = {
        {"America/St_Johns", "-3"}, {"Asia/Kathmandu", "5"}, {"UTC", "0"}};
    for (const auto& [zone, hours] : zones) {
        SCOPED_TRACE(zone);
        // Takes the place of the fixture's Berlin calendar while the sign-up builds its fields.
        PinnedCalendar pinned(zone);
        service.clearLines();
        // The same address signs up in each round and the result is ignored, because only the
        // request's zone fields matter.
        await([&](auto done) { storage->registerWithUserInfoAndLogin(signUpInfo(false), false, done); });
        // Must stop the test on failure, since the checks below index the first line. One line
        // also means that no login request followed the sign-up.
        ASSERT_EQ(service.lines().size(), 1u);
        EXPECT_EQ(service.lines()[0].field("tzt"), hours);
        EXPECT_EQ(service.lines()[0].field("tzn"), zone);
    }
}

using Answer = FakeAccountService::Answer;

// `code` is compared with codeOf, so -1 means success, while 0 is a real error: the failed
// connection.
struct AnswerCase {
    Answer answer;
    long code;
    std::string message; // checked when not empty
};

class AccountAnswersTest : public AccountRequestsTest {
  protected:
    // Plays each case in turn: scripts the answer for `path`, runs `request`, compares code and
    // message, then logs out. `request` must bring its own preconditions, such as a stored login,
    // because the logout of the previous case removes them.
    void check(const char* path, const std::vector<AnswerCase>& cases,
               const std::function<std::optional<ZKError>()>& request) {
        for (const auto& c : cases) {
            // The inner parentheses build a std::string first; two plain literals could not be
            // added to `path`.
            SCOPED_TRACE(path + (" answering \"" + c.answer.body + "\""));
            service.script(path, c.answer);
            auto error = request();
            EXPECT_EQ(codeOf(error), c.code);
            // When an error was expected but none came, the code check above has already failed,
            // and there is no message to read.
            if (!c.message.empty() && error) {
                EXPECT_EQ(error->message, c.message);
            }
            storage->logout();
            drainTransferQueue(); // no identity request of this case may take the next one's answer
        }
    }
};

TEST_F(AccountAnswersTest, IdentityAnswersDecideTheLogin) {
    service.addAccount(kEmail, MD5Digest(kPassword));
    const std::string noAccountId = R"({"IdentityId":"us-east-1:x","Token":"t"})";
    const std::string emptyAccountId = R"({"IdentityId":"us-east-1:x","Token":"t","AccountId":""})";
    // Texts are matched exactly: "Invalid password" gives 7, but "invalid password" falls through
    // to the general failure 9. A JSON answer logs in only with a non-empty AccountId; without
    // one, or with "", it is also 9.
    check("/aws/account/identity.php",
          {{Answer::brokenBody(), 0, "Unable to connect to auth server."},
           {Answer::text("Need update"), 16, "Need Update."},
           {Answer::text("Invalid email"), 6, "Invalid Email."},
           {Answer::text("Invalid password"), 7, "Invalid Password."},
           {Answer::text(R"({"IdentityId":"us-east-1:x","Token":"t","AccountId":"a"})"), -1, ""},
           {Answer::text(noAccountId), 9, "Error during login, login failed."},
           {Answer::text(emptyAccountId), 9, ""},
           {Answer::text("invalid password"), 9, ""},
           {Answer::text(""), 9, ""}},
          [&] { return login(); });
}

TEST_F(AccountAnswersTest, SignUpRestoreChangeAndDeletionAnswers) {
    // Here too a change of case matters: "Registered" succeeds, while "registered" is the general
    // failure 3.
    check(
        "/aws/account/rgr.php",
        {{Answer::brokenBody(), 0, ""},
         {Answer::text("Need update"), 16, ""},
         {Answer::text("Registered"), -1, ""},
         {Answer::text("Already registered"), 2, "The email address you have entered is already registered."},
         {Answer::text("registered"), 3, "Error during registration, registration failed."}},
        [&] {
            return await(
                [&](auto done) { storage->registerWithUserInfoAndLogin(signUpInfo(true), false, done); });
        });
    check("/aws/account/restore.php",
          {{Answer::brokenBody(), 0, ""},
           {Answer::text("Need update"), 16, ""},
           {Answer::text("The password sent by email"), -1, ""},
           {Answer::text("No such account"), 10,
            "No such account is registered. Please check your email address."},
           {Answer::text("Sent"), 12, "Unable to restore password. Please try again later."}},
          [&] { return await([&](auto done) { storage->restorePasswordToEmail(kEmail, done); }); });

    service.addAccount(kEmail, MD5Digest("new pass")); // so the login after "Changed" succeeds
    // "Need update" has no meaning of its own for a password change or a deletion: they report
    // their general failures, 12 and 11, where login, sign-up and restore report 16.
    check("/aws/account/chpswd.php",
          {{Answer::brokenBody(), 0, ""},
           {Answer::text("Changed"), -1, ""},
           {Answer::text("No such account"), 10, ""},
           {Answer::text("Wrong password"), 7, ""},
           {Answer::text("Need update"), 12, "Unable to change password. Please try again later."}},
          [&] {
              ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd(kEmail, kPassword);
              return await(
                  [&](auto done) { storage->changePasswordForUserToPassword(info, "new pass", done); });
          });
    check("/aws/account/urgr.php",
          {{Answer::brokenBody(), 0, ""},
           {Answer::text("Deleted"), -1, ""},
           {Answer::text("No such account"), 10, ""},
           {Answer::text("Wrong password"), 7, ""},
           {Answer::text("Need update"), 11, "Unable to delete account. Please try again later."}},
          [&] {
              // Stored anew for each case, since check logs out after each one. Without it the
              // deletion would fail before sending anything and the scripted answer would stay
              // unused.
              storeLogin(kEmail, MD5Digest(kPassword));
              return await([&](auto done) { storage->deleteAccountRegDataWithCompletion(done); });
          });
}

TEST_F(AccountAnswersTest, AnAnswerThatComesTooLateIsNoAnswer) {
    // Replaces the client from SetUp, whose 5 second limit would let the delayed answer arrive in
    // time and give 7. With 1 second the request ends first and counts as a failed connection,
    // code 0.
    makeStorage({}, 1);
    service.addAccount(kEmail, MD5Digest(kPassword));
    service.script("/aws/account/identity.php", Answer::delayed(4, "Invalid password"));
    EXPECT_EQ(codeOf(login()), 0);
}

TEST_F(AccountAnswersTest, MissingParametersFailAtOnceWithoutARequest) {
    // The loop is never run here, so both completions have to be called before the methods return.
    // The password change lacks its new password, and the deletion lacks a stored login.
    CaughtError change, deletion;
    storage->changePasswordForUserToPassword(ZKAWSUserInfo::uiWithEmailPwd(kEmail, kPassword), "",
                                             change.callback());
    storage->deleteAccountRegDataWithCompletion(deletion.callback());
    // Stops the test if a completion is missing, because the checks below read its values.
    ASSERT_TRUE(change.done() && deletion.done());
    EXPECT_EQ(std::get<0>(*change.values)->message,
              "Not all required params specified (email, old password, new password).");
    EXPECT_EQ(std::get<0>(*deletion.values)->message,
              "Not all required params specified, cancel delete account");
    EXPECT_TRUE(service.lines().empty());
}

TEST_F(AccountAnswersTest, WithoutInternetNothingIsSent) {
    // Set after SetUp has built the client, so the client has to notice the change later. Code 1
    // tells this apart from 0, where a request was tried and failed.
    reachability.setState(FakeReachability::State::Unreachable);
    EXPECT_EQ(codeOf(login()), 1);
    EXPECT_EQ(codeOf(await([&](auto done) { storage->restorePasswordToEmail(kEmail, done); })), 1);
    EXPECT_TRUE(service.lines().empty());
    // A refused login must not leave credentials behind for a later client on the same store.
    EXPECT_EQ(secrets->count(), 0u);
}

} // namespace
