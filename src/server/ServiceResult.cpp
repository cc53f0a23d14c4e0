/*
 * Builds the result of one request and decodes tagged row values. The factory functions start from
 * a default result, which is a failure with null JSON, so only a path that sets the success flag
 * reports success. The row readers keep no state and build on each other: TagOf checks the shape,
 * RowText takes the text, and the numeric readers pass that text to ParseWhole.
 */
#include "server/ServiceResult.h"

#include <charconv>
#include <utility>

namespace {

// The whole text as one number of type T, or nothing.
template <class T>
std::optional<T> ParseWhole(const std::string& text) {
    T value{};
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars skips no blanks, takes no leading plus and stops at the first character that does
    // not fit. Comparing `end` with `last` therefore rejects "12abc", while `ec` rejects
    // "3000000000" for a 32-bit integer.
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
    return value;
}

}  // namespace

ServiceResult ServiceResult::Success(std::string body) {
    ServiceResult result;
    if (body.empty()) {
        result.succeeded_ = true;
        result.json_ = nlohmann::json::object();
        return result;
    }
    try {
        result.json_ = nlohmann::json::parse(body);
        result.succeeded_ = true;
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, and a number beyond the range of a double, which the parser reports
        // apart: both leave an answer the game cannot read.
        result.status_ = kStatusUnreadable;
        result.error_ = std::string("the answer is not JSON: ") + e.what();
    }
    result.body_ = std::move(body);
    return result;
}

ServiceResult ServiceResult::Failure(std::string status, std::string error, std::string detail, std::string body) {
    ServiceResult result;
    result.status_ = std::move(status);
    result.error_ = std::move(error);
    result.detail_ = std::move(detail);
    // With exceptions off, malformed or empty text gives a discarded value instead of a throw; the
    // next line turns it into null.
    result.json_ = nlohmann::json::parse(body, nullptr, false);
    if (result.json_.is_discarded()) result.json_ = nullptr;
    result.body_ = std::move(body);
    return result;
}

ServiceResult ServiceResult::NoConnection(std::string error) {
    return Failure(std::string(kStatusNoConnection), std::move(error));
}

ServiceResult::RowTag ServiceResult::TagOf(const nlohmann::json& value) {
    // The size check also guarantees that `begin()` has an entry to point at.
    if (!value.is_object() || value.size() != 1) return RowTag::None;
    auto it = value.begin();
    if (!it.value().is_string()) return RowTag::None;
    if (it.key() == "S") return RowTag::S;
    if (it.key() == "N") return RowTag::N;
    return RowTag::None;
}

std::optional<std::string> ServiceResult::RowText(const nlohmann::json& value) {
    if (TagOf(value) == RowTag::None) return std::nullopt;
    // A tag other than None proves that the one entry is a string, so `get` finds the type it asks
    // for.
    return value.begin().value().get<std::string>();
}

std::optional<double> ServiceResult::RowDouble(const nlohmann::json& value) {
    std::optional<std::string> text = RowText(value);
    if (!text) return std::nullopt;
    return ParseWhole<double>(*text);
}

std::optional<std::int64_t> ServiceResult::RowLong(const nlohmann::json& value) {
    std::optional<std::string> text = RowText(value);
    if (!text) return std::nullopt;
    return ParseWhole<std::int64_t>(*text);
}

std::optional<std::int32_t> ServiceResult::RowInt(const nlohmann::json& value) {
    std::optional<std::string> text = RowText(value);
    if (!text) return std::nullopt;
    return ParseWhole<std::int32_t>(*text);
}
