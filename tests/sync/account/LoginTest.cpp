/*
 * Drives ZKAWSStorage against a FakeAccountService and a main loop whose clock the tests advance,
 * checking what logins, credential renewals, sign-ups, password changes and deletions leave
 * behind. A typical case scripts an answer for one endpoint, runs the operation until its
 * completion is called, then compares the error code, the stored secrets and the requests the
 * service recorded. codeOf() yields -1 when there was no error. Storage work also runs on the
 * transfer utility's queue, so some cases drain that queue or clear the recorded lines before they
 * count requests. TlsTest checks that an unverifiable certificate counts as no answer.
 */
#include "platform/cloud/AWSS3CPPTransferUtility.h"
#include "platform/cloud/ZKAWSErrorDomain.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/LogCapture.h"
#include "tests/sync/account/AccountFixture.h"

#include <future>
#include <limits>
#include <thread>

namespace {

using Answer = FakeAccountService::Answer;
const char* const kIdentity = "/aws/account/identity.php";

class LoginTest : public AccountTest {
  protected:
    void SetUp() override {
        // The service is given the MD5 digest of the password, not the password itself; hashes
        // compared further down are digests too.
        service.addAccount(kEmail, MD5Digest(kPassword));
        makeStorage();
    }

    // The transfer utility's request for an identity, as it makes it on its queue.
    std::pair<std::string, std::string> handOver() {
        // "unset" tells a callback that did not run from one that ran with empty strings, which is
        // how a failed renewal reports itself.
        std::pair<std::string, std::string> identity{"unset", "unset"};
        storage->refreshIdentityIdAndToken([&](const std::string& id, const std::string& token) {
            // Writes to a local of handOver() by reference, so the callback has to run before
            // refreshIdentityIdAndToken() returns.
            identity = {id, token};
        });
        return identity;
    }
    // Counts the identity requests recorded since the last clearLines(), whatever other endpoints
    // were asked in between.
    int identityRequests() const {
        auto paths = service.paths();
        return int(std::count(paths.begin(), paths.end(), kIdentity));
    }
};

TEST_F(LoginTest, LoginStoresTheIssuedIdentity) {
    ASSERT_EQ(codeOf(login()), -1);
    EXPECT_TRUE(storage->isLoggedIn());
    auto credentials = storage->currnetCredentials();
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->identityId, FakeAccountService::identityIdFor(kEmail));
    // A token is taken to live 82800 seconds, which is 23 hours, counted from the loop's clock at
    // login.
    EXPECT_EQ(credentials->tokenExpiration, loop.now() + 82800);
    EXPECT_EQ(storage->accountEmail(), kEmail);
    EXPECT_FALSE(storage->accountId().value_or("").empty());
}

TEST_F(LoginTest, LoginWhileLoggedInFailsWithoutARequest) {
    ASSERT_EQ(codeOf(login()), -1);
    // Drops the first login's own requests, so the emptiness check below speaks for the second
    // login alone.
    service.clearLines();
    EXPECT_EQ(codeOf(login()), 4);
    EXPECT_TRUE(service.lines().empty());
}

TEST_F(LoginTest, WrongPasswordLeavesNoStoredItem) {
    auto error = login(kEmail, "wrong");
    EXPECT_EQ(codeOf(error), 7);
    // The attempt stores its credentials in the same secret store, so a refusal has to take them
    // out again and not just report code 7.
    EXPECT_EQ(secrets->count(), 0u);
    EXPECT_FALSE(storage->isLoggedIn());
}

TEST_F(LoginTest, NeedUpdateAtLoginReachesTheCallerAndLogsOut) {
    service.script(kIdentity, Answer::text("Need update"));
    EXPECT_EQ(codeOf(login()), 16);
    EXPECT_EQ(secrets->count(), 0u);
}

TEST_F(LoginTest, TheTokenServesUntilItExpiresAndIsRenewedOneSecondAfter) {
    ASSERT_EQ(codeOf(login()), -1);
    const auto first = storage->currnetCredentials()->token;
    service.clearLines();
    // One second before expiry: the stored token is handed over and the service is not asked.
    loop.advance(82800 - 1);
    EXPECT_EQ(handOver(), std::pair(FakeAccountService::identityIdFor(kEmail), first));
    EXPECT_EQ(identityRequests(), 0);

    // The clock now stands at login + 82801, one second past the expiry at login + 82800, so this
    // hand-over has to make exactly one request.
    loop.advance(2);
    auto renewed = handOver();
    EXPECT_EQ(identityRequests(), 1);
    EXPECT_NE(renewed.second, first);
    EXPECT_EQ(renewed.second, storage->currnetCredentials()->token);
    // The new lifetime counts from the renewal, not from the old expiry.
    EXPECT_EQ(storage->currnetCredentials()->tokenExpiration, loop.now() + 82800);
}

