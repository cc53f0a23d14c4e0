#pragma once
// ServiceResult is one answer of the game-backend service as the game reads it: whether the
// request went through, the service's status code, the error and its detail, and the answer's
// body, kept both as text and as parsed JSON. It also reads the values of stored rows, which
// come back tagged "S" (text) or "N" (a number written as text). It does not decide what an
// answer means for the game (the callers do), and it never talks to the service itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class ServiceResult {
public:
    // Status codes the game tells apart.
    static constexpr std::string_view kStatusRefused = "400";       // input refused (nickname too long, blank)
    static constexpr std::string_view kStatusUnauthorized = "401";  // no such account at password sign-in,
                                                                    // otherwise a lapsed sign-in token
    static constexpr std::string_view kStatusBlocked = "403";       // blocked account; `error` holds the reason
    static constexpr std::string_view kStatusConflict = "409";      // nickname already taken
    // Statuses made on this side, never sent by the service.
    static constexpr std::string_view kStatusNoConnection = "no-connection";  // the service could not be reached
    static constexpr std::string_view kStatusUnreadable = "unreadable";       // an answer whose body is not JSON

    // How a stored row value is tagged.
    enum class RowTag { None, S, N };

    // A failed answer with no status, no body and null JSON.
    ServiceResult() = default;

    // A successful answer. An empty body reads as an empty JSON object (an answer with nothing to
    // say); a body that is not JSON turns the answer into a failure with kStatusUnreadable, the
    // parser's reason in `error` and the body kept as it came.
    static ServiceResult Success(std::string body = {});
    // A refused or failed request. The body is parsed when it is JSON; otherwise `json()` is null.
    static ServiceResult Failure(std::string status, std::string error = {}, std::string detail = {},
                                 std::string body = {});
    // The service could not be reached (no network, no answer).
    static ServiceResult NoConnection(std::string error = {});

    bool succeeded() const { return succeeded_; }
    const std::string& status() const { return status_; }
    const std::string& error() const { return error_; }
    const std::string& detail() const { return detail_; }
    const std::string& body() const { return body_; }
    const nlohmann::json& json() const { return json_; }

    // Stored row values: an object with the single key "S" or "N" holding text. Anything else
    // (another key, more keys, a value that is not text, null) reads as RowTag::None and nullopt.
    static RowTag TagOf(const nlohmann::json& value);
    // The text of a value of either tag.
    static std::optional<std::string> RowText(const nlohmann::json& value);
    // The value's text of either tag read as a number; the whole text must be the number and,
    // for the integers, fit the type. Doubles accept the exponent form ("1.5E+20").
    static std::optional<double> RowDouble(const nlohmann::json& value);
    static std::optional<std::int64_t> RowLong(const nlohmann::json& value);
    static std::optional<std::int32_t> RowInt(const nlohmann::json& value);

private:
    bool succeeded_ = false;
    std::string status_;
    std::string error_;
    std::string detail_;
    std::string body_;
    nlohmann::json json_;
};
