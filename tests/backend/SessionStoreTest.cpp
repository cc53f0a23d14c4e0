#include "BackendFixture.h"

#include "backend/SessionStore.h"

namespace {

using backend::SessionStore;
using backend_testing::BackendFixture;

class SessionStoreTest : public BackendFixture {};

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
    EXPECT_EQ(service().TokenAlive(token).status, 401);
}

TEST_P(SessionStoreTest, RepeatedRenewalWithinTheGraceAnswersTheSameToken) {
    const std::string token = SignUp("racer");
    const auto first = service().RenewToken(token);
    ASSERT_EQ(first.status, 200);
    // The old token keeps working through the grace, for requests already on their way.
    EXPECT_EQ(service().TokenAlive(token).status, 200);

    now_ += SessionStore::kRenewalGraceMs;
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

INSTANTIATE_TEST_SUITE_P(Storages, SessionStoreTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
