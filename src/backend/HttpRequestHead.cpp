/*
 * Finds where a request's head ends in the bytes gathered so far and picks out the few headers
 * that decide how much body follows. The scan keeps nothing between calls, so it starts again from
 * the first byte whenever more has arrived. It stores offsets into that buffer, and cutting out
 * the Expect line later relies on them.
 */
#include "backend/HttpRequestHead.h"

#include <charconv>
#include <limits>

namespace backend {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the process locale.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

HttpRequestHead HttpRequestHead::Scan(std::string_view received, size_t maxHeadBytes) {
    HttpRequestHead head;
    const size_t end = received.find(kHeadEnd);
    // The limit counts the closing blank line. With a limit of 16384, an unfinished head of 16384
    // bytes is still Incomplete, and one more byte makes it TooLarge.
    if (end == std::string_view::npos || end + kHeadEnd.size() > maxHeadBytes) {
        const bool tooLarge = end != std::string_view::npos || received.size() > maxHeadBytes;
        head.state_ = tooLarge ? State::TooLarge : State::Incomplete;
        return head;
    }
    head.headBytes_ = end + kHeadEnd.size();
    bool lengthSeen = false;
    // The request line is the library's to judge; the header lines follow it.
    size_t lineStart = received.find(kLineEnd) + kLineEnd.size();
    // The last header's line end is the first half of `kHeadEnd`, hence the bound two bytes past
    // `end`. For "GET / HTTP/1.1" with no headers, `end` is 14 and `lineStart` 16, so the loop
    // never runs.
    while (lineStart < end + kLineEnd.size()) {
        const size_t lineEnd = received.find(kLineEnd, lineStart);
        const std::string_view line = received.substr(lineStart, lineEnd - lineStart);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view name = line.substr(0, colon);
            const std::string_view value = Trimmed(line.substr(colon + 1));
            if (SameName(name, "Content-Length")) {
                uint64_t length = 0;
                // An unsigned `from_chars` takes no sign, and `stop` must reach the value's end,
                // so "-1", "12a" and "5, 5" are all malformed.
                const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), length);
                // A length past 64 bits is still a length: far too large, not malformed.
                if (error == std::errc::result_out_of_range) length = std::numeric_limits<uint64_t>::max();
                else if (error != std::errc() || stop != value.data() + value.size() || value.empty()) {
                    head.state_ = State::Malformed;
                    return head;
                }
                // Two different lengths leave the body's end in doubt, which is how requests
                // are smuggled past a proxy.
                if (lengthSeen && length != head.contentLength_) {
                    head.state_ = State::Malformed;
                    return head;
                }
                // Tells a declared length of 0 from the default 0, so 0 followed by 5 is caught as
                // a conflict.
                lengthSeen = true;
                head.contentLength_ = length;
            } else if (SameName(name, "Transfer-Encoding")) {
                head.transferEncoding_ = true;
            } else if (SameName(name, "Expect") && SameName(value, "100-continue")) {
                head.expectStart_ = lineStart;
                head.expectEnd_ = lineEnd + kLineEnd.size();
            }
        }
        lineStart = lineEnd + kLineEnd.size();
    }
    head.state_ = State::Complete;
    return head;
}

// Needs a buffer starting with the same bytes that were scanned, and leaves the body out. With an
// 80-byte head and the 22-byte Expect line at 40, it joins bytes 0 to 39 and 62 to 79. A start of
// 0 means no such line, since the request line comes first.
std::string HttpRequestHead::HeadWithoutExpect(std::string_view received) const {
    std::string text(received.substr(0, expectStart_ > 0 ? expectStart_ : headBytes_));
    if (expectsContinue()) text.append(received.substr(expectEnd_, headBytes_ - expectEnd_));
    return text;
}

}  // namespace backend
