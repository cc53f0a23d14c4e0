/*
 * Turns a separately loaded library's C entry point into an owned client object.
 */
#include "app/HttpClientLibrary.h"

#include "app/ProgramLibrary.h"
#include "server/QueuedGameServerClient.h"

std::unique_ptr<QueuedGameServerClient> HttpClientLibrary::Open(engine::Runtime& runtime, const std::string& baseUrl,
                                                                const std::filesystem::path& caFile) {
    const auto open = reinterpret_cast<Entry>(ProgramLibrary::Entry(kFileName, kEntryPoint));
    // The entry point returns a bare new object, so ownership is taken here.
    return std::unique_ptr<QueuedGameServerClient>(open(runtime, baseUrl, caFile));
}
