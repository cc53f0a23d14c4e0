#pragma once
// The game's sound bank, made in code: for a clip name and a length it synthesises the clip as
// 16-bit stereo samples at 44100 Hz: the button click, footsteps on dirt, the rifle, SMG and
// turret shots, and the looping base music. The same seed always gives the same samples, and a
// clip does not depend on which clips were made before it. It neither plays sound nor knows the
// audio device: AudioPlayer hands the samples to the mixer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SoundSynth {
public:
    static constexpr int kSampleRate = 44100;  // frames per second
    static constexpr int kChannels = 2;        // interleaved left, right

    explicit SoundSynth(std::uint64_t seed);

    // The clip's samples, left and right interleaved, FrameCount(seconds) frames long. A name the
    // bank has no sound for gets a short neutral blip at its start, so a missing sound is heard
    // as one; the log says so once per name.
    std::vector<std::int16_t> Render(std::string_view clip, float seconds);

    // Frames in a clip of that length: none for a length that is not above zero.
    static int FrameCount(float seconds);

private:
    std::uint64_t seed_;
    std::vector<std::string> reportedUnknown_;
};

}  // namespace platform
