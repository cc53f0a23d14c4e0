/*
 * Every game call becomes a Request that Later or Now passes to Enqueue, and a single worker
 * thread takes them off the queue in order. Send puts each one through Exchange, adding the token
 * and any renewal or resend, and RunWorker then hands the answer to a blocked caller or posts the
 * callback to the runtime. mutex_ guards the queue, the two counts and stopping_; token_ and
 * renewAt_ need no lock because only worker code reads or writes them. Closing sets stopping_,
 * drops what is queued and, in StopWorker, joins the thread.
 */
#include "server/QueuedGameServerClient.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <variant>

#include "engine/Runtime.h"

namespace {

const std::string kNoToken;  // what the open operations send
constexpr const char* kRenewToken = "RenewToken";
constexpr const char* kTokenAlive = "TokenAlive";
// As renewAt_ this switches early renewal off, since no real clock reading reaches it.
constexpr std::int64_t kNeverMs = std::numeric_limits<std::int64_t>::max();

// Milliseconds since the epoch of the service's "2024-05-01T12:00:00.123Z", or nothing.
std::optional<std::int64_t> IsoMillis(const std::string& text) {
    int year = 0;
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    char zone = 0;
    // All eight conversions must succeed, so a text without a fraction, such as "12:00:00Z", is
    // refused. The %3u takes at most three digits: a fourth one lands in zone and fails the 'Z'
    // test.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2uT%2u:%2u:%2u.%3u%c", &year, &month, &day, &hour, &minute, &second,
                    &millis, &zone) != 8 ||
        zone != 'Z') {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    // ok() turns away days the calendar lacks, such as 30 February. Second 60 is let through for a
    // leap second and counts as the first second of the next minute.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const auto moment = std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
                        std::chrono::seconds(second) + std::chrono::milliseconds(millis);
    // The example above gives 1714564800123.
    return std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count();
}

// 128 random bits in hexadecimal: one cloud save's idempotency key.
std::string NewIdempotencyKey() {
    std::random_device random;
    std::string key;
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the closing null. The %08x keeps leading zeros, so the key is 32
        // characters long whatever the numbers drawn.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
        key += part;
    }
    return key;
}

// The batch's answer as the game reads a row write: the row operation's answer on success,
// the failing operation's own status and error otherwise (the transport already read those).
ServiceResult RowWriteOf(ServiceResult result) {
    if (!result.succeeded()) return result;
    const nlohmann::json& body = result.json();
    // A body that is not an object also yields end(), so the first test below covers both a wrong
    // body and a missing member.
    const auto answers = body.is_object() ? body.find("answers") : body.end();
    if (answers == body.end() || !answers->is_array() || answers->empty() || !(*answers)[0].is_object() ||
        !(*answers)[0].contains("body")) {
        return ServiceResult::Failure(std::string(ServiceResult::kStatusUnreadable), "the save's answer has no row");
    }
    // Success takes text, so the row's part is written out again: {"answers":[{"body":{"a":1}}]}
    // becomes {"a":1}. Only the first answer counts, because SaveOwnRow puts a single operation in
    // its batch.
    return ServiceResult::Success((*answers)[0]["body"].dump());
}

// Each value keeps the JSON type of the alternative its variant holds, so numbers stay numbers. No
// values give an empty object rather than null.
nlohmann::json ValuesJson(const RowValues& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [column, value] : values) {
        std::visit([&object, &column](const auto& held) { object[column] = held; }, value);
    }
    return object;
}

}  // namespace

// Wall time rather than a steady clock, because it is compared with a calendar time the service
// names.
std::int64_t QueuedGameServerClient::SystemClock() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

QueuedGameServerClient::QueuedGameServerClient(engine::Runtime& runtime, Clock clock)
    : runtime_(runtime), clock_(std::move(clock)) {}

// Needed even though subclasses stop the worker themselves: destroying a std::thread that is still
// joinable ends the program. A second StopWorker finds nothing left to join.
QueuedGameServerClient::~QueuedGameServerClient() { StopWorker(); }

// The request being exchanged is not interrupted, so the join lasts until it has finished and
// CloseOnWorker has run.
void QueuedGameServerClient::StopWorker() {
    CloseEarly();
    if (worker_.joinable()) worker_.join();
}

