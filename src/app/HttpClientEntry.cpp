// The HTTP client library's one entry point (HttpClientLibrary), looked up by name when the
// program loads the library.

#include <type_traits>

#include "app/HttpClientLibrary.h"
#include "server/HttpGameServerClient.h"

extern "C" QueuedGameServerClient* OutpostOpenHttpClient(engine::Runtime& runtime, const std::string& baseUrl,
                                                         const std::filesystem::path& caFile) {
    return new HttpGameServerClient(runtime, baseUrl, caFile);
}

static_assert(std::is_same_v<decltype(&OutpostOpenHttpClient), HttpClientLibrary::Entry>,
              "the program calls the entry point through HttpClientLibrary::Entry");
