/*
 * Drives sign-up, renewal and sign-out through the service and checks which tokens still work
 * afterwards. Time is the fixture's now_, moved by hand in milliseconds, so each limit can be
 * tested on its exact edge. TokenAlive and ReadAccount show whether a token gives access,
 * RenewToken whether it can still be exchanged, and the two differ: a lapsed token loses access
 * first and renewal later. The cases run once for each storage.
 */
#include "BackendFixture.h"

#include "backend/SessionStore.h"

namespace {

using backend::SessionStore;
using backend_testing::BackendFixture;

class SessionStoreTest : public BackendFixture {};

// The lifetime is exclusive at its end: the token works at kTokenLifetimeMs - 1 after sign-up and
// is refused at exactly kTokenLifetimeMs.
TEST_P(SessionStoreTest, TokenLapsesAtItsExpiryAndRenewsIntoAWorkingToken) {
    const std::string token = SignUp("sleeper");
    now_ += SessionStore::kTokenLifetimeMs - 1;
    EXPECT_EQ(service().TokenAlive(token).status, 200);
    now_ += 1;
    EXPECT_EQ(service().TokenAlive(token).status, 401);
    EXPECT_EQ(service().ReadAccount(token).status, 401);

    const auto renewed = service().RenewToken(token);
    ASSERT_EQ(renewed.status, 200);
    const std::string fresh = renewed.body["token"];
    EXPECT_NE(fresh, token);
    EXPECT_EQ(fresh.size(), 43u);
    EXPECT_EQ(service().ReadAccount(fresh).status, 200);
    // Renewing a lapsed token does not revive it; access comes only with the new one.
    EXPECT_EQ(service().TokenAlive(token).status, 401);
}

TEST_P(SessionStoreTest, RepeatedRenewalWithinTheGraceAnswersTheSameToken) {
    const std::string token = SignUp("racer");
    const auto first = service().RenewToken(token);
    ASSERT_EQ(first.status, 200);
    // The old token keeps working through the grace, for requests already on their way.
    EXPECT_EQ(service().TokenAlive(token).status, 200);

    now_ += SessionStore::kRenewalGraceMs;
    // At exactly kRenewalGraceMs the two uses part: renewal still answers the token issued before,
    // while access with the old one is already refused. One millisecond later renewal is refused
    // too.
    const auto repeat = service().RenewToken(token);
    ASSERT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.body["token"], first.body["token"]);
    EXPECT_EQ(service().TokenAlive(token).status, 401);

    now_ += 1;
    EXPECT_EQ(service().RenewToken(token).status, 401);
    EXPECT_EQ(service().TokenAlive(first.body["token"].get<std::string>()).status, 200);
}

TEST_P(SessionStoreTest, RenewalEndsAtTheRenewalLimit) {
    const std::string token = SignUp("absent");
    now_ += SessionStore::kRenewalLifetimeMs + 1;
    EXPECT_EQ(service().RenewToken(token).status, 401);
}

constexpr int64_t kAheadOfExpiryMs = 10LL * 60 * 1000;  // a renewal this long before the token lapses

// What a signed-out token still does: nothing, for access and for renewal alike.
void ExpectSignedOut(backend::BackendService& service, const std::string& token, const std::string& which) {
    // Run this only when the token should be dead: RenewToken on a live one would issue another
    // token, and SignOut would end the session. A repeated sign-out answers 401 as well, not a
    // quiet success.
    EXPECT_EQ(service.TokenAlive(token).status, 401) << which;
    EXPECT_EQ(service.ReadAccount(token).status, 401) << which;
    EXPECT_EQ(service.RenewToken(token).status, 401) << which;
    EXPECT_EQ(service.SignOut(token).status, 401) << which;
}

TEST_P(SessionStoreTest, SigningOutEndsTheTokenButNotTheAccountsOtherSessions) {
    const std::string phone = SignUp("traveller");
    const auto tablet = service().SignInWithPassword({{"id", "traveller"}, {"password", "password1"}});
    ASSERT_EQ(tablet.status, 200);

    const auto signedOut = service().SignOut(phone);
    EXPECT_EQ(signedOut.status, 200) << signedOut.body.dump();
    EXPECT_EQ(signedOut.body, nlohmann::json::object());
    ExpectSignedOut(service(), phone, "the signed-out token");
    // A signed-out token is told apart from a lapsed one by the error text, though both answer
    // 401.
    EXPECT_EQ(service().SignOut(phone).body["error"], "invalid token");
    EXPECT_EQ(service().TokenAlive(tablet.body["token"].get<std::string>()).status, 200);
}

