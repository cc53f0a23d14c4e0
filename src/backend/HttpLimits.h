#pragma once
// The limits that keep the service answering when clients are slow, idle or hostile: how long a
// request may take to arrive, how long an open connection may sit without one, how many
// connections one client address and all clients together may hold, the size of a request, and
// the worker threads that run the service. The defaults suit the game's own clients; the
// operator changes them with `outpost-backend`'s options. It holds numbers and enforces nothing.

#include <chrono>
#include <cstddef>

namespace backend {

struct HttpLimits {
    // Bytes of a request body; a larger declared Content-Length is refused before it is read.
    size_t maxBodyBytes = 64 * 1024;
    // Bytes of a request line with its headers; the game sends a few hundred.
    size_t maxHeadBytes = 16 * 1024;
    // From a request's first byte to its last: a client trickling bytes is cut off here.
    std::chrono::milliseconds requestTimeout{10000};
    // A connection open with no request begun (fresh or between keep-alive requests) closes.
    std::chrono::milliseconds idleTimeout{5000};
    // Sending one answer; a client that stops reading is dropped.
    std::chrono::milliseconds writeTimeout{5000};
    // Connections open at once from one client address; each player holds at most one, and
    // many players may share a carrier's address.
    size_t maxConnectionsPerAddress = 64;
    // Connections open at once in all; the HTTP library cannot serve sockets numbered past
    // FD_SETSIZE (1024), and the database files need descriptors too.
    size_t maxConnections = 512;
    // Threads running requests; only a whole request reaches one, so a slow client never holds it.
    size_t workerThreads = 8;
    // Threads beyond `workerThreads` that may each hold a request while it waits for its
    // storage (a shared SQLite commit, or a PostgreSQL server's answer), their turns taken by
    // others meanwhile: on SQLite enough for a full commit of saves under way and a full one
    // gathering behind it. On PostgreSQL each thread holds a connection of its own, so there
    // the server's connection budget sets it (`PostgresDatabase::kWaitingWorkers`).
    size_t waitingWorkers = 64;
    // Requests on one connection before it closes: a sign-in, the account and a save or two.
    size_t keepAliveMaxRequests = 6;
};

}  // namespace backend
