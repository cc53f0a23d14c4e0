/*
 * Reads the clip table into name and length pairs and hands those lengths to the engine's clip
 * registry. Load is all or nothing: one bad entry throws and no partial list comes back, so a
 * loaded list holds finite lengths above zero and Register need not check them again.
 */
#include "scenes/AudioContent.h"

#include <cmath>

#include "core/GameContent.h"
#include "engine/AudioClips.h"

namespace {
constexpr const char* kFile = "audio.json";
}  // namespace

AudioContent AudioContent::Load() {
    const nlohmann::json root = GameContent::LoadJson(kFile);
    const auto it = root.find("clips");
    if (it == root.end() || !it->is_object()) throw ContentError(std::string(kFile) + ": missing section \"clips\"");
    AudioContent content;
    for (const auto& [name, length] : it->items()) {
        const std::string where = std::string(kFile) + ": clips." + name;
        if (!length.is_number()) throw ContentError(where + ": the length must be a number of seconds");
        const float seconds = GameContent::Number<float>(length, "length", where);
        // The negated comparison also rejects NaN, which would slip past a plain `seconds <= 0`
        // test; infinity needs the second check.
        if (!(seconds > 0.0f) || !std::isfinite(seconds)) throw ContentError(where + ": the length must be above 0");
        content.clips.push_back({name, seconds});
    }
    return content;
}

void AudioContent::Register() const {
    for (const AudioClipContent& clip : clips) engine::AudioClips::SetLength(clip.name, clip.seconds);
}
