/*
 * Forwards to the library's `process_request`; the null argument means no request setup callback.
 */
#include "backend/HttpRequestProcessor.h"

namespace backend {

bool HttpRequestProcessor::Process(httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
    return process_request(stream, closeConnection, connectionClosed, nullptr);
}

}  // namespace backend
