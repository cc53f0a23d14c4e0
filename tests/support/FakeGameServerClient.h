#pragma once
// A scripted game-backend client for game tests. Each operation answers from its queue of
// scripted answers, first in first out, then from its standing answer (a fixed result or a
// function of the call), and otherwise succeeds with an empty JSON object. Every call is
// recorded with its arguments. Asynchronous answers travel through the runtime's posted calls,
// so they arrive at the start of the next frame, as the real clients deliver them; synchronous
// ones return at once. It knows nothing of what the service stores: tests script what it says.
// Header-only because it builds on the game library, which the support library does not link.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Runtime.h"
#include "server/GameServerClient.h"
#include "server/ServiceResult.h"

namespace testing_support {

class FakeGameServerClient : public GameServerClient {
public:
    enum class Operation {
        StartClient,
        ReadLatestVersion,
        SignInWithGoogleToken,
        SignInWithPassword,
        SignUpWithPassword,
        ReadAccount,
        RegisterNickname,
        TokenAlive,
        RenewToken,
        SignOut,
        SignOutEverywhere,
        ReadOwnRows,
        InsertOwnRow,
        UpdateOwnRow,
        SetRankingColumn,
        SaveOwnRow,
        ReadRankingPage,
        ReadOwnRank,
        ReadServerTime,
    };

    struct Call {
        Operation operation;
        // In the order the operation takes them; numbers in decimal; SaveOwnRow's ranking columns
        // follow its table and row id as "column=value".
        std::vector<std::string> arguments;
        RowValues values;  // the columns of InsertOwnRow, UpdateOwnRow and SaveOwnRow
    };

    using Script = std::function<ServiceResult(const Call&)>;

    // The answer to the next call of `operation` that finds no earlier queued answer.
    void Answer(Operation operation, ServiceResult result) { queued_[operation].push_back(std::move(result)); }
    // The answer to every call of `operation` once its queue is empty.
    void AnswerAlways(Operation operation, ServiceResult result) {
        standing_[operation] = [result = std::move(result)](const Call&) { return result; };
    }
    void AnswerWith(Operation operation, Script script) { standing_[operation] = std::move(script); }
    // What ClientReady() reports once StartClient has answered (true unless set).
    void SetReadyAfterStart(bool ready) { readyAfterStart_ = ready; }

    const std::vector<Call>& calls() const { return calls_; }
    int CallCount(Operation operation) const {
        int count = 0;
        for (const Call& call : calls_) count += call.operation == operation ? 1 : 0;
        return count;
    }
    // The latest call of `operation`, or nullptr.
    const Call* LastCall(Operation operation) const {
        for (auto it = calls_.rbegin(); it != calls_.rend(); ++it) {
            if (it->operation == operation) return &*it;
        }
        return nullptr;
    }
    // Asynchronous answers posted and not yet delivered.
    int answersInFlight() const { return state_->inFlight; }

    // GameServerClient ------------------------------------------------------------------------

    void StartClient(Callback done) override {
        ServiceResult result = Respond({Operation::StartClient, {}, {}});
        std::shared_ptr<State> state = state_;
        bool ready = readyAfterStart_;
        Deliver([state, ready, done = std::move(done), result = std::move(result)] {
            state->ready = ready;
            done(result);
        });
    }
    bool ClientReady() const override { return state_->ready; }
    ServiceResult ReadLatestVersion() override { return Respond({Operation::ReadLatestVersion, {}, {}}); }

    void SignInWithGoogleToken(const std::string& idToken, const std::string& label, Callback done) override {
        Later(std::move(done), {Operation::SignInWithGoogleToken, {idToken, label}, {}});
    }
    void SignInWithPassword(const std::string& id, const std::string& password, Callback done) override {
        Later(std::move(done), {Operation::SignInWithPassword, {id, password}, {}});
    }
    void SignUpWithPassword(const std::string& id, const std::string& password, Callback done) override {
        Later(std::move(done), {Operation::SignUpWithPassword, {id, password}, {}});
    }
    void ReadAccount(Callback done) override { Later(std::move(done), {Operation::ReadAccount, {}, {}}); }
    void RegisterNickname(const std::string& nickname, Callback done) override {
        Later(std::move(done), {Operation::RegisterNickname, {nickname}, {}});
    }
    ServiceResult TokenAlive() override { return Respond({Operation::TokenAlive, {}, {}}); }
    ServiceResult RenewToken() override { return Respond({Operation::RenewToken, {}, {}}); }
    void SignOut(Callback done) override { Later(std::move(done), {Operation::SignOut, {}, {}}); }
    void SignOutEverywhere(Callback done) override { Later(std::move(done), {Operation::SignOutEverywhere, {}, {}}); }

    void ReadOwnRows(const std::string& table, Callback done) override {
        Later(std::move(done), {Operation::ReadOwnRows, {table}, {}});
    }
    void InsertOwnRow(const std::string& table, const RowValues& values, Callback done) override {
        Later(std::move(done), {Operation::InsertOwnRow, {table}, values});
    }
    void UpdateOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                      Callback done) override {
        Later(std::move(done), {Operation::UpdateOwnRow, {table, inDate}, values});
    }
    ServiceResult SetRankingColumn(const std::string& table, const std::string& column, std::int64_t value,
                                   const std::string& inDate) override {
        return Respond({Operation::SetRankingColumn, {table, column, std::to_string(value), inDate}, {}});
    }

    void SaveOwnRow(const std::string& table, const std::string& inDate, const RowValues& values,
                    const std::vector<RankingValue>& rankings, Callback done) override {
        std::vector<std::string> arguments = {table, inDate};
        for (const RankingValue& ranking : rankings) {
            arguments.push_back(ranking.column + "=" + std::to_string(ranking.value));
        }
        Later(std::move(done), {Operation::SaveOwnRow, std::move(arguments), values});
    }

    void ReadRankingPage(const std::string& boardId, int limit, int offset, Callback done) override {
        Later(std::move(done),
              {Operation::ReadRankingPage, {boardId, std::to_string(limit), std::to_string(offset)}, {}});
    }
    void ReadOwnRank(const std::string& boardId, Callback done) override {
        Later(std::move(done), {Operation::ReadOwnRank, {boardId}, {}});
    }

    ServiceResult ReadServerTime() override { return Respond({Operation::ReadServerTime, {}, {}}); }

private:
    // Shared with the posted answers, which may run after the fake is gone.
    struct State {
        bool ready = false;
        int inFlight = 0;
    };

    // Records the call and picks its answer.
    ServiceResult Respond(Call call) {
        calls_.push_back(std::move(call));
        const Call& recorded = calls_.back();
        std::deque<ServiceResult>& queue = queued_[recorded.operation];
        if (!queue.empty()) {
            ServiceResult result = std::move(queue.front());
            queue.pop_front();
            return result;
        }
        auto standing = standing_.find(recorded.operation);
        if (standing != standing_.end()) return standing->second(recorded);
        return ServiceResult::Success();
    }

    void Later(Callback done, Call call) {
        ServiceResult result = Respond(std::move(call));
        Deliver([done = std::move(done), result = std::move(result)] { done(result); });
    }

    void Deliver(std::function<void()> answer) {
        std::shared_ptr<State> state = state_;
        ++state->inFlight;
        engine::Runtime::Get().Post([state, answer = std::move(answer)] {
            --state->inFlight;
            answer();
        });
    }

    std::map<Operation, std::deque<ServiceResult>> queued_;
    std::map<Operation, Script> standing_;
    std::vector<Call> calls_;
    bool readyAfterStart_ = true;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace testing_support
