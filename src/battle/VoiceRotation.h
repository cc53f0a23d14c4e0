#pragma once
// The turn-taking of a shooter's sound voices (footsteps, shots): each sound goes to the next
// voice with that voice's own clip, so a quick run of sounds never cuts off the one before. It
// only plays; the owners keep their voices, clips and the index of the next voice.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

class VoiceRotation {
public:
    // Gives voice `next` clip `next` and plays it, then moves `next` on, back to the first voice
    // after the last. Nothing without voices.
    static void PlayNext(const std::vector<engine::AudioSource*>& voices, const std::vector<std::string>& clips,
                         std::int32_t& next);
};
