/*
 * Keeps no timer: Play stamps the game time, and isPlaying works out from that stamp, the loop
 * flag and the clip's length whether the sound is still running.
 */
#include "engine/AudioSource.h"

#include <algorithm>

#include "engine/AudioClips.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace engine {

void AudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

float AudioSource::effectiveVolume() const {
    if (mute_) return 0.0f;
    return volume_ * Runtime::Get().listenerVolume();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    playing_ = true;
    startedAt_ = Runtime::Get().time().time();
    ++playCount_;
}

void AudioSource::Stop() { playing_ = false; }

bool AudioSource::isPlaying() const {
    if (!playing_ || !isActiveAndEnabled()) return false;
    if (loop_) return true;
    // With no length set, a clip started at 10.0 reads as playing at 10.9 and as finished at 11.0;
    // playing_ itself stays true until Stop or a disable.
    const double elapsed = Runtime::Get().time().time() - startedAt_;
    return elapsed < static_cast<double>(AudioClips::Length(clip_));
}

void AudioSource::OnAttached() { scene().registry().Add(*this); }

void AudioSource::OnDetaching() { scene().registry().Remove(*this); }

void AudioSource::OnEnabledChanged(bool enabled) {
    // Switching a source off silences it; switching it back on does not resume the clip.
    if (!enabled) playing_ = false;
}

}  // namespace engine
