#pragma once
// The pool of coin effects that burst over a killed enemy. An effect takes itself back after a
// second (CoinController). The pooling rules are ObjectPool's, as for the health bars.

#include <cstdint>
#include <vector>

#include "battle/ObjectPool.h"
#include "engine/Behaviour.h"

namespace engine {
class GameObject;
}
class EnemyController;

class CoinVFX : public engine::Behaviour {
public:
    // Height of the coin burst above the ground, in world units.
    static constexpr float kCoinHeight = 1.3f;

    static CoinVFX& instance();

    std::vector<engine::GameObject*> coin_List;
    std::int32_t pool_Count = 10;
    std::vector<engine::GameObject*> ReadyList;
    std::vector<engine::GameObject*> UsingList;
    engine::GameObject* coinTemplate = nullptr;

    // Builds the pool.
    void Awake() override;

    void CoinSet(EnemyController& enemy);
    void ObjectReUse(engine::GameObject& coin);

private:
    ObjectPool<engine::GameObject> Pool();
};
