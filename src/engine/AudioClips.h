#pragma once
// The lengths of the game's sound clips by name, so audio sources can tell when a clip has
// played out without decoding any sound. A clip that was never given a length lasts one
// second. Loading and mixing the sounds is the front end's job.

#include <string_view>

namespace engine {

class AudioClips {
public:
    static constexpr float kDefaultLength = 1.0f;  // seconds of a clip of unknown length

    static void SetLength(std::string_view name, float seconds);
    static float Length(std::string_view name);
    // Forgets every length (tests).
    static void Clear();
};

}  // namespace engine
