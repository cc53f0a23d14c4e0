#include "BackendFixture.h"

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using backend::BackendService;
using backend_testing::kStartTime;
using backend_testing::Storage;
using backend_testing::TestStorage;
using nlohmann::json;

constexpr int64_t kWindowMs = 60 * 1000;  // the tests' window: one minute

// A different made-up address for each number.
std::string Named(int number) {
    std::string address = "203.0.113.";
    address += std::to_string(100 + number);
    return address;
}

// Services on one database with tight limits (three attempts per address, two per account, in a
// minute) and a clock the test moves.
class RateLimitTest : public ::testing::TestWithParam<Storage> {
protected:
    std::unique_ptr<BackendService> Service(const std::string& address = {}) {
        backend::BackendOptions options = storage_.Options();
        options.trustedProxies = {"10.0.0.2"};
        options.clock = [this] { return now_; };
        options.rateLimits.perAddress = 3;
        options.rateLimits.perAccount = 2;
        options.rateLimits.window = std::chrono::milliseconds(kWindowMs);
        auto service = std::make_unique<BackendService>(options);
        service->SetClientAddress(address);
        return service;
    }

    static json Credentials(const std::string& id, const std::string& password = "password1") {
        return {{"id", id}, {"password", password}};
    }

    TestStorage storage_{GetParam()};
    int64_t now_ = kStartTime;
};

TEST_P(RateLimitTest, SignInPastTheAccountsLimitWaitsForTheWindowToEnd) {
    const auto service = Service();
    ASSERT_EQ(service->SignUpWithPassword(Credentials("hunted")).status, 200);
    ASSERT_EQ(service->SignUpWithPassword(Credentials("bystander")).status, 200);
    EXPECT_EQ(service->SignInWithPassword(Credentials("hunted", "guess-one")).status, 401);
    EXPECT_EQ(service->SignInWithPassword(Credentials("hunted", "guess-two")).status, 401);

    const auto refused = service->SignInWithPassword(Credentials("hunted"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["error"], "too many requests");
    EXPECT_EQ(refused.body["retryAfter"], 60);
    now_ += 45 * 1000;
    EXPECT_EQ(service->SignInWithPassword(Credentials("hunted")).body["retryAfter"], 15);
    EXPECT_EQ(service->SignInWithPassword(Credentials("bystander")).status, 200);

    now_ = kStartTime + kWindowMs;
    EXPECT_EQ(service->SignInWithPassword(Credentials("hunted")).status, 200);
}

TEST_P(RateLimitTest, AnAddressIsCountedAcrossInstancesAndOtherAddressesAreNot) {
    const auto first = Service("203.0.113.7");
    const auto second = Service("203.0.113.7");
    EXPECT_EQ(first->SignUpWithPassword(Credentials("one")).status, 200);
    EXPECT_EQ(second->SignUpWithPassword(Credentials("two")).status, 200);
    EXPECT_EQ(first->SignUpWithPassword(Credentials("three")).status, 200);
    const auto refused = second->SignUpWithPassword(Credentials("four"));
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body["retryAfter"], 60);
    // The refused attempt created nothing: the id is free once the window ends.
    EXPECT_EQ(Service("198.51.100.1")->SignInWithPassword(Credentials("four")).status, 401);

    EXPECT_EQ(Service("198.51.100.1")->SignUpWithPassword(Credentials("five")).status, 200);
    EXPECT_EQ(Service()->SignUpWithPassword(Credentials("six")).status, 200);
    now_ += kWindowMs;
    EXPECT_EQ(second->SignUpWithPassword(Credentials("four")).status, 200);
}

TEST_P(RateLimitTest, RenewalsOfOneAccountAreLimited) {
    const auto service = Service();
    const std::string token = service->SignUpWithPassword(Credentials("renewer")).body["token"];
    const auto renewed = service->RenewToken(token);
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(service->RenewToken(token).status, 200);
    EXPECT_EQ(service->RenewToken(token).status, 429);

    now_ += kWindowMs;
    EXPECT_EQ(service->RenewToken(renewed.body["token"].get<std::string>()).status, 200);
}

TEST_P(RateLimitTest, BehindATrustedProxyTheForwardedClientIsCountedAndAnyoneElsesHeaderIsNot) {
    const auto service = Service();
    int signUps = 0;
    const auto signUpFrom = [&](const std::string& peer, const std::string& forwardedFor) {
        service->SetClientAddress(peer, forwardedFor);
        std::string id = "player-";
        id += std::to_string(++signUps);
        return service->SignUpWithPassword(Credentials(id)).status;
    };
    // Two players behind the balancer are two addresses; a forged first entry changes nothing.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signUpFrom("10.0.0.2", "198.51.100.20"), 200);
    EXPECT_EQ(signUpFrom("10.0.0.2", "203.0.113.5, 198.51.100.20"), 429);
    EXPECT_EQ(signUpFrom("10.0.0.2", "198.51.100.21"), 200);
    // A client that sends the header itself is counted as itself.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signUpFrom("192.0.2.9", Named(i)), 200);
    EXPECT_EQ(signUpFrom("192.0.2.9", "192.0.2.200"), 429);
}

// One busy address (a carrier's, or a balancer not yet trusted) counts into one row from every
// connection at once: each attempt is counted, and none fails for losing the race to another.
TEST_P(RateLimitTest, AttemptsRacingFromOneAddressAreEachCountedAndNoneFails) {
    constexpr int kConnections = 16;
    constexpr int kAttemptsEach = 40;
    const std::string unknown(43, 'A');  // a renewal of an unknown token counts its address only
    backend::BackendOptions options = storage_.Options();
    options.clock = [this] { return now_; };
    options.rateLimits.perAddress = kConnections * kAttemptsEach;
    std::vector<std::unique_ptr<BackendService>> services;
    for (int i = 0; i < kConnections; ++i) {
        services.push_back(std::make_unique<BackendService>(options));
        services.back()->SetClientAddress("203.0.113.7");
    }
    std::vector<std::map<int, int>> statuses(kConnections);
    std::vector<std::thread> racers;
    for (int i = 0; i < kConnections; ++i) {
        racers.emplace_back([&, i] {
            for (int attempt = 0; attempt < kAttemptsEach; ++attempt) {
                ++statuses[i][services[i]->RenewToken(unknown).status];
            }
        });
    }
    for (std::thread& racer : racers) racer.join();
    for (int i = 0; i < kConnections; ++i) EXPECT_EQ(statuses[i], (std::map<int, int>{{401, kAttemptsEach}})) << i;
    EXPECT_EQ(services[0]->RenewToken(unknown).status, 429);
}

INSTANTIATE_TEST_SUITE_P(Storages, RateLimitTest, backend_testing::EveryStorage(), backend_testing::StorageName);

}  // namespace
