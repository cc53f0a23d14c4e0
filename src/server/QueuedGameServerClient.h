#pragma once
// QueuedGameServerClient is the half that the real game-backend clients share: it turns each
// GameServerClient operation into the service's operation name and request JSON, and runs the
// requests one at a time on one worker thread in the order the game made them, so the answers
// keep that order and the game's main thread never waits on the network except where an
// operation is synchronous. It holds the current sign-in token, which only the worker touches,
// and keeps it alive: it renews the token shortly before the expiry the service gave it, and a
// signed-in request refused with "401" is renewed and sent once more, so a save or a ranking
// read long after sign-in goes through. The cloud save travels as one batch with an
// idempotency key, sent once more when its answer is lost.
// How a request reaches the service (HTTP, a service in the same process) is the subclass's
// Exchange; what an answer means for the game is the caller's business.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/GameServerClient.h"
#include "server/ServiceResult.h"

namespace engine {
class Runtime;
}

class QueuedGameServerClient : public GameServerClient {
public:
    // Milliseconds since the Unix epoch, UTC: when a sign-in token is near its expiry.
    using Clock = std::function<std::int64_t()>;
    // A token is renewed this long before the expiry the service named.
    static constexpr std::int64_t kRenewAheadMs = 5LL * 60 * 1000;

    static std::int64_t SystemClock();

    ~QueuedGameServerClient() override;

    void StartClient(Callback done) final;
    bool ClientReady() const final;
    ServiceResult ReadLatestVersion() final;

    void SignInWithGoogleToken(const std::string& idToken, const std::string& label, Callback done) final;
    void SignInWithPassword(const std::string& id, const std::string& password, Callback done) final;
    void SignUpWithPassword(const std::string& id, const std::string& password, Callback done) final;
    void ReadAccount(Callback done) final;
    void RegisterNickname(const std::string& nickname, Callback done) final;
    ServiceResult TokenAlive() final;
    ServiceResult RenewToken() final;
    void SignOut(Callback done) final;
    void SignOutEverywhere(Callback done) final;

    void ReadOwnRows(const std::string& table, Callback done) final;
    void InsertOwnRow(const std::string& table, const RowValues& values, Callback done) final;
    void UpdateOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                      Callback done) final;
    ServiceResult SetRankingColumn(const std::string& table, const std::string& column, std::int64_t value,
                                   const std::string& inDate) final;
    void SaveOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                    const std::vector<RankingValue>& rankings, Callback done) final;

    void ReadRankingPage(const std::string& boardId, int limit, int offset, Callback done) final;
    void ReadOwnRank(const std::string& boardId, Callback done) final;

    ServiceResult ReadServerTime() final;

    // Blocks until every request made so far has run and its answer has been posted, so a
    // headless run sees the same answers in the same frames whatever the service's speed.
    void WaitForAnswers();
    // Starts the worker now, before the first request, and has it open what the first request
    // would open (the embedded service's database), so that opening overlaps the rest of the
    // game's start-up. Call it once the client is whole; without it the first request does it.
    void OpenEarly();
    // Stops taking requests (those not yet sent are dropped, as at destruction) and lets the
    // worker close what it opened while the caller goes on; from here on no answer is posted to
    // the runtime, so the runtime may end before this client. The destructor waits for the worker.
    void CloseEarly();

protected:
    // Asynchronous answers are posted to `runtime`, which must outlive the client; `clock` tells
    // when the sign-in token is due for renewal.
    explicit QueuedGameServerClient(engine::Runtime& runtime, Clock clock = SystemClock);

    // Runs one request on the worker thread and answers it: the service's operation name
    // ("SignInWithPassword"), the sign-in token for operations that need one (empty before any
    // sign-in and for open operations) and the request object.
    virtual ServiceResult Exchange(const std::string& operation, const std::string& token,
                                   const nlohmann::json& request) = 0;
    // Runs on the worker thread as it starts, before any request: what the subclass can open
    // ahead of the first one. A failure here is the first request's to meet again.
    virtual void OpenOnWorker() {}
    // Runs on the worker thread as it ends, so a subclass can let go there of what it made there.
    virtual void CloseOnWorker() {}
    // Ends the worker: requests not yet run are dropped and nothing is posted once it returns.
    // A subclass calls it first thing in its destructor, because the worker calls its Exchange.
    void StopWorker();

private:
    struct Request {
        std::string operation;
        bool signedIn = false;     // sends the sign-in token
        bool issuesToken = false;  // a successful answer carries the new sign-in token
        nlohmann::json body = nlohmann::json::object();
        bool resendsLostAnswer = false;  // safe to send again when no answer came (idempotent)
        std::function<ServiceResult(ServiceResult)> reading = nullptr;  // turns the service's answer into the game's
        Callback done = nullptr;  // asynchronous: posted with the answer
        std::shared_ptr<std::promise<ServiceResult>> waiter = nullptr;  // synchronous: handed the answer
    };

    void Later(Request request, Callback done);
    ServiceResult Now(Request request);
    void Enqueue(Request request);
    // Starts the worker unless it runs already; mutex_ held.
    void StartWorker();
    void RunWorker();
    // Sends one request on the worker with a live token: renewed ahead of its expiry, and once
    // more after a "401".
    ServiceResult Send(const Request& request);
    // Renews the token on the worker; false when it could not be renewed.
    bool RenewOnWorker();
    void TakeToken(const ServiceResult& result);

    engine::Runtime& runtime_;
    // Shared with posted StartClient answers, which may run after the client is gone.
    std::shared_ptr<std::atomic<bool>> ready_ = std::make_shared<std::atomic<bool>>(false);

    std::mutex mutex_;                  // guards the queue, the counts and stopping_
    std::condition_variable wake_;      // a request arrived or the worker must stop
    std::condition_variable answered_;  // a request finished
    std::deque<Request> queue_;
    std::uint64_t requested_ = 0;  // requests made
    std::uint64_t finished_ = 0;   // requests run and answered (dropped ones never count)
    bool stopping_ = false;

    Clock clock_;
    std::string token_;  // the worker's alone; never logged
    // When the worker renews `token_` ahead of time; the worker's alone.
    std::int64_t renewAt_ = 0;
    std::thread worker_;  // started by the first request
};