void QueuedGameServerClient::CloseEarly() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // falling asleep. It also waits out a post in progress in RunWorker, which holds the same
        // lock.
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Dropped requests never raise finished_, so without this wake-up WaitForAnswers could sleep
    // on for good.
    answered_.notify_all();
}

void QueuedGameServerClient::WaitForAnswers() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count is taken once. With 5 requests made and 3 finished it waits for the fifth, and a
    // sixth made meanwhile does not prolong the wait. Callbacks have then been posted, not
    // necessarily run.
    const std::uint64_t made = requested_;
    answered_.wait(lock, [this, made] { return finished_ >= made || stopping_; });
}

void QueuedGameServerClient::OpenEarly() {
    // StartWorker tests and assigns worker_, so two threads arriving together must not both get
    // in.
    const std::lock_guard<std::mutex> lock(mutex_);
    StartWorker();
}

void QueuedGameServerClient::StartWorker() {
    // The thread stays joinable until StopWorker joins it, so later calls do nothing.
    if (!worker_.joinable()) worker_ = std::thread([this] { RunWorker(); });
}

// Asynchronous requests that arrive while closing are dropped without a word: their callback never
// runs.
void QueuedGameServerClient::Enqueue(Request request) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            // A closing client sends nothing more; a caller waiting for the answer hears at once.
            if (request.waiter) request.waiter->set_value(ServiceResult::NoConnection("the client is closing"));
            return;
        }
        // The worker starts with the first request (or OpenEarly), once the subclass is whole.
        StartWorker();
        queue_.push_back(std::move(request));
        // Raised under the same lock as the push, so WaitForAnswers cannot overlook a request that
        // is already queued.
        ++requested_;
    }
    // One wake-up is enough, as the worker is the only thread that waits on wake_.
    wake_.notify_one();
}

// The waiter stays null, which is how RunWorker knows to post the answer instead of handing it
// over.
void QueuedGameServerClient::Later(Request request, Callback done) {
    request.done = std::move(done);
    Enqueue(std::move(request));
}

// Blocks the caller until the worker has gone through everything queued ahead as well. It must not
// be called on the worker thread, which would then wait for itself.
ServiceResult QueuedGameServerClient::Now(Request request) {
    request.waiter = std::make_shared<std::promise<ServiceResult>>();
    // Taken before the request is moved into the queue, since the waiter goes with it.
    std::future<ServiceResult> answer = request.waiter->get_future();
    Enqueue(std::move(request));
    return answer.get();
}

void QueuedGameServerClient::RunWorker() {
    OpenOnWorker();
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping is tested before the queue is touched, so a request still waiting is not
            // sent.
            if (stopping_) break;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so the game can go on queueing while the network is slow.
        ServiceResult result = Send(request);
        // The token is stored before the next request is taken, so a ReadAccount queued right
        // behind a sign-in already goes out with it. It reads the service's own answer, before
        // reading may reshape it.
        if (request.issuesToken && result.succeeded()) TakeToken(result);
        if (request.reading) result = request.reading(std::move(result));
        if (request.waiter) {
            request.waiter->set_value(std::move(result));
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Checked under the lock CloseEarly takes: once that has returned, the runtime is not
            // touched here again.
            if (!request.waiter && !stopping_) {
                // The posted function owns the callback and the answer and holds nothing of the
                // client, so it can run after the client is gone.
                runtime_.Post([done = std::move(request.done), result = std::move(result)] {
                    if (done) done(result);
                });
            }
            // Counted after the post, so whoever wakes in WaitForAnswers finds the answer already
            // with the runtime.
            ++finished_;
        }
        answered_.notify_all();
    }
    CloseOnWorker();
}

