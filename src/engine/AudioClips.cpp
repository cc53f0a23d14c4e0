#include "engine/AudioClips.h"

#include <functional>
#include <map>
#include <string>

namespace engine {

namespace {

// Ordered with a transparent comparison, so a look-up by string_view makes no string.
std::map<std::string, float, std::less<>>& Lengths() {
    static std::map<std::string, float, std::less<>> lengths;
    return lengths;
}

}  // namespace

void AudioClips::SetLength(std::string_view name, float seconds) {
    auto& lengths = Lengths();
    if (auto it = lengths.find(name); it != lengths.end()) {
        it->second = seconds;
    } else {
        lengths.emplace(std::string(name), seconds);
    }
}

float AudioClips::Length(std::string_view name) {
    const auto& lengths = Lengths();
    const auto it = lengths.find(name);
    return it != lengths.end() ? it->second : kDefaultLength;
}

void AudioClips::Clear() { Lengths().clear(); }

}  // namespace engine
