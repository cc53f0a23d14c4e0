#pragma once
// The pooling rule of the battle field's clones (health bars, coin bursts, enemies): every
// member is made up front from one template, hidden, under the pool's own object; a member is
// taken from the front of the ready list into the in-use list and given back to the end of the
// ready list. Giving back is idempotent, so a member returned twice (at a death and again when
// the field is cleared) is free once and can never be handed out twice. The pool is a view over
// lists its component keeps (the component's fields stay what the game reads); it owns nothing:
// the scene owns the clones.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Transform.h"

template <class T>
class ObjectPool {
public:
    ObjectPool(std::vector<T*>& all, std::vector<T*>& ready, std::vector<T*>& inUse)
        : all_(all), ready_(ready), inUse_(inUse) {}

    // Makes `count` hidden clones of `original` under `owner`'s object, each keeping the
    // template's placement relative to the pool. Every list can then hold every member, so
    // taking and giving back never allocate mid-battle.
    void Fill(engine::Component& owner, const engine::GameObject& original, std::int32_t count) {
        if (count <= 0) return;
        const auto size = all_.size() + static_cast<std::size_t>(count);
        all_.reserve(size);
        ready_.reserve(size);
        inUse_.reserve(size);
        const engine::Transform& pool = owner.transform();
        const engine::Transform& shape = original.transform();
        for (std::int32_t i = 0; i < count; ++i) {
            engine::GameObject& clone = owner.scene().Instantiate(
                original, pool.TransformPoint(shape.localPosition()), pool.rotation() * shape.localRotation(),
                &owner.gameObject());
            clone.SetActive(false);
            T* member = MemberOf(clone);
            if (member == nullptr) continue;
            all_.push_back(member);
            ready_.push_back(member);
        }
    }

    // The first ready member, now in use; none when every member is in use.
    T* Take() {
        if (ready_.empty()) return nullptr;
        T* member = ready_.front();
        ready_.erase(ready_.begin());
        inUse_.push_back(member);
        return member;
    }

    // The member is no longer in use and is ready again, listed once whatever it was before.
    void GiveBack(T& member) {
        inUse_.erase(std::remove(inUse_.begin(), inUse_.end(), &member), inUse_.end());
        if (std::find(ready_.begin(), ready_.end(), &member) == ready_.end()) ready_.push_back(&member);
    }

private:
    static T* MemberOf(engine::GameObject& clone) {
        if constexpr (std::is_same_v<T, engine::GameObject>) {
            return &clone;
        } else {
            return clone.GetComponent<T>();
        }
    }

    std::vector<T*>& all_;
    std::vector<T*>& ready_;
    std::vector<T*>& inUse_;
};
