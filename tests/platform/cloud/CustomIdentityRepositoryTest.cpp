/*
 * Checks the credentials repository that holds one identity id and one developer token. The tests
 * cover what it reports for an empty token, how it compares a pair, and how persisting new values
 * changes later comparisons and runs the callbacks.
 */
#include "platform/cloud/CustomIdentityRepository.h"

#include <gtest/gtest.h>

TEST(CustomIdentityRepository, AnEmptyTokenHasNoLoginsYetStillListsTheDeveloperLogin) {
    CustomIdentityRepository repository("us-east-1:id", "");
    EXPECT_TRUE(repository.HasIdentityId());
    EXPECT_FALSE(repository.HasLogins());
    auto logins = repository.GetLogins();
    // Stops the test before begin() is dereferenced on an empty map.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins.begin()->first, "cognito-identity.amazonaws.com");
    EXPECT_EQ(logins.begin()->second.accessToken, "");
    EXPECT_EQ(repository.GetAccountId(), "");
    EXPECT_EQ(repository.GetIdentityPoolId(), "");
}

TEST(CustomIdentityRepository, MatchesOnlyTheExactPair) {
    CustomIdentityRepository repository("us-east-1:id", "token");
    EXPECT_TRUE(repository.Matches("us-east-1:id", "token"));
    EXPECT_FALSE(repository.Matches("us-east-1:id", "token2"));
    // The comparison is case-sensitive, in the identity id too.
    EXPECT_FALSE(repository.Matches("us-east-1:ID", "token"));
}

TEST(CustomIdentityRepository, PersistingReplacesTheValuesAndTellsTheCallbacks) {
    CustomIdentityRepository repository("us-east-1:id", "token");
    int identityUpdates = 0, loginUpdates = 0;
    repository.SetIdentityIdUpdatedCallback(
        [&](const PersistentCognitoIdentityProvider&) { ++identityUpdates; });
    repository.SetLoginsUpdatedCallback([&](const PersistentCognitoIdentityProvider&) { ++loginUpdates; });

    repository.PersistIdentityId("us-east-1:other");
    // The login has to be stored under developerLoginKey, the entry whose token Matches compares
    // below.
    repository.PersistLogins({{CustomIdentityRepository::developerLoginKey, {"new-token", {}, 0}}});

    EXPECT_TRUE(repository.Matches("us-east-1:other", "new-token"));
    // One call to each persist method must give one call to each callback, so neither method may
    // also fire the other's.
    EXPECT_EQ(identityUpdates, 1);
    EXPECT_EQ(loginUpdates, 1);
}
