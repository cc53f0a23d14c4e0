// Reads an arbitrary body as the service's answer, both as a success and as a refusal: the game
// must get a result it can act on (or a clear unreadable failure), and every tagged row value in
// it must read as text or a number, or as nothing, without a crash.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "server/ServiceResult.h"

namespace {

// deepest level of the answer that is walked; the service's rows are two levels deep
constexpr int kMaxDepth = 32;

void ReadValues(const nlohmann::json& value, int depth) {
    ServiceResult::RowText(value);
    ServiceResult::RowDouble(value);
    ServiceResult::RowLong(value);
    ServiceResult::RowInt(value);
    if (depth >= kMaxDepth || !value.is_structured()) return;
    for (const nlohmann::json& child : value) ReadValues(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const ServiceResult success = ServiceResult::Success(body);
    if (success.succeeded() == (success.status() == ServiceResult::kStatusUnreadable)) __builtin_trap();
    ReadValues(success.json(), 0);
    const ServiceResult refusal = ServiceResult::Failure("400", "bad request", "", body);
    ReadValues(refusal.json(), 0);
    return 0;
}
