#pragma once
// The game's sound clips as content/audio.json lists them: every clip name with its length in
// seconds. Registering them tells the audio sources how long a clip plays; the desktop front
// end makes each sound exactly that long.

#include <string>
#include <vector>

struct AudioClipContent {
    std::string name;
    float seconds = 0.0f;
};

struct AudioContent {
    std::vector<AudioClipContent> clips;

    static AudioContent Load();
    // Gives every clip its length (engine::AudioClips).
    void Register() const;
};
