/*
 * Plays one sound per call and steps the caller's index round the voices.
 */
#include "battle/VoiceRotation.h"

#include "engine/AudioSource.h"

void VoiceRotation::PlayNext(const std::vector<engine::AudioSource*>& voices, const std::vector<std::string>& clips,
                             std::int32_t& next) {
    if (voices.empty()) return;
    const auto voice = static_cast<std::size_t>(next);
    // The index wraps by the voice count, so `clips` needs at least as many entries.
    voices[voice]->SetClip(clips[voice]);
    voices[voice]->Play();
    ++next;
    if (static_cast<std::size_t>(next) >= voices.size()) next = 0;
}