TEST_F(LoginTest, NeedUpdateAtRenewalLogsOutAndAsksForTheUpdate) {
    ASSERT_EQ(codeOf(login()), -1);
    int notified = 0;
    // The storage is passed as the observed object, so the count belongs to this client. The
    // observer refers to the local counter and is therefore removed before the test returns.
    auto token = NotificationCenter::defaultCenter().addObserver("ZKAWSNeedUpdate", storage.get(),
                                                                 [&](const Notification&) { ++notified; });
    loop.advance(82801);
    service.script(kIdentity, Answer::text("Need update"));
    // Empty strings, not "unset": the caller is answered even though the renewal ended in a
    // logout.
    EXPECT_EQ(handOver(), std::pair(std::string(), std::string()));
    EXPECT_FALSE(storage->isLoggedIn());
    EXPECT_EQ(secrets->count(), 0u);
    // The notification may arrive through the main loop after handOver() has returned, so the loop
    // runs until the count reaches one.
    EXPECT_TRUE(loop.runUntil([&] { return notified == 1; }));
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(LoginTest, RenewalWithoutAnAnswerKeepsTheLoginAndTriesAgainNextTime) {
    ASSERT_EQ(codeOf(login()), -1);
    loop.advance(82801);
    // A scripted answer serves one request. The first hand-over below uses up the broken body, and
    // the second gets the service's regular answer.
    service.script(kIdentity, Answer::brokenBody());
    EXPECT_EQ(handOver(), std::pair(std::string(), std::string()));
    // An unreadable answer says nothing about the account, unlike "Invalid email" or "Need
    // update", so the login is kept.
    EXPECT_TRUE(storage->isLoggedIn());
    EXPECT_EQ(handOver().first, FakeAccountService::identityIdFor(kEmail));
}

TEST_F(LoginTest, RenewalForAnAccountTheServiceNoLongerKnowsLogsOut) {
    ASSERT_EQ(codeOf(login()), -1);
    loop.advance(82801);
    service.script(kIdentity, Answer::text("Invalid email"));
    handOver();
    EXPECT_FALSE(storage->isLoggedIn());
}

// A refresh that found no login took the completion of a login begun while it ran (the refresh a
// start or a logout queues) and answered it with success: a wrong password passed.
TEST_F(LoginTest, ALoginBegunDuringARefreshIsAnsweredByItsOwnRequest) {
    CaughtError caught;
    storage->refreshIdentityIdAndToken([&](const std::string&, const std::string&) {
        // Starts the login from inside the refresh's callback, while that refresh is still under
        // way. The wrong password makes the two outcomes distinguishable: code 7 can come only
        // from the login's own request.
        storage->loginWithUserInfo(ZKAWSUserInfo::uiWithEmailPwd(kEmail, "wrong"), caught.callback());
    });
    ASSERT_TRUE(loop.runUntil([&] { return caught.done(); }));
    EXPECT_EQ(codeOf(std::get<0>(*caught.values)), 7);
    EXPECT_EQ(secrets->count(), 0u);
}

// A logout before the login's identity request ran ended the login as a success.
TEST_F(LoginTest, ALoginLoggedOutBeforeItsRequestRanFails) {
    std::promise<void> release;
    // Parks a job on the queue that blocks until the promise is set, so the login's request cannot
    // run before logout() does. share() makes the captured future copyable, which a plain
    // std::future is not.
    AWSS3CPPTransferUtility::syncQueue().async([future = release.get_future().share()] { future.wait(); });
    CaughtError caught;
    storage->loginWithUserInfo(ZKAWSUserInfo::uiWithEmailPwd(kEmail, kPassword), caught.callback());
    storage->logout();
    // Opens the queue after both calls have been made; the login's request now finds the user
    // logged out and the completion gets code 9.
    release.set_value();
    ASSERT_TRUE(loop.runUntil([&] { return caught.done(); }));
    EXPECT_EQ(codeOf(std::get<0>(*caught.values)), 9);
    EXPECT_FALSE(storage->isLoggedIn());
}

// A renewal's answer that came after the user logged into another account was taken as that
// account's: a refused password logged it out, an issued identity replaced its own.
TEST_F(LoginTest, ARenewalAnsweredAfterAnotherLoginLeavesThatLoginAlone) {
    const std::string issued = R"({"IdentityId":"us-east-1:old","Token":"t","AccountId":"a"})";
    // The two bodies cover both ways a late answer could do harm: a refusal that would log the new
    // account out, and an issued identity that would overwrite the new one.
    for (const std::string& body : {std::string("Invalid password"), issued}) {
        SCOPED_TRACE(body);
        // The second pass starts with the other account of the first pass still logged in, and a
        // login while logged in fails with code 4.
        storage->logout();
        ASSERT_EQ(codeOf(login()), -1);
        // The refreshes the logout and login queued have run: only the renewal below asks.
        drainTransferQueue();
        ZKAWSCredentials first = *storage->currnetCredentials();
        // An expiry one second in the past forces the next hand-over to ask the service.
        first.tokenExpiration = loop.now() - 1;
        ASSERT_TRUE(storage->setCurrnetCredentials(first));
        service.clearLines();
        // The one-second delay leaves a window in which the request has arrived but is unanswered;
        // the other account is stored inside it.
        service.script(kIdentity, Answer::delayed(1, body));
        // handOver() blocks until the answer is in, so it runs on a thread of its own while this
        // one switches accounts.
        auto renewal = std::async(std::launch::async, [&] { return handOver(); });
        // The main loop wakes only for posts: the request's arrival is watched for here.
        for (int tries = 0; identityRequests() == 0 && tries < 3000; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(identityRequests(), 1);
        const ZKAWSCredentials other{"other@x.org", MD5Digest("other"), "us-east-1:other",
                                     "token",       loop.now() + 3600,  "acc"};
        ASSERT_TRUE(storage->setCurrnetCredentials(other));
        // get() waits for the renewal to finish, so the checks after it see whatever the late
        // answer did to the stored login.
        EXPECT_NE(renewal.get().first, "us-east-1:old");
        loop.runPending();
        ASSERT_TRUE(storage->isLoggedIn());
        EXPECT_EQ(storage->currnetCredentials()->identityId, "us-east-1:other");
    }
}

// An expiry further ahead than a token lives (the clock set back after the login, or a stored 1e308)
// or at NaN compared as never reached: the token was served and never renewed.
TEST_F(LoginTest, ATokenExpiringBeyondItsLifetimeOrAtNaNIsRenewed) {
    ASSERT_EQ(codeOf(login()), -1);
    // The first value lies one hour beyond a full lifetime. Comparisons with NaN are false, so a
    // plain "expired if expiration < now" would let it through, and 1e308 would not be reached in
    // practice.
    for (double expiration : {loop.now() + 82800 + 3600, std::numeric_limits<double>::quiet_NaN(), 1e308}) {
        SCOPED_TRACE(expiration);
        ZKAWSCredentials credentials = *storage->currnetCredentials();
        credentials.tokenExpiration = expiration;
        ASSERT_TRUE(storage->setCurrnetCredentials(credentials));
        service.clearLines();
        EXPECT_EQ(handOver().first, FakeAccountService::identityIdFor(kEmail));
        EXPECT_EQ(identityRequests(), 1);
        // A regular expiry replaces the odd one, so the next hand-over would be served without a
        // request again.
        EXPECT_EQ(storage->currnetCredentials()->tokenExpiration, loop.now() + 82800);
    }
}

// One way the service can answer a resumed login, and what must remain afterwards. An empty answer
// means nothing is scripted and the service replies as usual.
struct ResumeCase {
    const char* name;
    std::optional<Answer> answer;
    bool loggedIn;
    std::size_t storedItems;
};

TEST_F(LoginTest, ALoginCutShortResumesAtTheNextStart) {
    const std::vector<ResumeCase> cases = {
        {"the service answers", std::nullopt, true, 1},
        {"wrong password", Answer::text("Invalid password"), false, 0},
        {"need update", Answer::text("Need update"), false, 0},
        {"no answer", Answer::brokenBody(), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stores credentials made from the email and password alone, the state of a login that was
        // saved before its identity request was answered.
        storage->setCurrnetCredentials(
            ZKAWSCredentials::credentialsWithUserInfo(ZKAWSUserInfo::uiWithEmailPwd(kEmail, kPassword)));
        if (c.answer) service.script(kIdentity, *c.answer);
        // Clears the recorded lines but leaves the scripted answer in place, so the count below
        // covers just the new storage's start.
        service.clearLines();
        makeStorage(); // the next start
        EXPECT_EQ(identityRequests(), 1);
        EXPECT_EQ(storage->isLoggedIn(), c.loggedIn);
        EXPECT_EQ(secrets->count(), c.storedItems);
        // Removes the item that the "no answer" and successful cases leave behind, so each case
        // begins with an empty store.
        storage->logout();
        drainTransferQueue(); // the logout's refresh, before the next case stores a login
    }
}

TEST_F(LoginTest, SignUpLogsInOnlyAfterItWasRegistered) {
    ZKAWSUserInfo fresh = ZKAWSUserInfo::uiWithEmailPwd("new@x.org", kPassword);
    // First of three sign-ups: a new email is registered and logged in, and the storage remembers
    // that it was just registered until the logout.
    EXPECT_EQ(codeOf(await([&](auto done) { storage->registerWithUserInfoAndLogin(fresh, true, done); })),
              -1);
    EXPECT_TRUE(storage->isLoggedIn());
    EXPECT_TRUE(storage->accountIsJustRegistered());
    storage->logout();
    EXPECT_FALSE(storage->accountIsJustRegistered());

    // The account from SetUp() signed up again with its right password simply ends logged in,
    // without an error.
    ZKAWSUserInfo again = ZKAWSUserInfo::uiWithEmailPwd(kEmail, kPassword);
    EXPECT_EQ(codeOf(await([&](auto done) { storage->registerWithUserInfoAndLogin(again, true, done); })),
              -1);
    EXPECT_TRUE(storage->isLoggedIn());
    storage->logout();

    // The same email with a different password reports the login's refusal, code 7.
    ZKAWSUserInfo wrong = ZKAWSUserInfo::uiWithEmailPwd(kEmail, "other");
    EXPECT_EQ(codeOf(await([&](auto done) { storage->registerWithUserInfoAndLogin(wrong, true, done); })), 7);

    // The Part logged out and in after any answer but a failed request, hiding the sign-up's error.
    service.script("/aws/account/rgr.php", Answer::text("Registration closed"));
    // Lets the refreshes queued by the earlier steps finish; one of them running later could add
    // an identity request to the count of zero below.
    drainTransferQueue();
    service.clearLines();
    EXPECT_EQ(codeOf(await([&](auto done) { storage->registerWithUserInfoAndLogin(fresh, true, done); })), 3);
    EXPECT_EQ(identityRequests(), 0);
}

TEST_F(LoginTest, ChangedPasswordLogsInAgainWithTheNewHashBeforeAnswering) {
    ASSERT_EQ(codeOf(login()), -1);
    ZKAWSUserInfo current = ZKAWSUserInfo::uiWithEmailPwd(*storage->accountEmail(), kPassword);
    service.clearLines();
    EXPECT_EQ(codeOf(await(
                  [&](auto done) { storage->changePasswordForUserToPassword(current, "new pass", done); })),
              -1);
    // Exactly two requests in this order: the change itself, then the login with the new hash.
    // Checking right after the completion shows that the login ended before the caller was
    // answered.
    EXPECT_EQ(service.paths(), (std::vector<std::string>{"/aws/account/chpswd.php", kIdentity}));
    EXPECT_TRUE(storage->isLoggedIn());
    EXPECT_EQ(storage->accountHash(), MD5Digest("new pass"));
    EXPECT_TRUE(storage->isPasswordValid("new pass"));
}

TEST_F(LoginTest, AChangeWhoseLoginFailsIsReportedAsMadeAndLeavesTheClientLoggedOut) {
    ASSERT_EQ(codeOf(login()), -1);
    ZKAWSUserInfo current = ZKAWSUserInfo::uiWithEmailPwd(*storage->accountEmail(), kPassword);
    // Breaks the identity answer but not the change, so the service takes the new password while
    // the client fails to log in with it.
    service.script(kIdentity, Answer::brokenBody());
    const auto error =
        await([&](auto done) { storage->changePasswordForUserToPassword(current, "new pass", done); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, ZKAWSErrorDomain);
    EXPECT_EQ(error->code, kZKAWSPasswordChangedLoginFailed);
    EXPECT_EQ(error->message, "Your password has been changed. Please log in with the new password.");
    // The service already holds the new hash, so the old password would no longer work; the
    // distinct error code tells the caller to log in with the new one.
    EXPECT_EQ(service.accountHash(kEmail), MD5Digest("new pass"));
    EXPECT_FALSE(storage->isLoggedIn());
    EXPECT_EQ(codeOf(login(kEmail, "new pass")), -1);
}

TEST_F(LoginTest, DeletionAnsweredNoSuchAccountLogsOutAndReportsIt) {
    ASSERT_EQ(codeOf(login()), -1);
    service.script("/aws/account/urgr.php", Answer::text("No such account"));
    // The deletion is reported as code 10 but still logs out, because the account the client was
    // logged into does not exist any more.
    EXPECT_EQ(codeOf(await([&](auto done) { storage->deleteAccountRegDataWithCompletion(done); })), 10);
    EXPECT_FALSE(storage->isLoggedIn());
}

TEST_F(LoginTest, LogLinesHoldNoSecret) {
    LogCapture log;
    ZKAWSUserInfo fresh = ZKAWSUserInfo::uiWithEmailPwd("new@x.org", kPassword);
    fresh.setName("Secret Name");
    ASSERT_EQ(codeOf(await([&](auto done) { storage->registerWithUserInfoAndLogin(fresh, true, done); })),
              -1);
    // Read before the password change and the logout, which replace or remove these values.
    const std::string token = storage->currnetCredentials()->token, accountId = *storage->accountId();
    ZKAWSUserInfo current = ZKAWSUserInfo::uiWithEmailPwd("new@x.org", kPassword);
    ASSERT_EQ(codeOf(await(
                  [&](auto done) { storage->changePasswordForUserToPassword(current, "new pass", done); })),
              -1);
    storage->logout();
    ASSERT_EQ(codeOf(login("new@x.org", "new pass")), -1);
    ASSERT_EQ(codeOf(await([&](auto done) { storage->deleteAccountRegDataWithCompletion(done); })), -1);
    drainTransferQueue(); // its credential renewals log too

    // Without any captured line the loops below would pass without checking anything.
    ASSERT_FALSE(log.lines.empty());
    // Each secret is searched for in each line. An empty one would be found at position 0 and
    // fail, so a token or account id that came back empty cannot slip through.
    for (const std::string& secret :
         {std::string("new@x.org"), std::string(kPassword), MD5Digest(kPassword), std::string("new pass"),
          MD5Digest("new pass"), std::string("Secret"), token, accountId, service.tokens().account,
          service.tokens().changePassword, service.tokens().deleteAccount}) {
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in: " << line;
    }
}

class TlsTest : public AccountTest {};

TEST_F(TlsTest, AnUnknownAuthorityOrAnotherHostsCertificateIsNoAnswer) {
    service.addAccount(kEmail, MD5Digest(kPassword));
    // Its certificate comes from the same authority as the regular service's but names
    // other.invalid, so just the host name check can refuse it.
    FakeAccountService otherHost(authority, "DNS:other.invalid");
    // Both services know the account, so a login that got past the certificate would succeed; code
    // 0 therefore comes from the connection.
    otherHost.addAccount(kEmail, MD5Digest(kPassword));

    ZKAWSConfiguration systemAuthorities = configuration(service);
    // Without the test authority's file the client has to rely on the system's authorities, which
    // do not know the one that signed the service's certificate.
    systemAuthorities.caFile.clear();
    ZKAWSConfiguration wrongHost = configuration(otherHost);
    for (const ZKAWSConfiguration& settings : {systemAuthorities, wrongHost}) {
        SCOPED_TRACE(settings.caFile.empty() ? "system authorities" : "another host's certificate");
        drainTransferQueue();
        storage = ZKAWSStorage::create(settings, secrets);
        EXPECT_EQ(codeOf(login()), 0);
        EXPECT_EQ(secrets->count(), 0u);
    }
}

} // namespace
