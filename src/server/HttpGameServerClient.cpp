/*
 * Turns each operation and its JSON request into an HTTP POST, and the reply into a ServiceResult.
 * The constructor reduces the base URL to a checked origin and tests the optional certificate
 * authority, so a bad setting throws there and not at the first request. Exchange builds the
 * connection when it first needs one and reuses it afterwards; CloseOnWorker drops it. Failures
 * come back as results: unusable text, no reply at all, or a status outside 200 to 299.
 */
#include "server/HttpGameServerClient.h"

#include <httplib.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view kRoutePrefix = "/v1/";
constexpr const char* kJsonType = "application/json";
constexpr int kHighestPort = 65535;

// The cast matters: std::isalnum is undefined for negative values, and a byte of non-ASCII text
// can be negative as a plain char.
bool IsHostNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-'; }

bool IsAddressV6Char(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.'; }

// "scheme://host:port" from a base URL, or an explanation of why it cannot be used.
std::string OriginOf(const std::string& url) {
    // Always throws, so the code after each refuse() call can rely on the condition just tested,
    // for example that `close` is a real position.
    const auto refuse = [&url](const std::string& why) {
        throw std::invalid_argument("game service URL \"" + url + "\": " + why);
    };
    std::string_view rest = url;
    std::string scheme;
    // Trying "http" first cannot catch an https URL, because the prefix includes "://". The match
    // is case-sensitive.
    for (const char* candidate : {"http", "https"}) {
        const std::string prefix = std::string(candidate) + "://";
        if (rest.substr(0, prefix.size()) == prefix) {
            scheme = candidate;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    if (scheme.empty()) refuse("must start with http:// or https://");
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);

    std::string host;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) refuse("the bracketed address is not closed");
        const std::string_view address = rest.substr(1, close - 1);
        if (address.empty()) refuse("the address is empty");
        for (char c : address) {
            if (!IsAddressV6Char(c)) refuse("the bracketed address is not an IPv6 address");
        }
        // The brackets stay in the origin to keep the address's own colons apart from the one
        // before the port.
        host = "[" + std::string(address) + "]";
        rest.remove_prefix(close + 1);
    } else {
        const size_t end = rest.find(':');
        const std::string_view name = rest.substr(0, end);
        if (name.empty()) refuse("the host is missing");
        for (char c : name) {
            if (!IsHostNameChar(c)) refuse("the host may only hold letters, digits, dots and hyphens (no path)");
        }
        host = std::string(name);
        rest.remove_prefix(name.size());
    }

    int port = scheme == "https" ? 443 : 80;
    if (!rest.empty()) {
        if (rest.front() != ':') refuse("only a port may follow the host (no path)");
        const std::string_view digits = rest.substr(1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars stops at the first character that is not a digit, so `end` must reach the end
        // of the text: "80/x" yields 80 but is refused. A failed parse leaves `port` at its
        // default, which is why the range test alone would not catch it.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 ||
            port > kHighestPort) {
            refuse("the port must be a number from 1 to 65535");
        }
    }
    return scheme + "://" + host + ":" + std::to_string(port);
}

// Gives empty text when the body is not an object, including the discarded value of a failed
// parse, or when the field is missing or not text.
std::string TextField(const nlohmann::json& body, const char* name) {
    if (!body.is_object()) return {};
    const auto field = body.find(name);
    return field != body.end() && field->is_string() ? field->get<std::string>() : std::string();
}

}  // namespace

HttpGameServerClient::HttpGameServerClient(engine::Runtime& runtime, const std::string& baseUrl,
                                           std::filesystem::path certificateAuthority, Clock clock)
    : QueuedGameServerClient(runtime, std::move(clock)),
      origin_(OriginOf(baseUrl)),
      certificateAuthority_(std::move(certificateAuthority)) {
    if (certificateAuthority_.empty()) return;
    if (origin_.rfind("https://", 0) != 0) {
        throw std::invalid_argument("a certificate authority is for an https:// service, not " + baseUrl);
    }
    if (!std::ifstream(certificateAuthority_)) {
        throw std::invalid_argument("the certificate authority " + certificateAuthority_.string() + " cannot be read");
    }
}

// The worker has to stop here and not later: once this destructor has finished, http_ is gone and
// virtual calls no longer reach this class's Exchange and CloseOnWorker.
HttpGameServerClient::~HttpGameServerClient() { StopWorker(); }

ServiceResult HttpGameServerClient::Exchange(const std::string& operation, const std::string& token,
                                             const nlohmann::json& request) {
    std::string body;
    try {
        body = request.dump();
    } catch (const nlohmann::json::type_error&) {
        // Text the game took from the player that is not UTF-8: the service would refuse it the
        // same way.
        return ServiceResult::Failure(std::string(ServiceResult::kStatusRefused), "bad request",
                                      "a text is not valid UTF-8");
    }
    if (!http_) {
        http_ = std::make_unique<httplib::Client>(origin_);
        http_->set_connection_timeout(kConnectionTimeoutSeconds);
        http_->set_read_timeout(kReadTimeoutSeconds);
        http_->set_write_timeout(kWriteTimeoutSeconds);
        http_->set_keep_alive(true);
        // An https service must show a certificate from a trusted authority for its host name.
        http_->enable_server_certificate_verification(true);
        if (!certificateAuthority_.empty()) http_->set_ca_cert_path(certificateAuthority_.string());
        // A request leaves as a header write and a body write; waiting to merge them would add
        // the peer's delayed acknowledgement (tens of milliseconds) to every request.
        http_->set_tcp_nodelay(true);
    }
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const httplib::Result answer = http_->Post(std::string(kRoutePrefix) + operation, headers, body, kJsonType);
    // False only when no HTTP reply was received, such as after a timeout or a refused
    // certificate. An error status still counts as an answer and is handled below.
    if (!answer) return ServiceResult::NoConnection(httplib::to_string(answer.error()));
    if (answer->status >= 200 && answer->status < 300) return ServiceResult::Success(answer->body);
    // With exceptions off, a body that is not JSON gives a discarded value. The failure then has
    // empty error and detail texts but keeps its status and raw body.
    const nlohmann::json parsed = nlohmann::json::parse(answer->body, nullptr, false);
    return ServiceResult::Failure(std::to_string(answer->status), TextField(parsed, "error"),
                                  TextField(parsed, "detail"), answer->body);
}

// Destroying the client closes its connection; a later Exchange would find http_ empty and build a
// new one.
void HttpGameServerClient::CloseOnWorker() { http_.reset(); }
