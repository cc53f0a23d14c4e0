/*
 * Checks a HashingQueue, which bounds how many password hashes run and wait at once, on three
 * levels: the queue alone, a BackendService whose options point to it, and an HTTP server on
 * loopback. A turn occupies its running place until it is destroyed, so a test fills the queue by
 * holding one. The growth of admitted() tells how many hashes a sign-in cost.
 */
#include "BackendFixture.h"

#include "backend/BackendHttpServer.h"
#include "backend/HashingQueue.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

using backend::HashingQueue;

TEST(HashingQueueTest, TurnsRunWaitOrAreRefusedAtOnce) {
    // One running place and one waiting place, so a third Enter must come back empty without
    // blocking.
    HashingQueue queue(1, 1);
    std::optional<HashingQueue::Turn> running = queue.Enter();
    ASSERT_TRUE(running);

    // Atomic because the waiter's thread writes it while this thread reads it before the join.
    std::atomic<bool> waiterIn{false};
    std::thread waiter([&] {
        // Blocks until the running turn is given back. The waiter's own turn ends with the lambda,
        // which frees the place for the last Enter of the test.
        const auto turn = queue.Enter();
        waiterIn = turn.has_value();
    });
    // The waiter takes the one waiting place (bounded wait); a third hash then has none.
    for (int attempt = 0; attempt < 500 && queue.waiting() == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(queue.waiting(), 1u);
    EXPECT_FALSE(queue.Enter()) << "a third hash found a place";
    EXPECT_FALSE(waiterIn);

    // Giving the turn back is what lets the waiter in, so it must come before the join, which
    // would otherwise never return.
    running.reset();
    waiter.join();
    EXPECT_TRUE(waiterIn);
    // The first turn and the waiter's make 2; the refused call is not counted.
    EXPECT_EQ(queue.admitted(), 2u);
    EXPECT_TRUE(queue.Enter());
}

class CountedHashesTest : public ::testing::Test {
protected:
    CountedHashesTest() {
        backend::BackendOptions options = backend_testing::TestOptions(dir_.path());
        options.hashingQueue = &queue_;
        service_.emplace(options);
    }

    // Takes the difference of admitted() around one sign-in, so the result holds as long as
    // nothing else enters the queue meanwhile.
    size_t HashesOf(const nlohmann::json& request, int expectedStatus) {
        const size_t before = queue_.admitted();
        const auto answer = service_->SignInWithPassword(request);
        EXPECT_EQ(answer.status, expectedStatus) << request.dump() << " " << answer.body.dump();
        return queue_.admitted() - before;
    }

    // Declared before the service, which holds a pointer to the queue: members are destroyed in
    // reverse order, so the service goes first.
    HashingQueue queue_{1, 0};
    testing_support::TempDir dir_;
    std::optional<backend::BackendService> service_;
};

// An unknown id answered at once and a wrong password after a hash, so the time told which ids
// exist; now both cost one hash.
TEST_F(CountedHashesTest, AnUnknownIdCostsTheSameHashAsAWrongPassword) {
    ASSERT_EQ(service_->SignUpWithPassword({{"id", "known"}, {"password", "password1"}}).status, 200);
    ASSERT_EQ(service_->SignInWithPlatformToken({{"label", "GPGS"}, {"token", "x"}}).status, 400);
    // The first sign-in without a password hash makes the stand-in hash once.
    HashesOf({{"id", "warm-up"}, {"password", "password1"}}, 401);

    EXPECT_EQ(HashesOf({{"id", "known"}, {"password", "password2"}}, 401), 1u);
    EXPECT_EQ(HashesOf({{"id", "nobody"}, {"password", "password2"}}, 401), 1u);
    EXPECT_EQ(HashesOf({{"id", "known"}, {"password", "password1"}}, 200), 1u);
}

TEST_F(CountedHashesTest, AFullQueueAnswers503AtOnceAndStoresNothing) {
    const auto held = queue_.Enter();
    ASSERT_TRUE(held);
    const auto signUp = service_->SignUpWithPassword({{"id", "flood"}, {"password", "password1"}});
    EXPECT_EQ(signUp.status, 503);
    EXPECT_EQ(signUp.body["error"], "busy");
    // The id was never stored, yet the answer is 503 and not 401: an unknown id needs a turn too.
    EXPECT_EQ(service_->SignInWithPassword({{"id", "flood"}, {"password", "password1"}}).status, 503);
    EXPECT_EQ(service_->ListAccounts().body["accounts"].size(), 0u);
}

// Over the wire the busy answer tells the client when to come back.
TEST(HashingQueueHttpTest, ABusySignInAnswers503WithRetryAfter) {
    testing_support::TempDir dir;
    HashingQueue queue(1, 0);
    backend::BackendOptions options = backend_testing::TestOptions(dir.path());
    options.hashingQueue = &queue;
    // The lambda copies the options, but hashingQueue is a pointer, so a service made here shares
    // the queue this test fills.
    backend::BackendHttpServer server([options] { return std::make_unique<backend::BackendService>(options); });
    const int port = server.BindToAnyPort("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread listener([&server] { server.ListenAfterBind(); });
    const auto held = queue.Enter();
    httplib::Client client("127.0.0.1", port);
    const auto answer = client.Post("/v1/SignInWithPassword", R"({"id": "flood", "password": "password1"})",
                                    "application/json");
    // Stopping and joining come before the checks, because a failed ASSERT returns at once and
    // destroying a thread that is still joinable ends the process.
    server.Stop();
    listener.join();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->get_header_value("Retry-After"), "1");
    EXPECT_EQ(nlohmann::json::parse(answer->body)["error"], "busy");
}

}  // namespace
