/*
 * Builds the table that maps an operation's name to a call on `BackendService`, and looks names up
 * in it. The adapters give member functions of four different signatures the one `Call` type,
 * dropping the arguments an operation does not take. A caller finds an entry with
 * `FindServiceOperation`, consults `takesRequest` and invokes `call` with the service, token and
 * parsed body.
 */
#include "backend/ServiceOperations.h"

#include <algorithm>

namespace backend {

namespace {

using Call = ServiceOperation::Call;

// One adapter per shape of operation: with neither token nor request, with the request, with
// the caller's token, or with both.
Call Open(BackendResponse (BackendService::*operation)()) {
    // The lambda holds just the member pointer; the service comes in with each call, so one table
    // can serve several services.
    return [operation](BackendService& service, std::string_view, const nlohmann::json&) {
        return (service.*operation)();
    };
}

Call WithRequest(BackendResponse (BackendService::*operation)(const nlohmann::json&)) {
    return [operation](BackendService& service, std::string_view, const nlohmann::json& request) {
        return (service.*operation)(request);
    };
}

// The token goes on as received; the adapter does not check it, and it drops the request body.
Call SignedIn(BackendResponse (BackendService::*operation)(std::string_view)) {
    return [operation](BackendService& service, std::string_view token, const nlohmann::json&) {
        return (service.*operation)(token);
    };
}

Call SignedInWithRequest(BackendResponse (BackendService::*operation)(std::string_view, const nlohmann::json&)) {
    return [operation](BackendService& service, std::string_view token, const nlohmann::json& request) {
        return (service.*operation)(token, request);
    };
}

}  // namespace

// Built on the first call, which C++ makes safe across threads, and constant afterwards. The flag
// of each entry must agree with its adapter: true with `WithRequest` and `SignedInWithRequest`,
// false with `Open` and `SignedIn`. A false flag beside a request adapter would announce that the
// operation takes no fields while it still reads them.
const std::vector<ServiceOperation>& ServiceOperations() {
    static const std::vector<ServiceOperation> operations = {
        {"Start", false, Open(&BackendService::Start)},
        {"ReadLatestVersion", false, Open(&BackendService::ReadLatestVersion)},
        {"ReadServerTime", false, Open(&BackendService::ReadServerTime)},
        {"SignUpWithPassword", true, WithRequest(&BackendService::SignUpWithPassword)},
        {"SignInWithPassword", true, WithRequest(&BackendService::SignInWithPassword)},
        {"SignInWithPlatformToken", true, WithRequest(&BackendService::SignInWithPlatformToken)},
        {"TokenAlive", false, SignedIn(&BackendService::TokenAlive)},
        {"RenewToken", false, SignedIn(&BackendService::RenewToken)},
        {"SignOut", false, SignedIn(&BackendService::SignOut)},
        {"SignOutEverywhere", false, SignedIn(&BackendService::SignOutEverywhere)},
        {"ReadAccount", false, SignedIn(&BackendService::ReadAccount)},
        {"RegisterNickname", true, SignedInWithRequest(&BackendService::RegisterNickname)},
        {"ReadOwnRows", true, SignedInWithRequest(&BackendService::ReadOwnRows)},
        {"InsertOwnRow", true, SignedInWithRequest(&BackendService::InsertOwnRow)},
        {"UpdateOwnRow", true, SignedInWithRequest(&BackendService::UpdateOwnRow)},
        {"SetRankingColumn", true, SignedInWithRequest(&BackendService::SetRankingColumn)},
        {"ReadRankingPage", true, SignedInWithRequest(&BackendService::ReadRankingPage)},
        {"ReadOwnRank", true, SignedInWithRequest(&BackendService::ReadOwnRank)},
        {"Batch", true, SignedInWithRequest(&BackendService::Batch)},
    };
    return operations;
}

// Names are compared by content and exact case, so "start" does not find "Start". The search is
// linear, and the first entry would win if a name stood twice.
const ServiceOperation* FindServiceOperation(std::string_view name) {
    const std::vector<ServiceOperation>& operations = ServiceOperations();
    const auto found = std::find_if(operations.begin(), operations.end(),
                                    [name](const ServiceOperation& operation) { return operation.name == name; });
    // The pointer leads into the static table, so it stays valid while the program runs and the
    // caller must not free it.
    return found == operations.end() ? nullptr : &*found;
}

}  // namespace backend