ServiceResult QueuedGameServerClient::Send(const Request& request) {
    // Open operations go out once with an empty token, and a failure is returned as it is.
    if (!request.signedIn) return Exchange(request.operation, kNoToken, request.body);
    // The token checks speak about the token as it stands, so they are never renewed first.
    const bool keepsAlive = request.operation != kRenewToken && request.operation != kTokenAlive;
    // A renewal that fails ahead of time is not tried ahead again for this token: the "401"
    // below renews it when it is really needed.
    if (keepsAlive && !token_.empty() && clock_() >= renewAt_ && !RenewOnWorker()) renewAt_ = kNeverMs;
    ServiceResult result = Exchange(request.operation, token_, request.body);
    // The body is unchanged, so it carries the same idempotency key. At worst one save takes five
    // exchanges: early renewal, send, resend, renewal after a "401" and a last send.
    if (request.resendsLostAnswer && result.status() == ServiceResult::kStatusNoConnection) {
        result = Exchange(request.operation, token_, request.body);
    }
    // A refused token refuses before anything is applied, so the request may go once more.
    if (keepsAlive && result.status() == ServiceResult::kStatusUnauthorized && RenewOnWorker()) {
        result = Exchange(request.operation, token_, request.body);
    }
    return result;
}

// Calls Exchange directly instead of queueing, because the worker cannot wait for its own queue.
// Before any sign-in there is nothing to renew, and the caller gets the "401" itself.
bool QueuedGameServerClient::RenewOnWorker() {
    if (token_.empty()) return false;
    const ServiceResult renewed = Exchange(kRenewToken, token_, nlohmann::json::object());
    if (!renewed.succeeded()) return false;
    TakeToken(renewed);
    return true;
}

// An answer without a text token changes nothing: the old token and its renewal time stay.
void QueuedGameServerClient::TakeToken(const ServiceResult& result) {
    const nlohmann::json& body = result.json();
    if (!body.is_object()) return;
    const auto token = body.find("token");
    if (token == body.end() || !token->is_string()) return;
    token_ = token->get<std::string>();
    const auto expiresAt = body.find("expiresAt");
    const std::optional<std::int64_t> expiry =
        expiresAt != body.end() && expiresAt->is_string() ? IsoMillis(expiresAt->get<std::string>()) : std::nullopt;
    // An expiry of 12:00:00 makes the token due from 11:55:00. With a missing or unreadable expiry
    // there is no early renewal and the "401" decides.
    renewAt_ = expiry ? *expiry - kRenewAheadMs : kNeverMs;
    // A phone clock that runs ahead would renew before every request: such a token waits for
    // its "401" instead.
    if (renewAt_ <= clock_()) renewAt_ = kNeverMs;
}

void QueuedGameServerClient::StartClient(Callback done) {
    // Captures the shared flag instead of the client. The flag changes when the posted answer
    // runs, just before done, so done already sees the new ClientReady; a failed start sets it
    // back to false.
    Later({.operation = "Start"}, [ready = ready_, done = std::move(done)](const ServiceResult& result) {
        *ready = result.succeeded();
        if (done) done(result);
    });
}

bool QueuedGameServerClient::ClientReady() const { return *ready_; }

ServiceResult QueuedGameServerClient::ReadLatestVersion() { return Now({.operation = "ReadLatestVersion"}); }

void QueuedGameServerClient::SignInWithGoogleToken(const std::string& idToken, const std::string& label,
                                                   Callback done) {
    // issuesToken without signedIn: an older token is not sent along, and the one in the answer
    // replaces it.
    Later({.operation = "SignInWithPlatformToken",
           .issuesToken = true,
           .body = {{"label", label}, {"token", idToken}}},
          std::move(done));
}

void QueuedGameServerClient::SignInWithPassword(const std::string& id, const std::string& password, Callback done) {
    Later({.operation = "SignInWithPassword", .issuesToken = true, .body = {{"id", id}, {"password", password}}},
          std::move(done));
}

void QueuedGameServerClient::SignUpWithPassword(const std::string& id, const std::string& password, Callback done) {
    Later({.operation = "SignUpWithPassword", .issuesToken = true, .body = {{"id", id}, {"password", password}}},
          std::move(done));
}

void QueuedGameServerClient::ReadAccount(Callback done) {
    Later({.operation = "ReadAccount", .signedIn = true}, std::move(done));
}

void QueuedGameServerClient::RegisterNickname(const std::string& nickname, Callback done) {
    Later({.operation = "RegisterNickname", .signedIn = true, .body = {{"nickname", nickname}}}, std::move(done));
}

