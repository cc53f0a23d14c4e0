#pragma once
// Plays the game's sounds through SDL_mixer. It opens the audio device, makes one mixer chunk
// per clip from the sound bank (SoundSynth) and keeps them for its life, and once a frame
// follows the current scene's audio sources: a new play starts the clip on a channel, the
// volume heard follows the source and the listener, and a source that stopped, was switched
// off or left the scene falls silent. It only reads the scene and keeps no game state. When the
// device cannot open it says so once in the log and stays silent.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/SoundSynth.h"

struct Mix_Chunk;

namespace engine {
class AudioSource;
class Scene;
}  // namespace engine

namespace platform {

// The clips to make at start-up: each name with its length in seconds.
using ClipLengths = std::vector<std::pair<std::string, float>>;

class AudioPlayer {
public:
    static constexpr int kMixChannels = 32;      // sounds that can play at once
    static constexpr int kBufferFrames = 1024;   // device buffer: about 23 ms of latency
    static constexpr int kLoopFadeInMs = 150;    // a loop (the music) swells in rather than clicks in

    // Opens the device (initialising SDL's audio first when nobody has) and makes the clips.
    AudioPlayer(const ClipLengths& clips, std::uint64_t seed);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // False when the device could not open: every Sync then does nothing.
    bool open() const { return open_; }

    // Once a frame, after the scene's frame: starts, adjusts and silences the channels to match
    // the scene's audio sources. A scene other than last time's silences everything first.
    void Sync(const engine::Scene& scene);

    // The mixer channel the source's clip is playing on, or -1 (as of the last Sync).
    int ChannelOf(const engine::AudioSource& source) const;

private:
    struct Clip {
        std::vector<std::int16_t> samples;
        Mix_Chunk* chunk = nullptr;
    };
    // What the player knows of one source of the scene. The source is only looked at while it is
    // in the scene's list: the pointer serves as a key, never to reach a source that has gone.
    struct Track {
        const engine::AudioSource* source = nullptr;
        std::uint32_t playCount = 0;  // the source's plays at the last Sync
        int channel = -1;
        std::uint64_t ticket = 0;     // the play on that channel, so a channel given away is noticed
    };
    // What plays on one mixer channel: the ticket of its play (0 when free) and whether it loops.
    struct Voice {
        std::uint64_t ticket = 0;
        bool loops = false;
    };

    void MakeClip(std::string_view name, float seconds);
    Mix_Chunk* ChunkFor(std::string_view name);
    Track TakeTrack(const engine::AudioSource* source);
    void Update(Track& track, const engine::AudioSource& source);
    void Start(Track& track, const engine::AudioSource& source);
    bool Holds(const Track& track) const;
    void Halt(Track& track);
    void HaltAll();
    int FreeChannel();

    SoundSynth synth_;
    bool ownsAudio_ = false;  // SDL's audio was started here and is ended here
    bool open_ = false;
    std::map<std::string, Clip, std::less<>> clips_;
    // The scene of the last Sync (0: none yet).
    std::uint64_t sceneSerial_ = 0;
    std::vector<Track> tracks_;  // the sources of the last Sync, in the scene's order
    std::vector<Track> next_;    // built during a Sync; the two swap and keep their storage
    std::size_t cursor_ = 0;     // where the next source is likely to be in tracks_
    std::array<Voice, kMixChannels> voices_{};
    std::uint64_t lastTicket_ = 0;
};

}  // namespace platform
