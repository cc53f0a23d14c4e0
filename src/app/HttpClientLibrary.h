#pragma once
// Makes the client of a game-backend service on the network through the HTTP client's library
// (cpp-httplib with its compression and TLS libraries), so that a run on the embedded service
// never loads them (ProgramLibrary). It adds nothing to what the client does.

#include <filesystem>
#include <memory>
#include <string>

class QueuedGameServerClient;

namespace engine {
class Runtime;
}  // namespace engine

class HttpClientLibrary {
public:
    static constexpr const char* kFileName = "outpost-http.so";
    // The library's entry point, by name and type: it throws std::invalid_argument for an
    // address it cannot use, as the client itself does.
    static constexpr const char* kEntryPoint = "OutpostOpenHttpClient";
    using Entry = QueuedGameServerClient* (*)(engine::Runtime& runtime, const std::string& baseUrl,
                                              const std::filesystem::path& caFile);

    // The client of the service at `baseUrl`, checking its certificate against `caFile` (empty:
    // the system's authorities). Throws std::runtime_error naming the library when it cannot be
    // found or loaded, and std::invalid_argument for an address that cannot be used.
    static std::unique_ptr<QueuedGameServerClient> Open(engine::Runtime& runtime, const std::string& baseUrl,
                                                        const std::filesystem::path& caFile);
};
