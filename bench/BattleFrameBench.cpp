// The battle's logic cost per frame with a full field: 15 zombies chasing and hitting the
// player, a boss, the adjutant and the turret firing, and about 40 projectiles in flight (a
// ring of extra guns keeps the count up with shots that fly off into the empty field). The
// player's weapon deals no damage and his health is out of reach, so the field stays full and
// every frame is a steady-state frame. Reports the time of one frame and the heap allocations
// per frame.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "AllocationCounter.h"
#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "scenes/MainScene.h"
#include "settings/SaveMode.h"
#include "stages/StageManager.h"


namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kExtraGuns = 8;
constexpr int kFramesBetweenVolleys = 40;  // 8 shots every 40 frames live 3 s: 36 in flight, with the shooters about 40
constexpr int kWarmUpFrames = 900;
constexpr int kEntryFrames = 70;  // the entry's two half-second waits

class FullField {
public:
    FullField() {
        dataDir_ = std::filesystem::temp_directory_path() / "outpost-battle-bench";
        std::filesystem::remove_all(dataDir_);
        GameStores::Open(dataDir_);
        GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
        runtime.RegisterScene(MainScene::kName, [](engine::Scene& scene) { MainScene::Build(scene); });
        runtime.LoadSceneNow(MainScene::kName);

        StageManager::instance().GoToWar();
        for (int i = 0; i < kEntryFrames; ++i) runtime.Frame(kFrame);
        // A player in the middle of a fight never lets the power-saving screen come up.
        SaveMode::instance().TimeCountStop();
        PlayerController& player = PlayerController::instance();
        player.weapon->damage = 0.0;  // nobody dies: the field stays full
        player.maxHp = 1e300;
        player.currentHp = 1e300;
        player.soldier->gameObject().SetActive(true);
        player.soldier->Initialize();
        player.turret->gameObject().SetActive(true);
        player.turret->weapon->damage = 0.0;
        player.soldier->weapon->damage = 0.0;

        Spawner& spawner = Spawner::instance();
        while (spawner.regenStage < Spawner::kMaxRegenStage) spawner.RegenStageNext();
        for (int i = 0; i < 30; ++i) runtime.Frame(kFrame);
        spawner.BaseDefBossSpawn();

        engine::Scene& scene = engine::Scene::Current();
        engine::GameObject& ring = scene.CreateObject("BenchGuns");
        ring.transform().SetPosition(glm::vec3(0.0f, 1.0f, 30.0f));
        for (int i = 0; i < kExtraGuns; ++i) {
            engine::GameObject& gunObject = scene.CreateObject("BenchGun", &ring);
            const float angle = static_cast<float>(i) * 6.2831853f / kExtraGuns;
            gunObject.transform().SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)));
            auto& gun = gunObject.AddComponent<WeaponController>();
            gun.user = Users::터렛;
            gun.BulletTemplates = player.weapon->BulletTemplates;
            gun.effectNumber = player.weapon->effectNumber;
            gun.FirePoint = &gunObject;
            guns_.push_back(&gun);
        }
        for (int i = 0; i < kWarmUpFrames; ++i) Step();
    }
    ~FullField() {
        GameStores::Close();
        std::filesystem::remove_all(dataDir_);
    }

    void Step() {
        if (frame_++ % kFramesBetweenVolleys == 0) {
            for (WeaponController* gun : guns_) gun->Shoot();
        }
        runtime.Frame(kFrame);
    }

    int projectiles() const {
        int count = 0;
        engine::Scene::Current().FindComponent<ProjectileMover>([&count](const ProjectileMover& mover) {
            if (mover.gameObject().activeInHierarchy()) ++count;
            return false;
        });
        return count;
    }

    engine::Runtime runtime;

private:
    std::filesystem::path dataDir_;
    std::vector<WeaponController*> guns_;
    long frame_ = 0;
};

void BM_FullBattleFrame(benchmark::State& state) {
    FullField field;
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        field.Step();
        allocations += AllocationCount() - before;
        ++frames;
    }
    Spawner& spawner = Spawner::instance();
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["living_enemies"] = static_cast<double>(spawner.UsingEnemyList.size());
    state.counters["projectiles"] = field.projectiles();
}
BENCHMARK(BM_FullBattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
