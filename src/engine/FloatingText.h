#pragma once
// The floating damage numbers: short texts that appear at a point of the battle field, rise and
// fade out. Each has a style key ("default", "critical") that the front end turns into a look.
// The texts live in a ring of fixed size that keeps its strings' storage, so a steady stream
// of hits allocates nothing; when the ring is full the oldest text makes room. Drawing (and
// projecting to the screen) is the front end's job.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

class FloatingTextSystem {
public:
    static constexpr int kCapacity = 128;          // texts on screen at once
    static constexpr float kLifetime = 1.0f;       // game seconds from appearing to gone
    static constexpr float kRiseDistance = 1.5f;   // world units risen over the lifetime

    struct Entry {
        std::string text;
        std::string style;
        glm::vec3 origin{0.0f};  // world position where it appeared
        float age = 0.0f;        // game seconds since it appeared

        // Lifetime passed, 0 to 1.
        float progress() const;
        // World position now: risen straight up from the origin.
        glm::vec3 position() const;
        // 1 when it appears, 0 when it is gone.
        float alpha() const;
    };

    FloatingTextSystem();

    void Add(std::string_view text, glm::vec3 worldPosition, std::string_view style);
    // Ages every text by `dt` game seconds and lets the ones past their lifetime go.
    void Step(float dt);

    int count() const { return count_; }
    // Oldest first, so drawing in order puts the newest on top.
    const Entry& at(int index) const { return slots_[Slot(index)]; }

private:
    std::size_t Slot(int index) const {
        return (head_ + static_cast<std::size_t>(index)) % static_cast<std::size_t>(kCapacity);
    }

    std::array<Entry, kCapacity> slots_;
    std::size_t head_ = 0;  // slot of the oldest text
    int count_ = 0;
};

}  // namespace engine
