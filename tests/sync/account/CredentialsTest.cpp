/*
 * Checks how account texts are normalised and hashed, and how stored credentials come through
 * writing, reading and repair. The first tests call plain functions. Those on
 * StoredCredentialsTest use the storage from one side and the secret store from the other:
 * storeRaw plants an item for the storage to read, and readRaw shows what the storage left behind.
 * SetUp has to make the storage first, because both helpers ask it for the item's service name.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/DeviceIdentifier.h"
#include "tests/sync/account/AccountFixture.h"

namespace {

struct NormalisationCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(ZKAWSUserInfoTest, TextsAreNormalisedAsTheServiceExpects) {
    const std::string long300(300, 'p');
    // The limit counts UTF-16 units, not bytes or characters. In the surrogate case 253 letters
    // plus a two-unit character make 255; a cut at 254 would split the pair, so the whole
    // character goes and 253 remain.
    const std::vector<NormalisationCase> cases = {
        {"line feeds anywhere go", "a\nb\n", "ab"},
        {"carriage returns are trimmed at the ends only", "\r a\rb \r", " a\rb "},
        {"a leading space stays", " name", " name"},
        {"at most 254 units", long300, std::string(254, 'p')},
        {"a surrogate pair is never cut", std::string(253, 'x') + "\xF0\x9F\x98\x80", std::string(253, 'x')},
        {"empty stays empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(removeNewLinesAndCut(c.input), c.expected);
    }
}

TEST(ZKAWSUserInfoTest, EmailIsLowerCasedAndPasswordKeptOnlyAsItsHash) {
    // Only the line feed is removed and the case lowered; the leading space is part of the email
    // and stays.
    ZKAWSUserInfo info = ZKAWSUserInfo::uiWithEmailPwd(" User@Example.COM\n", "pass\n");
    EXPECT_EQ(info.email(), " user@example.com");
    EXPECT_EQ(info.pswdHash(), MD5Digest("pass"));
    EXPECT_EQ(MD5Digest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5Digest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The seven bytes hold a NUL after "abc", and what follows it does not change the hash.
    EXPECT_EQ(MD5Digest(std::string("abc\0def", 7)), MD5Digest("abc"));

    // The cut comes before the hashing, so passwords that differ only after their 254th unit share
    // one hash.
    EXPECT_EQ(ZKAWSUserInfo::uiWithEmailPwd("a@b", std::string(300, 'x')).pswdHash(),
              MD5Digest(std::string(254, 'x')));
    // No password and an empty password are different things: the first has no hash, the second
    // has the hash of the empty text.
    EXPECT_EQ(ZKAWSUserInfo::uiWithEmailPwd("a@b", std::nullopt).pswdHash(), std::nullopt);
    EXPECT_EQ(ZKAWSUserInfo::uiWithEmailPwd("a@b", "").pswdHash(), MD5Digest(""));
}

TEST(DeviceIdentifierTest, IsMadeOnceAndStored) {
    // An identifier already stored would be read back, and the making of a new one would go
    // untested.
    UserDefaults::standard().removeObjectForKey("zkutdi");
    std::string first = deviceIdentifier();
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(deviceIdentifier(), first);
    EXPECT_EQ(UserDefaults::standard().stringForKey("zkutdi"), first);
}

class StoredCredentialsTest : public AccountTest {
  protected:
    void SetUp() override { makeStorage(); }

    // Goes round the storage's setter, so a test can plant items of a shape the setter would not
    // write.
    void storeRaw(const Value::Dictionary& dictionary) {
        secrets->write(storage->keychainServiceName(), "Account",
                       PropertyList::encodeBinary(Value(dictionary)).bytes);
    }
    // A missing item reads as an empty dictionary; an item that exists must be a readable property
    // list.
    Value::Dictionary readRaw() {
        auto data = secrets->fetch(storage->keychainServiceName(), "Account");
        if (!data) return {};
        return PropertyList::parse(*data).value->dictionary();
    }
};

TEST_F(StoredCredentialsTest, TheItemIsNamedAfterTheBundle) {
    EXPECT_EQ(storage->keychainServiceName(), "com.ombrelyn.kettledesk-zkawss");
}

TEST_F(StoredCredentialsTest, StoredCredentialsReadBackAndKeepForeignKeys) {
    // Planted before the write, so the setter has to merge its keys into the existing item instead
    // of replacing it.
    storeRaw({{"foreign", "kept"}});
    ZKAWSCredentials credentials{"a@b.c", "hash", "id", "token", 1234.0, "acc"};
    ASSERT_TRUE(storage->setCurrnetCredentials(credentials));
    EXPECT_EQ(storage->currnetCredentials(), credentials);
    Value::Dictionary raw = readRaw();
    EXPECT_EQ(raw["foreign"], Value("kept"));
    EXPECT_EQ(raw["tokenExpiration"], Value::date(1234.0));
}

TEST_F(StoredCredentialsTest, InvalidCredentialsRemoveTheItem) {
    // Email and hash are enough to be kept, even with identity and token empty. The second write
    // has both of those but no hash, and that removes the item.
    ASSERT_TRUE(storage->setCurrnetCredentials(ZKAWSCredentials{"a@b.c", "hash", "", "", {}, ""}));
    ASSERT_EQ(secrets->count(), 1u);
    storage->setCurrnetCredentials(ZKAWSCredentials{"a@b.c", "", "id", "token", {}, ""});
    EXPECT_EQ(secrets->count(), 0u);
    EXPECT_EQ(storage->currnetCredentials(), std::nullopt);
}

TEST_F(StoredCredentialsTest, UnreadableItemCountsAsLoggedOut) {
    secrets->write(storage->keychainServiceName(), "Account", "not a property list");
    EXPECT_EQ(storage->currnetCredentials(), std::nullopt);
    EXPECT_FALSE(storage->isLoggedIn());
}

TEST_F(StoredCredentialsTest, MixedCaseEmailIsRepairedAndItsTokenExpires) {
    // The planted token is good for another 1000 seconds, so the past expiration expected below
    // can only come from the repair.
    storeRaw({{"email", "User@Example.com"},
              {"pswdHash", "hash"},
              {"identityId", "id"},
              {"token", "token"},
              {"tokenExpiration", Value::date(Clock::now() + 1000)}});
    auto credentials = storage->currnetCredentials();
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->email, "user@example.com");
    // An exact comparison: it holds only while the clock gives the same time here as it gave
    // during the read.
    EXPECT_EQ(credentials->tokenExpiration, Clock::now() - 10);
    // The repair is written back to the item, not just made in the returned copy.
    EXPECT_EQ(readRaw()["email"], Value("user@example.com"));
}

// A legacy item kept the password in plain; it must not stay there after it was read once.
TEST_F(StoredCredentialsTest, LegacyPasswordIsHashedAndRemovedInOneWrite) {
    storeRaw({{"email", "a@b.c"}, {"password", "old secret"}, {"identityId", "id"}});
    auto credentials = storage->currnetCredentials();
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->pswdHash, MD5Digest("old secret"));
    Value::Dictionary raw = readRaw();
    EXPECT_EQ(raw.count("password"), 0u);
    EXPECT_EQ(raw["pswdHash"], Value(MD5Digest("old secret")));
}

// A legacy password of another type than text, or empty, became the hash of the empty password: an
// account no one chose was presented to the service.
TEST_F(StoredCredentialsTest, ALegacyPasswordThatIsNoTextOrEmptyGivesNoCredentials) {
    for (const Value& password : {Value(42), Value(""), Value(Value::Array{})}) {
        storeRaw({{"email", "a@b.c"}, {"password", password}, {"identityId", "id"}});
        EXPECT_EQ(storage->currnetCredentials(), std::nullopt);
    }
}

// The Part ignored a refused write and reported the login as a success.
TEST_F(StoredCredentialsTest, RefusedWriteFailsTheLoginAndKeepsNothing) {
    service.addAccount(kEmail, MD5Digest(kPassword));
    secrets->setFailWrites(true);
    auto error = login();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 9);
    EXPECT_EQ(error->message, "Unable to keep the login: the secret store refused it.");
    EXPECT_EQ(secrets->count(), 0u);
    // The refused write ends the login before any request goes to the account service.
    EXPECT_TRUE(service.lines().empty());
    EXPECT_FALSE(storage->isLoggedIn());
}

TEST_F(StoredCredentialsTest, PasswordCheckComparesHashesOfTheLoggedInAccount) {
    EXPECT_FALSE(storage->isPasswordValid(kPassword)); // logged out
    // Stored directly, with no login at the service: the check needs only the hash kept on this
    // device.
    storage->setCurrnetCredentials(ZKAWSCredentials{"a@b.c", MD5Digest(kPassword), "id", "token", {}, "acc"});
    EXPECT_TRUE(storage->isPasswordValid(kPassword));
    EXPECT_FALSE(storage->isPasswordValid("secret passwore"));
    EXPECT_FALSE(storage->isPasswordValid(""));
}

} // namespace
