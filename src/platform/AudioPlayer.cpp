#include "platform/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/AudioClips.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace platform {

namespace {

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * static_cast<float>(MIX_MAX_VOLUME)));
}

void ReportNoDevice(const char* why) {
    engine::Log::Error(std::string("sound: the audio device cannot open (") + why + "); the game plays silent");
}

}  // namespace

AudioPlayer::AudioPlayer(const ClipLengths& clips, std::uint64_t seed) : synth_(seed) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ReportNoDevice(SDL_GetError());
            return;
        }
        ownsAudio_ = true;
    }
    // The bank is made in the mixer's rate and format. Allowing no changes makes SDL convert for
    // a device that wants another, so every chunk can be handed over as it is.
    if (Mix_OpenAudioDevice(SoundSynth::kSampleRate, AUDIO_S16SYS, SoundSynth::kChannels, kBufferFrames, nullptr, 0) !=
        0) {
        ReportNoDevice(Mix_GetError());
        if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudio_ = false;
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kMixChannels);
    for (const auto& [name, seconds] : clips) MakeClip(name, seconds);
}

AudioPlayer::~AudioPlayer() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
        Mix_CloseAudio();
    }
    if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioPlayer::MakeClip(std::string_view name, float seconds) {
    if (clips_.find(name) != clips_.end()) return;
    Clip& clip = clips_.emplace(std::string(name), Clip{}).first->second;
    clip.samples = synth_.Render(name, seconds);
    if (clip.samples.empty()) return;
    // The chunk plays straight from the samples, which live as long as the player.
    clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                   static_cast<Uint32>(clip.samples.size() * sizeof(std::int16_t)));
    if (clip.chunk == nullptr) {
        engine::Log::Error("sound: the clip \"" + std::string(name) + "\" cannot be made (" + Mix_GetError() + ")");
    }
}

Mix_Chunk* AudioPlayer::ChunkFor(std::string_view name) {
    auto it = clips_.find(name);
    if (it == clips_.end()) {
        // A clip the start-up list left out is made on first use (the bank blips for a name it
        // has no sound for), so no play is silent by accident.
        MakeClip(name, engine::AudioClips::Length(name));
        it = clips_.find(name);
    }
    return it->second.chunk;
}

void AudioPlayer::Sync(const engine::Scene& scene) {
    if (!open_) return;
    if (scene.serial() != sceneSerial_) {
        HaltAll();
        sceneSerial_ = scene.serial();
    }
    next_.clear();
    cursor_ = 0;
    for (const engine::AudioSource* source : scene.registry().audioSources()) {
        Track track = TakeTrack(source);
        // Fewer plays than before: another source now lives at that address (a recycled clone
        // taking its template's settings again).
        if (source->playCount() < track.playCount) {
            Halt(track);
            track = Track{source};
        }
        Update(track, *source);
        next_.push_back(track);
    }
    // What was not taken has left the scene.
    for (Track& gone : tracks_) {
        if (gone.source != nullptr) Halt(gone);
    }
    std::swap(tracks_, next_);
}

int AudioPlayer::ChannelOf(const engine::AudioSource& source) const {
    for (const Track& track : tracks_) {
        if (track.source == &source) return Holds(track) ? track.channel : -1;
    }
    return -1;
}

AudioPlayer::Track AudioPlayer::TakeTrack(const engine::AudioSource* source) {
    // The scene keeps its sources in creation order, so the next one is almost always where
    // the last search ended.
    const std::size_t count = tracks_.size();
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = (cursor_ + n) % count;
        if (tracks_[i].source == source) {
            Track taken = tracks_[i];
            tracks_[i].source = nullptr;
            cursor_ = i + 1;
            return taken;
        }
    }
    return Track{source};
}

void AudioPlayer::Update(Track& track, const engine::AudioSource& source) {
    const bool started = source.playCount() > track.playCount;
    track.playCount = source.playCount();
    if (!Holds(track)) track.channel = -1;  // it played out, or gave its channel to a newer sound
    if (started && source.isPlaying()) {
        Start(track, source);
    } else if (track.channel >= 0 && !source.isPlaying()) {
        Halt(track);  // stopped, switched off, or its object went inactive
    }
    if (track.channel >= 0) Mix_Volume(track.channel, MixVolume(source.effectiveVolume()));
}

void AudioPlayer::Start(Track& track, const engine::AudioSource& source) {
    Mix_Chunk* chunk = ChunkFor(source.clip());
    if (chunk == nullptr) {
        Halt(track);
        return;
    }
    // A source played again restarts on its own channel.
    const int channel = Holds(track) ? track.channel : FreeChannel();
    track.channel = -1;
    if (channel < 0) return;  // every channel holds music: this sound is dropped
    Mix_Volume(channel, MixVolume(source.effectiveVolume()));
    const bool loops = source.loop();
    // During the swell the mixer ramps to the volume set here; later Syncs take over after it.
    const int played =
        loops ? Mix_FadeInChannel(channel, chunk, -1, kLoopFadeInMs) : Mix_PlayChannel(channel, chunk, 0);
    if (played < 0) {
        voices_[static_cast<std::size_t>(channel)] = Voice{};
        return;
    }
    track.channel = channel;
    track.ticket = ++lastTicket_;
    voices_[static_cast<std::size_t>(channel)] = Voice{track.ticket, loops};
}

bool AudioPlayer::Holds(const Track& track) const {
    return track.channel >= 0 && voices_[static_cast<std::size_t>(track.channel)].ticket == track.ticket &&
           Mix_Playing(track.channel) != 0;
}

void AudioPlayer::Halt(Track& track) {
    if (Holds(track)) {
        Mix_HaltChannel(track.channel);
        voices_[static_cast<std::size_t>(track.channel)] = Voice{};
    }
    track.channel = -1;
}

void AudioPlayer::HaltAll() {
    Mix_HaltChannel(-1);
    voices_.fill(Voice{});
    tracks_.clear();
}

int AudioPlayer::FreeChannel() {
    // A free channel if there is one, else the oldest effect gives way; music is never cut.
    int oldest = -1;
    for (int channel = 0; channel < kMixChannels; ++channel) {
        const Voice& voice = voices_[static_cast<std::size_t>(channel)];
        if (Mix_Playing(channel) == 0) return channel;
        if (!voice.loops && (oldest < 0 || voice.ticket < voices_[static_cast<std::size_t>(oldest)].ticket)) {
            oldest = channel;
        }
    }
    if (oldest >= 0) {
        Mix_HaltChannel(oldest);
        voices_[static_cast<std::size_t>(oldest)] = Voice{};
    }
    return oldest;
}

}  // namespace platform
