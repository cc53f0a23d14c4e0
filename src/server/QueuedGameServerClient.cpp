#include "server/QueuedGameServerClient.h"

#include <utility>
#include <variant>

#include "engine/Runtime.h"

namespace {

const std::string kNoToken;  // what the open operations send

nlohmann::json ValuesJson(const RowValues& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [column, value] : values) {
        std::visit([&object, &column](const auto& held) { object[column] = held; }, value);
    }
    return object;
}

}  // namespace

QueuedGameServerClient::QueuedGameServerClient(engine::Runtime& runtime) : runtime_(runtime) {}

QueuedGameServerClient::~QueuedGameServerClient() { StopWorker(); }

void QueuedGameServerClient::StopWorker() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    answered_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void QueuedGameServerClient::WaitForAnswers() {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t made = requested_;
    answered_.wait(lock, [this, made] { return finished_ >= made || stopping_; });
}

void QueuedGameServerClient::Enqueue(Request request) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The worker starts with the first request, once the subclass is whole.
        if (!worker_.joinable()) worker_ = std::thread([this] { RunWorker(); });
        queue_.push_back(std::move(request));
        ++requested_;
    }
    wake_.notify_one();
}

void QueuedGameServerClient::Later(Request request, Callback done) {
    request.done = std::move(done);
    Enqueue(std::move(request));
}

ServiceResult QueuedGameServerClient::Now(Request request) {
    request.waiter = std::make_shared<std::promise<ServiceResult>>();
    std::future<ServiceResult> answer = request.waiter->get_future();
    Enqueue(std::move(request));
    return answer.get();
}

void QueuedGameServerClient::RunWorker() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        ServiceResult result = Exchange(request.operation, request.signedIn ? token_ : kNoToken, request.body);
        if (request.issuesToken && result.succeeded() && result.json().is_object()) {
            const auto token = result.json().find("token");
            if (token != result.json().end() && token->is_string()) token_ = token->get<std::string>();
        }
        if (request.waiter) {
            request.waiter->set_value(std::move(result));
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!request.waiter && !stopping_) {
                runtime_.Post([done = std::move(request.done), result = std::move(result)] {
                    if (done) done(result);
                });
            }
            ++finished_;
        }
        answered_.notify_all();
    }
    CloseOnWorker();
}

void QueuedGameServerClient::StartClient(Callback done) {
    Later({.operation = "Start"}, [ready = ready_, done = std::move(done)](const ServiceResult& result) {
        *ready = result.succeeded();
        if (done) done(result);
    });
}

bool QueuedGameServerClient::ClientReady() const { return *ready_; }

ServiceResult QueuedGameServerClient::ReadLatestVersion() { return Now({.operation = "ReadLatestVersion"}); }

void QueuedGameServerClient::SignInWithGoogleToken(const std::string& idToken, const std::string& label,
                                                   Callback done) {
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

ServiceResult QueuedGameServerClient::TokenAlive() { return Now({.operation = "TokenAlive", .signedIn = true}); }

// The lapsed token itself asks for its successor.
ServiceResult QueuedGameServerClient::RenewToken() {
    return Now({.operation = "RenewToken", .signedIn = true, .issuesToken = true});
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

void QueuedGameServerClient::ReadRankingPage(const std::string& boardId, int limit, int offset, Callback done) {
    Later({.operation = "ReadRankingPage",
           .signedIn = true,
           .body = {{"board", boardId}, {"limit", limit}, {"offset", offset}}},
          std::move(done));
}

void QueuedGameServerClient::ReadOwnRank(const std::string& boardId, Callback done) {
    Later({.operation = "ReadOwnRank", .signedIn = true, .body = {{"board", boardId}}}, std::move(done));
}

ServiceResult QueuedGameServerClient::ReadServerTime() { return Now({.operation = "ReadServerTime"}); }
