#pragma once
// One voice that plays a named clip: its volume, loop and mute flags, and whether it is playing.
// Play() starts the clip from the beginning; a clip that does not loop plays for its length
// (AudioClips) in game time. The volume heard is the source's volume times the listener volume
// of the whole game, or nothing when muted. Playing needs an enabled source on an active object.
// The front end mixes the sound; this class only keeps the state.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {

class AudioSource : public Cloneable<AudioSource> {
public:
    const std::string& clip() const { return clip_; }
    void SetClip(std::string_view name) { clip_.assign(name); }

    // 0 to 1; values outside are clamped.
    float volume() const { return volume_; }
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    // What the player hears: volume × the runtime's listener volume, 0 when muted.
    float effectiveVolume() const;

    // Starts the clip from the beginning, also when it is already playing. Does nothing on a
    // disabled source or an inactive object.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Plays started so far.
    std::uint32_t playCount() const { return playCount_; }

protected:
    void OnAttached() override;
    void OnDetaching() override;
    void OnEnabledChanged(bool enabled) override;

private:
    std::string clip_;
    float volume_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playing_ = false;
    double startedAt_ = 0.0;  // game time of the current play
    std::uint32_t playCount_ = 0;
};

}  // namespace engine
