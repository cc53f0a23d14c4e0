#pragma once
// A hand-built field for the tests of the shooters: GameHarness, a spawner that places nothing
// (the test puts enemies in its living list itself), and the player character with his animator
// and health bar. Each test's own fixture adds what its rule needs.

#include <memory>

#include "battle/EnemyController.h"
#include "battle/PlayerController.h"
#include "battle/SoftBar.h"
#include "battle/Spawner.h"
#include "engine/AnimatorController.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "support/GameHarness.h"

namespace testing_support {

class ShooterField : public GameHarness {
public:
    // A soldier's parameters with an idle and a death state and no transitions: the tests read
    // the parameters, they do not need the clips to play.
    static std::shared_ptr<const engine::AnimatorController> SoldierAnimator() {
        engine::AnimatorControllerDefinition definition("soldier");
        definition.AddBool("Run").AddBool("Attack").AddFloat("AttackSpeed", 1.0f);
        definition.AddState("Idle", engine::AnimationClip{"idle", 1.0f, true, 0.0f, {}});
        definition.AddState("Death", engine::AnimationClip{"death", 1.0f, false, 0.0f, {}});
        return std::make_shared<const engine::AnimatorController>(std::move(definition));
    }

    ShooterField() {
        engine::GameObject& zombieTemplate = scene().CreateObject("zombie template");
        zombieTemplate.AddComponent<EnemyController>();
        zombieTemplate.SetActive(false);
        spawner = &scene().CreateObject("spawner").AddComponent<Spawner>();
        spawner->zombie = &zombieTemplate;
        spawner->pool_Count = 0;
        spawner->SetEnabled(false);

        engine::GameObject& barObject = scene().CreateObject("hp bar");
        bar = &barObject.AddComponent<SoftBar>();
        bar->mainBar = &barObject.AddComponent<engine::Image>();
        engine::GameObject& playerObject = scene().CreateObject("player");
        playerAnim = &playerObject.AddComponent<engine::Animator>(SoldierAnimator());
        player = &playerObject.AddComponent<PlayerController>();
        player->anim = playerAnim;
        player->hpBar = bar;
    }

    // A living (or dead) enemy on the field, with its target marker hidden.
    EnemyController& AddEnemy(glm::vec3 position, bool dead = false) {
        engine::GameObject& object = scene().CreateObject("enemy");
        object.transform().SetPosition(position);
        auto& enemy = object.AddComponent<EnemyController>();
        enemy.targetUI = &scene().CreateObject("marker", &object);
        enemy.targetUI->SetActive(false);
        enemy.death = dead;
        spawner->UsingEnemyList.push_back(&enemy);
        return enemy;
    }

    Spawner* spawner = nullptr;
    SoftBar* bar = nullptr;
    engine::Animator* playerAnim = nullptr;
    PlayerController* player = nullptr;
};

}  // namespace testing_support
