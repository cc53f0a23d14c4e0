#pragma once
// Reads just enough of a request's head, as its bytes arrive, to know where the request ends:
// whether the head is complete, too long or malformed, the body's declared length, a
// Transfer-Encoding (refused: every client of the service sends Content-Length) and an
// "Expect: 100-continue". It does not parse the request line or route anything: the HTTP
// library reads the whole request once it is here.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace backend {

class HttpRequestHead {
public:
    enum class State { Incomplete, Complete, TooLarge, Malformed };

    // Scans the start of `received`; a head longer than `maxHeadBytes` is TooLarge.
    static HttpRequestHead Scan(std::string_view received, size_t maxHeadBytes);

    State state() const { return state_; }
    // Bytes of the head including its closing blank line (when Complete).
    size_t headBytes() const { return headBytes_; }
    uint64_t contentLength() const { return contentLength_; }
    bool hasTransferEncoding() const { return transferEncoding_; }
    bool expectsContinue() const { return expectEnd_ > expectStart_; }
    // The head as received without its Expect line: the continue is the gate's to send.
    std::string HeadWithoutExpect(std::string_view received) const;

private:
    State state_ = State::Incomplete;
    size_t headBytes_ = 0;
    uint64_t contentLength_ = 0;
    bool transferEncoding_ = false;
    size_t expectStart_ = 0;
    size_t expectEnd_ = 0;
};

}  // namespace backend