// Send does not renew for this operation, so a lapsed token shows up as the service's own refusal.
ServiceResult QueuedGameServerClient::TokenAlive() { return Now({.operation = "TokenAlive", .signedIn = true}); }

// The lapsed token itself asks for its successor.
ServiceResult QueuedGameServerClient::RenewToken() {
    // issuesToken has RunWorker store the successor; RenewOnWorker, which bypasses the queue, does
    // that itself.
    return Now({.operation = "RenewToken", .signedIn = true, .issuesToken = true});
}

// A lapsed token is renewed first like any other, so signing out after a long pause works.
void QueuedGameServerClient::SignOut(Callback done) {
    Later({.operation = "SignOut", .signedIn = true}, std::move(done));
}

void QueuedGameServerClient::SignOutEverywhere(Callback done) {
    Later({.operation = "SignOutEverywhere", .signedIn = true}, std::move(done));
}

void QueuedGameServerClient::ReadOwnRows(const std::string& table, Callback done) {
    Later({.operation = "ReadOwnRows", .signedIn = true, .body = {{"table", table}}}, std::move(done));
}

void QueuedGameServerClient::InsertOwnRow(const std::string& table, const RowValues& values, Callback done) {
    Later({.operation = "InsertOwnRow", .signedIn = true, .body = {{"table", table}, {"values", ValuesJson(values)}}},
          std::move(done));
}

void QueuedGameServerClient::UpdateOwnRow(const std::string& table, const std::string& inDate,
                                          const RowValues& values, Callback done) {
    Later({.operation = "UpdateOwnRow",
           .signedIn = true,
           .body = {{"table", table}, {"inDate", inDate}, {"values", ValuesJson(values)}}},
          std::move(done));
}

ServiceResult QueuedGameServerClient::SetRankingColumn(const std::string& table, const std::string& column,
                                                       std::int64_t value, const std::string& inDate) {
    return Now({.operation = "SetRankingColumn",
                .signedIn = true,
                .body = {{"table", table}, {"column", column}, {"value", value}, {"inDate", inDate}}});
}

void QueuedGameServerClient::SaveOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                                        const std::vector<RankingValue>& rankings, Callback done) {
    // The ranking columns ride in the row write itself: the service ranks a board's column
    // written there exactly as through SetRankingColumn, and the row is rewritten once instead
    // of once per column.
    nlohmann::json columns = ValuesJson(values);
    // Written after the plain values, so a ranking wins over a value of the same column, and the
    // last of two rankings for one column wins.
    for (const RankingValue& ranking : rankings) columns[ranking.column] = ranking.value;
    // An empty inDate means there is no row to name yet, so the save inserts one; otherwise it
    // updates that row.
    nlohmann::json write = inDate.empty()
                               ? nlohmann::json{{"operation", "InsertOwnRow"},
                                                {"request", {{"table", table}, {"values", std::move(columns)}}}}
                               : nlohmann::json{{"operation", "UpdateOwnRow"},
                                                {"request", {{"table", table},
                                                             {"inDate", inDate},
                                                             {"values", std::move(columns)}}}};
    // The key is drawn once per save and stays in the body, which is what makes the resend in Send
    // the same save and not a second one. RowWriteOf then unwraps the batch, so done reads the
    // answer like that of a single row write.
    Later({.operation = "Batch",
           .signedIn = true,
           .body = {{"idempotencyKey", NewIdempotencyKey()}, {"operations", nlohmann::json::array({std::move(write)})}},
           .resendsLostAnswer = true,
           .reading = RowWriteOf},
          std::move(done));
}

void QueuedGameServerClient::ReadRankingPage(const std::string& boardId, int limit, int offset, Callback done) {
    Later({.operation = "ReadRankingPage",
           .signedIn = true,
           .body = {{"board", boardId}, {"limit", limit}, {"offset", offset}}},
          std::move(done));
}

void QueuedGameServerClient::ReadOwnRank(const std::string& boardId, Callback done) {
    Later({.operation = "ReadOwnRank", .signedIn = true, .body = {{"board", boardId}}}, std::move(done));
}

// Sent without a token, so it can be asked before sign-in.
ServiceResult QueuedGameServerClient::ReadServerTime() { return Now({.operation = "ReadServerTime"}); }
