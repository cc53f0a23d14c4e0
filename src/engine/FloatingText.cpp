#include "engine/FloatingText.h"

#include <algorithm>

namespace engine {

namespace {
// Bytes kept for each text and style: enough for a damage number in the short currency form or
// a short Korean word, so reusing a slot never grows its strings.
constexpr std::size_t kReservedBytes = 32;
}  // namespace

float FloatingTextSystem::Entry::progress() const { return std::clamp(age / kLifetime, 0.0f, 1.0f); }

glm::vec3 FloatingTextSystem::Entry::position() const {
    return origin + glm::vec3(0.0f, kRiseDistance * progress(), 0.0f);
}

float FloatingTextSystem::Entry::alpha() const { return 1.0f - progress(); }

FloatingTextSystem::FloatingTextSystem() {
    for (Entry& entry : slots_) {
        entry.text.reserve(kReservedBytes);
        entry.style.reserve(kReservedBytes);
    }
}

void FloatingTextSystem::Add(std::string_view text, glm::vec3 worldPosition, std::string_view style) {
    std::size_t slot;
    if (count_ == kCapacity) {
        slot = head_;
        head_ = Slot(1);
    } else {
        slot = Slot(count_);
        ++count_;
    }
    Entry& entry = slots_[slot];
    entry.text.assign(text);
    entry.style.assign(style);
    entry.origin = worldPosition;
    entry.age = 0.0f;
}

void FloatingTextSystem::Step(float dt) {
    for (int i = 0; i < count_; ++i) slots_[Slot(i)].age += dt;
    // Every text lives equally long, so the oldest always goes first.
    while (count_ > 0 && slots_[head_].age >= kLifetime) {
        head_ = Slot(1);
        --count_;
    }
}

}  // namespace engine
