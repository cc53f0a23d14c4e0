#pragma once
// The pool of zombie health bars: built from one template at creation, handed out to a zombie
// at its first non-lethal hit and given back at its death or when the field is cleared. A bar
// given back twice is free once. Bosses use the battle screen's own bar instead.

#include <cstdint>
#include <vector>

#include "battle/ObjectPool.h"
#include "engine/Behaviour.h"

namespace engine {
class GameObject;
}
class EnemyController;
class SoftBar;

class EnemyHpBar : public engine::Behaviour {
public:
    static EnemyHpBar& instance();

    std::vector<engine::GameObject*> m_hpBarList;
    std::int32_t pool_Count = 20;
    std::vector<engine::GameObject*> ReadyList;
    std::vector<engine::GameObject*> UsingList;
    engine::GameObject* barTemplate = nullptr;  // carries a SoftBar whose follow is a Billboard

    // Builds the pool.
    void Awake() override;

    // The first free bar, active, or none when every bar is in use. The caller sets its target.
    SoftBar* HpBarSet(EnemyController& enemy);
    // Gives a bar back (a free bar stays listed once) and hides it.
    void ObjectReUse(engine::GameObject& hpBar);

private:
    ObjectPool<engine::GameObject> Pool();
};
