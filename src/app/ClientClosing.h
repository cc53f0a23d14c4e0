#pragma once
// Ends a run's service client in two halves: when this goes out of scope it has the client stop
// answering and close its service on its worker without waiting, so that the runtime declared
// before it may end (and the stores close) while the service's database closes. It does not own
// the client: the client's owner destroys it afterwards, which waits for the worker.

#include <memory>

#include "server/QueuedGameServerClient.h"

class ClientClosing {
public:
    explicit ClientClosing(const std::unique_ptr<QueuedGameServerClient>& client) : client_(client) {}
    ~ClientClosing();
    ClientClosing(const ClientClosing&) = delete;
    ClientClosing& operator=(const ClientClosing&) = delete;

private:
    const std::unique_ptr<QueuedGameServerClient>& client_;
};
