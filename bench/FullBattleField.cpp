#include "FullBattleField.h"

#include "AllocationCounter.h"

#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/Users.h"
#include "battle/WeaponController.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "scenes/MainScene.h"
#include "settings/SaveMode.h"
#include "stages/StageManager.h"

namespace {
constexpr int kExtraGuns = 8;
constexpr int kFramesBetweenVolleys = 40;  // 8 shots every 40 frames live 3 s: 36 in flight, with the shooters about 40
constexpr int kEntryFrames = 70;           // the entry's two half-second waits
constexpr int kSpawnFrames = 30;           // for the regeneration to fill the field
constexpr int kGunShotsReady = 6;          // each volley's shot lives 3 s: four or five in flight per gun
}  // namespace

FullBattleField::FullBattleField(const Options& options) {
    dataDir_ = std::filesystem::temp_directory_path() / options.folder;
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
    player.weapon->damage = options.killDamage;  // 0: nobody dies and the field stays full
    player.maxHp = 1e300;
    player.currentHp = 1e300;
    player.soldier->gameObject().SetActive(true);
    player.soldier->Initialize();
    player.soldier->weapon->damage = options.killDamage;
    player.turret->gameObject().SetActive(true);
    player.turret->weapon->damage = options.killDamage;

    Spawner& spawner = Spawner::instance();
    // With the whole pool the boss comes first, so the regeneration and the wave leave it room.
    if (options.wholePool) spawner.BaseDefBossSpawn();
    while (spawner.regenStage < Spawner::kMaxRegenStage) spawner.RegenStageNext();
    for (int i = 0; i < kSpawnFrames; ++i) runtime.Frame(kFrame);
    if (options.wholePool) {
        spawner.BaseDefSpawn();
    } else {
        spawner.BaseDefBossSpawn();
    }

    engine::Scene& scene = engine::Scene::Current();
    engine::GameObject& ring = scene.CreateObject("BenchGuns");
    ring.transform().SetPosition(options.gunRing);
    for (int i = 0; i < kExtraGuns; ++i) {
        engine::GameObject& gunObject = scene.CreateObject("BenchGun", &ring);
        const float angle = static_cast<float>(i) * 6.2831853f / kExtraGuns;
        gunObject.transform().SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)));
        // Set up asleep, as the field's own guns are: it wakes with its bullet known.
        gunObject.SetActive(false);
        auto& gun = gunObject.AddComponent<WeaponController>();
        gun.user = Users::터렛;
        gun.BulletTemplates = player.weapon->BulletTemplates;
        gun.effectNumber = player.weapon->effectNumber;
        gun.FirePoint = &gunObject;
        gun.shotsReady = kGunShotsReady;
        gunObject.SetActive(true);
        guns_.push_back(&gun);
    }
    // The shots the guns made ready join the pool at the end of this frame, before the first volley.
    runtime.Frame(kFrame);
    for (int i = 0; i < options.warmUpFrames; ++i) Step();
}

FullBattleField::~FullBattleField() {
    GameStores::Close();
    std::filesystem::remove_all(dataDir_);
}

void FullBattleField::Step() {
    if (frame_++ % kFramesBetweenVolleys == 0) {
        for (WeaponController* gun : guns_) gun->Shoot();
    }
    runtime.Frame(kFrame);
}

double FullBattleField::StepEachIteration(benchmark::State& state) {
    long allocations = 0;
    long frames = 0;
    for (auto _ : state) {
        const long before = AllocationCount();
        Step();
        allocations += AllocationCount() - before;
        ++frames;
    }
    return frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0;
}

int FullBattleField::projectiles() const {
    int count = 0;
    engine::Scene::Current().FindComponent<ProjectileMover>([&count](const ProjectileMover& mover) {
        if (mover.gameObject().activeInHierarchy()) ++count;
        return false;
    });
    return count;
}
