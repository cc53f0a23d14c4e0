#pragma once
// The HTTP library's server used for what it does well, routing and answering one request read
// from a stream, without its own accept loop and thread pool, which hold a worker for every open
// connection. `HttpConnectionGate` owns the sockets and hands each whole request here.

#include <httplib.h>

namespace backend {

class HttpRequestProcessor : public httplib::Server {
public:
    // Reads one request from `stream`, routes it and writes the answer; false when no answer
    // could be written. `connectionClosed` turns true when the client asked to close.
    bool Process(httplib::Stream& stream, bool closeConnection, bool& connectionClosed);
};

}  // namespace backend