// One sign-in renewed twice: `first` renewed into `second` once it had lapsed, long ago; `second`
// renewed into `third` just now, ahead of its expiry, so `second` is in its grace: it still
// works and would renew into `third` again. Signing out with either live token ends all three.
TEST_P(SessionStoreTest, SigningOutEndsEveryRenewalOfTheSessionAndTheTokenInItsGrace) {
    // Each pass signs up its own account, since the sign-out at the end of a pass ends the whole
    // chain.
    for (const char* with : {"second", "third"}) {
        const std::string first = SignUp(std::string("chain-") + with);
        now_ += SessionStore::kTokenLifetimeMs;
        // A missing token becomes an empty string instead of an exception, and the check on third
        // below stops the test.
        const std::string second = service().RenewToken(first).body.value("token", "");
        // This leaves second ten minutes of its own lifetime, so its refusal after the sign-out
        // cannot come from having lapsed.
        now_ += SessionStore::kTokenLifetimeMs - kAheadOfExpiryMs;
        const std::string third = service().RenewToken(second).body.value("token", "");
        ASSERT_FALSE(third.empty());
        ASSERT_EQ(service().TokenAlive(second).status, 200) << "second in its grace";
        ASSERT_EQ(service().RenewToken(second).body["token"], third);

        EXPECT_EQ(service().SignOut(std::string(with) == "second" ? second : third).status, 200) << with;
        ExpectSignedOut(service(), first, std::string("first, signed out with ") + with);
        ExpectSignedOut(service(), second, std::string("second, signed out with ") + with);
        ExpectSignedOut(service(), third, std::string("third, signed out with ") + with);
    }
}

TEST_P(SessionStoreTest, ALapsedOrUnknownTokenSignsNobodyOut) {
    const std::string alice = SignUp("alice");
    const std::string bob = SignUp("bob");
    std::string forged = bob;
    // The last character is sure to change: an A becomes B, anything else becomes A. The forged
    // token keeps its length and differs from Bob's in one place only.
    forged.back() = forged.back() == 'A' ? 'B' : 'A';
    for (const std::string& stranger : {std::string(43, 'A'), forged, std::string(), bob + "x"}) {
        EXPECT_EQ(service().SignOut(stranger).status, 401) << stranger;
        EXPECT_EQ(service().SignOutEverywhere(stranger).status, 401) << stranger;
    }
    EXPECT_EQ(service().TokenAlive(alice).status, 200);
    EXPECT_EQ(service().TokenAlive(bob).status, 200);

    // Bob signing himself out everywhere leaves Alice signed in.
    EXPECT_EQ(service().SignOutEverywhere(bob).status, 200);
    EXPECT_EQ(service().TokenAlive(bob).status, 401);
    EXPECT_EQ(service().TokenAlive(alice).status, 200);

    // A lapsed token is refused as everywhere else, and its session is still renewable after.
    now_ += SessionStore::kTokenLifetimeMs;
    const auto lapsed = service().SignOut(alice);
    // The refused sign-out must leave the session as it was, which the renewal at the end proves;
    // that renewal has to come last, after both sign-out calls were tried.
    EXPECT_EQ(lapsed.status, 401);
    EXPECT_EQ(lapsed.body["error"], "token expired");
    EXPECT_EQ(service().SignOutEverywhere(alice).status, 401);
    EXPECT_EQ(service().RenewToken(alice).status, 200);
}

TEST_P(SessionStoreTest, SigningOutEverywhereEndsEverySessionOfTheAccountUntilTheNextSignIn) {
    const std::string phone = SignUp("collector");
    // Renewing at once leaves the phone with two working tokens in one session, and the tablet's
    // sign-in adds a second session, so three tokens have to end together.
    const std::string renewed = service().RenewToken(phone).body.value("token", "");
    const auto tablet = service().SignInWithPassword({{"id", "collector"}, {"password", "password1"}});
    const std::string tabletToken = tablet.body.value("token", "");
    ASSERT_FALSE(renewed.empty());
    ASSERT_FALSE(tabletToken.empty());

    EXPECT_EQ(service().SignOutEverywhere(tabletToken).status, 200);
    ExpectSignedOut(service(), phone, "phone");
    ExpectSignedOut(service(), renewed, "phone renewed");
    ExpectSignedOut(service(), tabletToken, "tablet");

    // The clock has not moved since the sign-out, so a session begun in that same millisecond must
    // still count as a new one.
    const auto again = service().SignInWithPassword({{"id", "collector"}, {"password", "password1"}});
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(service().TokenAlive(again.body["token"].get<std::string>()).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Storages, SessionStoreTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
