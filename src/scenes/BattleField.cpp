/*
 * Assembles the battle field in the scene: collision rules, templates, canvases, the player with
 * two adjutants and a turret, the spawner, the popups and the camera. Build copies numbers from
 * BattleContent and looks from VisualContent into components, then joins the components by plain
 * pointers, so the order of creation matters: a thing must exist before another can point to it.
 * The bullet templates come before the weapons that use them, and the player before the spawner
 * that targets him. Widgets that the managers drive are stored in the managers' fields, and parts
 * that belong to one mode or moment start hidden.
 */
#include "scenes/BattleField.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "battle/Billboard.h"
#include "battle/CameraController.h"
#include "battle/CoinController.h"
#include "battle/CoinVFX.h"
#include "battle/EnemyController.h"
#include "battle/EnemyHpBar.h"
#include "battle/PlayerController.h"
#include "battle/ProjectileMover.h"
#include "battle/SoftBar.h"
#include "battle/SoldierController.h"
#include "battle/Spawner.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/CapsuleCollider.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MathUtil.h"
#include "engine/ParticleSystem.h"
#include "engine/PhysicsWorld.h"
#include "engine/RectTransform.h"
#include "engine/Rigidbody.h"
#include "engine/Scene.h"
#include "engine/SphereCollider.h"
#include "engine/Text.h"
#include "engine/VirtualJoystick.h"
#include "engine/Visual.h"
#include "battle/Rotator.h"
#include "scenes/BattleSurroundings.h"
#include "scenes/UiBuilder.h"
#include "stages/BaseDefenseManager.h"
#include "stages/StageManager.h"
#include "stages/UnknownManager.h"
#include "ui/GameSystem.h"

namespace {

// Anchors are fractions of the parent's size, with (0, 0) at the bottom left and (1, 1) at the top
// right. Offsets from them grow to the right and upwards, so something anchored at the top right
// needs negative offsets to stay on the screen.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};
constexpr glm::vec2 kBottomRight{1.0f, 0.0f};
// The modes' mission panels at the top left: x 20 to 270, clear of the return popups
// (x 280 to 1000), each line with its check mark at its right end.
constexpr float kMissionPanelWidth = 250.0f;
constexpr glm::vec2 kMissionPanelCentre{20.0f + kMissionPanelWidth * 0.5f, -200.0f};
// Measured from the panel's centre, a line covers -15 ± 100, that is -115 to 85, and the 22 wide
// check mark covers 89 to 111. Both stay within the panel's half width of 125, with a gap of 4
// between them.
constexpr float kMissionLineWidth = 200.0f;
constexpr float kMissionLineX = -15.0f;
constexpr float kMissionCheckX = 100.0f;

// Soldiers and zombies share one shape of state machine: idle, run, attack and death, with the
// run and attack flags choosing between the first three. Death is only ever played by name and
// has no way out, so a dead body stays down until it is reset to idle.
std::shared_ptr<const engine::AnimatorController> MakeController(const std::string& name, const BattleClips& clips,
                                                                 const char* speedParameter, bool speedOnRun) {
    using engine::AnimatorCondition;
    engine::AnimatorControllerDefinition definition(name);
    // The speed parameter starts at 1, the neutral factor, so the clip runs at its normal rate
    // until a controller sets another value.
    definition.AddBool("Run").AddBool("Attack").AddFloat(speedParameter, 1.0f);
    definition.AddState("Idle", clips.idle);
    // The speed parameter drives just one of the two states: run for zombies, attack for soldiers.
    // The empty name leaves the other state at its fixed speed of 1.
    definition.AddState("Run", clips.run, 1.0f, speedOnRun ? speedParameter : "");
    definition.AddState("Attack", clips.attack, 1.0f, speedOnRun ? "" : speedParameter);
    definition.AddState("Death", clips.death);
    definition.defaultState = "Idle";
    // Attack takes precedence: it is entered whatever the run flag says, while the four
    // transitions below demand that the attack flag is off. So from a given state no two
    // transitions can hold at once, and the order in which they are added does not decide the
    // outcome.
    for (const char* from : {"Idle", "Run"}) {
        definition.AddTransition(from, "Attack", {AnimatorCondition::IsTrue("Attack")});
    }
    definition.AddTransition("Idle", "Run", {AnimatorCondition::IsTrue("Run"), AnimatorCondition::IsFalse("Attack")});
    definition.AddTransition("Attack", "Run", {AnimatorCondition::IsTrue("Run"), AnimatorCondition::IsFalse("Attack")});
    definition.AddTransition("Run", "Idle", {AnimatorCondition::IsFalse("Run"), AnimatorCondition::IsFalse("Attack")});
    definition.AddTransition("Attack", "Idle", {AnimatorCondition::IsFalse("Run"), AnimatorCondition::IsFalse("Attack")});
    return std::make_shared<const engine::AnimatorController>(std::move(definition));
}

// Makes a template object for each bullet kind and returns the movers placed by the kind's index,
// not by their order in the file. The weapons receive this list, so its positions must stay equal
// to the indices.
std::vector<ProjectileMover*> BuildBullets(engine::Scene& scene, engine::GameObject& templates,
                                           const BattleContent& content, const VisualContent& looks) {
    std::vector<ProjectileMover*> bullets;
    for (const BulletContent& kind : content.bullets) {
        engine::GameObject& bullet = scene.CreateObject(kind.name, &templates);
        bullet.SetLayer(content.projectileLayer);
        auto& mover = bullet.AddComponent<ProjectileMover>();
        mover.speed = kind.speed;
        bullet.AddComponent<engine::Rigidbody>();
        auto& shape = bullet.AddComponent<engine::SphereCollider>();
        shape.radius = kind.radius;
        shape.isTrigger = true;
        // The bullet's name is also the key of its look, so renaming a kind in the battle data
        // means renaming it in the visual data too.
        VisualContent::Find(looks.bullets, kind.name, "bullets").AttachTo(bullet);
        // The flash is a template of its own beside the bullet, not a child of it; the mover
        // merely points to it.
        if (!kind.flash.empty()) {
            engine::GameObject& flash = scene.CreateObject(kind.flash, &templates);
            flash.AddComponent<engine::ParticleSystem>().duration = kind.flashDuration;
            VisualContent::Find(looks.flashes, kind.flash, "flashes").AttachTo(flash);
            mover.flash = &flash;
        }
        // The list grows to fit the index. With index 4 first it becomes 5 long, and places 0 to 3
        // hold null until their kinds arrive; an index that no kind uses stays null. If two kinds
        // share an index, the later one takes the place. A negative index would break the
        // conversion, and loading has ruled it out.
        if (bullets.size() <= static_cast<std::size_t>(kind.index)) bullets.resize(static_cast<std::size_t>(kind.index) + 1);
        bullets[static_cast<std::size_t>(kind.index)] = &mover;
    }
    return bullets;
}

// Hangs a gun below `owner` and a fire point below the gun, so the point from which shots leave
// moves and turns with the owner. The owner's name is the prefix of both: "Player" gives
// "PlayerWeapon" and "PlayerFirePoint".
WeaponController& BuildWeapon(engine::Scene& scene, engine::GameObject& owner, const WeaponContent& content,
                              Users user, const std::vector<ProjectileMover*>& bullets) {
    engine::GameObject& gun = scene.CreateObject(owner.name() + "Weapon", &owner);
    auto& weapon = gun.AddComponent<WeaponController>();
    weapon.user = user;
    weapon.effectNumber = content.effectNumber;
    // The weapons share the same template objects, so a change made to a template through one
    // weapon would show in the others.
    weapon.BulletTemplates = bullets;
    engine::GameObject& muzzle = scene.CreateObject(owner.name() + "FirePoint", &gun);
    muzzle.transform().SetLocalPosition(content.firePoint);
    weapon.FirePoint = &muzzle;
    // Each voice clip gets an audio source of its own. The two lists run in step, source i
    // belonging to clip i, so they must be extended together.
    for (const std::string& clip : content.voiceClips) {
        weapon.audioSources.push_back(&gun.AddComponent<engine::AudioSource>());
        weapon.audioClips.push_back(clip);
    }
    return weapon;
}

// A template because the player and the adjutants are separate types that happen to have the same
// two footstep fields. As with the voices, source i belongs to clip i.
template <class Soldier>
void AddFootsteps(engine::GameObject& object, Soldier& soldier, const std::vector<std::string>& clips) {
    for (const std::string& clip : clips) {
        soldier.footStepSources.push_back(&object.AddComponent<engine::AudioSource>());
        soldier.footStepClips.push_back(clip);
    }
}

// Builds the one zombie from which the spawner fills its pool. It stands under the inactive
// templates object, and the pointers set here (animator, collider, costumes, marker) lead to the
// template's own parts.
engine::GameObject& BuildEnemyTemplate(engine::Scene& scene, engine::GameObject& templates,
                                       const BattleContent& content, const VisualContent& looks) {
    engine::GameObject& zombie = scene.CreateObject("Zombie", &templates);
    zombie.SetLayer(content.enemyLayer);
    auto& enemy = zombie.AddComponent<EnemyController>();
    enemy.attackDistance = content.enemyAttackDistance;
    enemy.rotSpeed = content.enemyRotSpeed;
    // The animator is stored before the costumes are built, because each costume's look is
    // attached with it.
    enemy.anim = &zombie.AddComponent<engine::Animator>(MakeController("Zombie", content.enemyClips, "RunSpeed", true));
    auto& shape = zombie.AddComponent<engine::CapsuleCollider>();
    shape.radius = content.enemyColliderRadius;
    shape.height = content.enemyColliderHeight;
    shape.center = content.enemyColliderCenter;
    enemy.collider = &shape;
    // The costumes are children of the zombie and start hidden, so none shows until one is
    // switched on. Cloths and clothTints run in step: entry i of the tints is the colour of
    // costume i, and both follow the order of the battle data.
    for (const std::string& costume : content.enemyCostumes) {
        engine::GameObject& cloth = scene.CreateObject(costume, &zombie);
        cloth.SetActive(false);
        const VisualLook& look = VisualContent::Find(looks.zombieCostumes, costume, "zombieCostumes");
        look.AttachTo(cloth, enemy.anim);
        enemy.Cloths.push_back(&cloth);
        enemy.clothTints.push_back(look.tint);
    }
    enemy.bossTint = looks.bossTint;
    // The marker is a child of the zombie, so it moves along at its set height over the zombie's
    // origin. It starts hidden, and the enemy holds the pointer through which it can be shown.
    engine::GameObject& marker = scene.CreateObject("TargetMarker", &zombie);
    marker.transform().SetLocalPosition(glm::vec3(0.0f, content.enemyMarkerHeight, 0.0f));
    marker.SetActive(false);
    looks.targetMarker.AttachTo(marker);
    enemy.targetUI = &marker;
    return zombie;
}

// Builds a bar from two panels of the same size, the fill lying exactly on the back, so a full bar
// covers its background. The value label comes last and therefore lies over the fill. Without
// `label` the bar's t_Value is not touched here.
SoftBar& BuildBar(UiBuilder& ui, engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                  glm::vec2 position, glm::vec2 size, glm::vec4 color, bool label) {
    engine::GameObject& back = ui.Panel(name, parent, anchor, position, size, UiTheme::kBarBackColor);
    auto& bar = back.AddComponent<SoftBar>();
    engine::GameObject& fill = ui.Panel(name + "Fill", back, kCentre, glm::vec2(0.0f), size, color);
    bar.mainBar = fill.GetComponent<engine::Image>();
    // Horizontal fill lets the bar shrink along its length by a fraction, with no change to the
    // panel's size.
    bar.mainBar->SetFillMethod(engine::Image::FillMethod::Horizontal);
    if (label) {
        bar.t_Value = &ui.Label(name + "Value", back, "", kCentre, glm::vec2(0.0f), size, UiTheme::kDetailSize);
    }
    return bar;
}

// This bar carries no number and, unlike the ones fixed on the screen, gets a Billboard in
// `follow`; BuildBar leaves that field alone for the others.
engine::GameObject& BuildHealthBarTemplate(UiBuilder& ui, engine::GameObject& templates) {
    SoftBar& bar = BuildBar(ui, templates, "ZombieHpBar", kCentre, glm::vec2(0.0f), glm::vec2(90.0f, 10.0f),
                            UiTheme::kHealthColor, false);
    bar.follow = &bar.gameObject().AddComponent<Billboard>();
    return bar.gameObject();
}

engine::GameObject& BuildCoinTemplate(engine::Scene& scene, engine::GameObject& templates, const VisualLook& look) {
    // A few coins in a small ring that spins while the burst shows.
    constexpr int kCoins = 3;
    constexpr float kRingRadius = 0.35f;         // world units
    constexpr float kSpinDegreesPerSecond = 360.0f;
    engine::GameObject& burst = scene.CreateObject("CoinBurst", &templates);
    burst.AddComponent<CoinController>();
    burst.AddComponent<Rotator>().rotationSpeed = kSpinDegreesPerSecond;
    for (int i = 0; i < kCoins; ++i) {
        engine::GameObject& coin = scene.CreateObject("Coin", &burst);
        // A full turn split evenly: the three coins stand at 0, 120 and 240 degrees.
        const float angle = glm::two_pi<float>() * static_cast<float>(i) / kCoins;
        // The radius scales the whole vector, the height step included. Coin 0 lies at (0.35, 0,
        // 0) and coin 1 at about (-0.175, 0.05, 0.30), so each coin sits roughly 0.05 higher than
        // the one before.
        coin.transform().SetLocalPosition(glm::vec3(std::cos(angle), 0.15f * static_cast<float>(i), std::sin(angle)) *
                                          kRingRadius);
        look.AttachTo(coin);
    }
    return burst;
}

// Builds the spawner's part of the battle screen and stores each piece in the spawner: the stage
// selector, the boss button and bar, and the mission panel of the unknown area. The spawner must
// outlive the buttons, whose handlers keep a pointer to it.
void BuildSpawnerControls(UiBuilder& ui, engine::GameObject& canvas, Spawner& spawner) {
    engine::GameObject& regen = ui.Panel("RegenStage", canvas, UiBuilder::kTopLeft, glm::vec2(170.0f, -110.0f),
                                         glm::vec2(300.0f, 60.0f), UiTheme::kCard);
    Spawner* spawnerPtr = &spawner;
    ui.Button("RegenPrev", regen, "◀", glm::vec2(0.0f, 0.5f), glm::vec2(34.0f, 0.0f), glm::vec2(56.0f, 50.0f),
              [spawnerPtr] { spawnerPtr->RegenStagePrev(); });
    spawner.t_RegenStage = &ui.Label("RegenStageLevel", regen, "", kCentre, glm::vec2(0.0f), glm::vec2(160.0f, 50.0f), UiTheme::kButtonSize);
    ui.Button("RegenNext", regen, "▶", glm::vec2(1.0f, 0.5f), glm::vec2(-34.0f, 0.0f), glm::vec2(56.0f, 50.0f),
              [spawnerPtr] { spawnerPtr->RegenStageNext(); });
    spawner.regenStage_Go = &regen;

    engine::GameObject& bossButton = ui.Button("BossButton", canvas, "", kTopRight, glm::vec2(-120.0f, -110.0f),
                                               glm::vec2(200.0f, 60.0f), [spawnerPtr] { spawnerPtr->BossStart(); });
    // ui.Button returns the button object, so its caption is looked up among the children. The
    // next line uses the result without a test, hence the button must be built with a text even
    // though it starts empty.
    spawner.bossButtonTitle = bossButton.GetComponentInChildren<engine::Text>(true);
    spawner.bossButtonTitle->SetText("보스 소환");
    spawner.bossButton = &bossButton;

    spawner.bossHpBar = &BuildBar(ui, canvas, "BossHpBar", kTop, glm::vec2(0.0f, -70.0f), glm::vec2(640.0f, 28.0f),
                                  UiTheme::kBossColor, true);
    // The bar component sits on the back panel, so hiding that object hides the fill and the
    // number with it.
    spawner.bossHpBar->gameObject().SetActive(false);

    engine::GameObject& unknownPanel = ui.Panel("UnknownMission", canvas, UiBuilder::kTopLeft, kMissionPanelCentre,
                                                glm::vec2(kMissionPanelWidth, 130.0f), UiTheme::kCard);
    spawner.t_UnknownTitle = &ui.Label("UnknownMissionTitle", unknownPanel, "", kTop, glm::vec2(0.0f, -20.0f),
                                       glm::vec2(kMissionPanelWidth - 20.0f, 32.0f), UiTheme::kListSize);
    // A line and its check mark share the same height, 0 for the zombies and -36 for the boss.
    // Move both together, or the mark no longer stands beside its line.
    spawner.t_UnknownZombieCount = &ui.Label("UnknownZombieLine", unknownPanel, "", kCentre, glm::vec2(kMissionLineX, 0.0f),
                                             glm::vec2(kMissionLineWidth, 30.0f), UiTheme::kDetailSize);
    spawner.UnknownZombieCheckMark = &ui.Panel("UnknownZombieCheck", unknownPanel, kCentre, glm::vec2(kMissionCheckX, 0.0f),
                                               glm::vec2(22.0f, 22.0f), UiTheme::kCheckColor);
    spawner.t_UnknownBossCount = &ui.Label("UnknownBossLine", unknownPanel, "", kCentre, glm::vec2(kMissionLineX, -36.0f),
                                           glm::vec2(kMissionLineWidth, 30.0f), UiTheme::kDetailSize);
    spawner.UnknownBossCheckMark = &ui.Panel("UnknownBossCheck", unknownPanel, kCentre, glm::vec2(kMissionCheckX, -36.0f),
                                             glm::vec2(22.0f, 22.0f), UiTheme::kCheckColor);
    spawner.UnknownMissionPopup = &unknownPanel;
    // Hiding the panel hides its lines and check marks too; the marks are not switched off one by
    // one here.
    unknownPanel.SetActive(false);
}

// This panel has the same centre as the unknown area's mission panel, so the two would cover each
// other if both were shown. It is bound to the manager and not to the spawner.
void BuildBaseDefensePanel(UiBuilder& ui, engine::GameObject& canvas, BaseDefenseManager& defense) {
    engine::GameObject& panel = ui.Panel("BaseDefenseMission", canvas, UiBuilder::kTopLeft, kMissionPanelCentre,
                                         glm::vec2(kMissionPanelWidth, 100.0f), UiTheme::kCard);
    defense.t_MissionTitle = &ui.Label("BaseDefenseWave", panel, "1 웨이브", kTop, glm::vec2(0.0f, -22.0f),
                                       glm::vec2(kMissionPanelWidth - 20.0f, 32.0f), UiTheme::kListSize);
    defense.t_ZombieCount = &ui.Label("BaseDefenseZombieLine", panel, "", kCentre, glm::vec2(kMissionLineX, -12.0f),
                                      glm::vec2(kMissionLineWidth, 30.0f), UiTheme::kDetailSize);
    defense.ZombieCheckMark = &ui.Panel("BaseDefenseCheck", panel, kCentre, glm::vec2(kMissionCheckX, -12.0f),
                                        glm::vec2(22.0f, 22.0f), UiTheme::kCheckColor);
    defense.missionPopup = &panel;
    panel.SetActive(false);
}

// A result popup: a title, labelled total lines and a return button (bound by the return
// routines) beside a close button.
struct ReturnPopup {
    engine::GameObject* popup = nullptr;
    engine::Text* title = nullptr;
    // One label for each caption passed in, in the same order. The callers pick the labels out by
    // position, so a caption added in the middle shifts the positions after it.
    std::vector<engine::Text*> totals;
    engine::GameObject* closeButton = nullptr;
};

// A return button of a popup: a caption and what it runs.
struct ReturnAction {
    std::string caption;
    std::function<void()> run;
};

// Builds a hidden popup from a list of captions and a list of return actions, and returns pointers
// to the parts that the managers fill. The close button just hides the popup, whereas a return
// button runs the action given by the caller and does nothing to the popup itself.
ReturnPopup BuildReturnPopup(UiBuilder& ui, engine::GameObject& canvas, const std::string& name,
                             const std::vector<std::string>& lines, const std::vector<ReturnAction>& actions) {
    ReturnPopup built;
    engine::GameObject& popup = ui.Panel(name, canvas, kCentre, glm::vec2(0.0f), glm::vec2(720.0f, 420.0f), UiTheme::kScreen);
    built.popup = &popup;
    built.title = &ui.Label(name + "Title", popup, "", kTop, glm::vec2(0.0f, -44.0f), glm::vec2(680.0f, 56.0f), UiTheme::kHeadingSize);
    // The rows start 80 above the centre and go down by 50, so four lines lie at 80, 30, -20 and
    // -70. The buttons' upper edge is at -210 + 44 + 28 = -138, which leaves room for these four
    // but not for many more.
    float y = 80.0f;
    for (const std::string& line : lines) {
        // Rows share their object names, and so do the return buttons further down, so a lookup by
        // name cannot tell them apart. The pointers in `totals` can.
        ui.Label(name + "Name", popup, line, kCentre, glm::vec2(-120.0f, y), glm::vec2(220.0f, 40.0f), UiTheme::kBodySize);
        built.totals.push_back(&ui.Label(name + "Amount", popup, "0", kCentre, glm::vec2(120.0f, y),
                                         glm::vec2(220.0f, 40.0f), 22));
        y -= 50.0f;
    }
    engine::GameObject* popupPtr = &popup;
    built.closeButton = &ui.Button(name + "Close", popup, "닫기", kBottom, glm::vec2(-240.0f, 44.0f),
                                   glm::vec2(180.0f, 56.0f), [popupPtr] {
                                       GameSystem::instance().ButtonSound();
                                       popupPtr->SetActive(false);
                                   });
    // The close button covers x -330 to -150, the first return button -130 to 90 and the second
    // 105 to 325, within the popup's half width of 360. A third would be centred at 450 and hang
    // outside.
    float x = -20.0f;
    for (const ReturnAction& action : actions) {
        ui.Button(name + "Return", popup, action.caption, kBottom, glm::vec2(x, 44.0f), glm::vec2(220.0f, 56.0f),
                  action.run);
        x += 235.0f;
    }
    popup.SetActive(false);
    return built;
}

// Makes the three result popups, for the normal battle, the unknown area and the base defence, and
// hands each to the manager that fills it. The return buttons of all three call StageManager, each
// through its own routine.
void BuildReturnPopups(UiBuilder& ui, engine::GameObject& canvas) {
    StageManager& stages = StageManager::instance();
    StageManager* stagesPtr = &stages;
    const ReturnPopup normal =
        BuildReturnPopup(ui, canvas, "ReturnPopup", {"골드", "혈액샘플", "응축된힘", "주인의지도"},
                         {{"복귀", [stagesPtr] { stagesPtr->ReturnToBase(); }},
                          {"광고 보고 2배 복귀", [stagesPtr] { stagesPtr->ReturnToBase_AD(); }}});
    stages.returnPopup = normal.popup;
    stages.t_ReturnTitle = normal.title;
    // The positions follow the captions above. Here t_ReturnInsignia belongs to the third line,
    // 응축된힘, while the field of the same name in UnknownManager belongs to 주인의휘장, so go by the
    // caption and not by the field name.
    stages.t_ReturnGold = normal.totals[0];
    stages.t_ReturnBlood = normal.totals[1];
    stages.t_ReturnInsignia = normal.totals[2];
    stages.t_ReturMap = normal.totals[3];
    stages.returnCloseButton = normal.closeButton;

    UnknownManager& unknown = UnknownManager::instance();
    const ReturnPopup area = BuildReturnPopup(ui, canvas, "UnknownReturnPopup", {"혈액샘플", "응축된힘", "주인의휘장"},
                                              {{"복귀", [stagesPtr] { stagesPtr->UnknownReturnToBase(); }}});
    unknown.returnPopup = area.popup;
    unknown.t_ReturnTitle = area.title;
    unknown.t_ReturnBlood = area.totals[0];
    unknown.t_ReturnForce = area.totals[1];
    unknown.t_ReturnInsignia = area.totals[2];
    // This field receives the close button, not the button captioned 복귀.
    unknown.returnButton = area.closeButton;

    BaseDefenseManager& defense = BaseDefenseManager::instance();
    const ReturnPopup base = BuildReturnPopup(ui, canvas, "BaseDefenseReturnPopup", {"철광석", "주인의지도", "크리스탈"},
                                              {{"복귀", [stagesPtr] { stagesPtr->BaseDefenseToBase(); }}});
    defense.returnPopup = base.popup;
    defense.t_ReturnTitle = base.title;
    defense.t_ReturnIron = base.totals[0];
    defense.t_ReturnMap = base.totals[1];
    defense.t_ReturnCristal = base.totals[2];
    // As in the other two popups, the manager gets the close button; the return button is not
    // stored anywhere.
    defense.closeButton = base.closeButton;
}

// The battle screen's return button (the normal popup, or the mode's own) and the pause menu.
void BuildPauseControls(UiBuilder& ui, engine::GameObject& canvas) {
    StageManager& stages = StageManager::instance();
    StageManager* stagesPtr = &stages;
    ui.Button("ReturnButton", canvas, "복귀", kTopRight, glm::vec2(-70.0f, -40.0f), glm::vec2(120.0f, 52.0f), [stagesPtr] {
        GameSystem::instance().ButtonSound();
        stagesPtr->ReturnToBase_Popup(1);
    });
    // The popup is built before the pause button, because that button's handler needs the pointer
    // to it.
    engine::GameObject& popup = ui.Panel("PausePopup", canvas, kCentre, glm::vec2(0.0f), glm::vec2(480.0f, 300.0f),
                                         UiTheme::kScreen);
    ui.Label("PauseTitle", popup, "일시 정지", kTop, glm::vec2(0.0f, -44.0f), glm::vec2(400.0f, 56.0f), UiTheme::kTitleSize);
    engine::GameObject* popupPtr = &popup;
    // The visible popup and the paused state are separate things that the two handlers change
    // together. Code that hides this popup in another way must also call UnPause.
    ui.Button("PauseResume", popup, "계속하기", kCentre, glm::vec2(0.0f, -20.0f), glm::vec2(220.0f, 60.0f), [popupPtr] {
        GameSystem::instance().ButtonSound();
        popupPtr->SetActive(false);
        GameSystem::instance().UnPause();
    });
    popup.SetActive(false);
    stages.pausePopup = &popup;
    ui.Button("PauseButton", canvas, "II", kTopRight, glm::vec2(-170.0f, -40.0f), glm::vec2(64.0f, 52.0f), [popupPtr] {
        GameSystem::instance().ButtonSound();
        popupPtr->SetActive(true);
        GameSystem::instance().Pause();
    });
}

// Builds one adjutant at the top level of the scene, not below the player, so his position is his
// own. Both adjutants take the same numbers and differ in their name and in the `user` given to
// their weapon.
SoldierController& BuildAdjutant(engine::Scene& scene, const std::string& name, Users user,
                                 const BattleContent& content, const std::vector<ProjectileMover*>& bullets,
                                 const std::shared_ptr<const engine::AnimatorController>& controller,
                                 const VisualContent& looks) {
    engine::GameObject& object = scene.CreateObject(name);
    object.transform().SetPosition(content.adjutantHome);
    auto& soldier = object.AddComponent<SoldierController>();
    soldier.attackRange = content.adjutantAttackRange;
    soldier.attackSpeed = content.adjutantAttackSpeed;
    soldier.rotspeed = content.adjutantRotspeed;
    soldier.moveSpeed = content.adjutantMoveSpeed;
    soldier.zDistance = content.adjutantZDistance;
    soldier.xDistance = content.adjutantXDistance;
    // The player and both adjutants use one shared controller, which is constant; each has an
    // animator of its own to play it.
    soldier.anim = &object.AddComponent<engine::Animator>(controller);
    for (const VisualLook& look : looks.adjutants) soldier.kindLooks.push_back({look.key, look.tint});
    // The first look serves as the starting one, so `looks.adjutants` must hold at least one
    // entry: front() on an empty vector is undefined. ShowKind comes after this line, when the
    // list of looks and the visual are both in place.
    soldier.visual = &looks.adjutants.front().AttachTo(object, soldier.anim);
    soldier.ShowKind();
    AddFootsteps(object, soldier, content.adjutantFootstepClips);
    soldier.weapon = &BuildWeapon(scene, object, content.adjutantWeapon, user, bullets);
    // Starts inactive, like the turret; the player holds the pointer through which he can be
    // brought in.
    object.SetActive(false);
    return soldier;
}

}  // namespace

// Needs the instances of StageManager, UnknownManager, BaseDefenseManager and GameSystem to exist
// already, since their fields are filled here. A second call would build a second field and
// overwrite those pointers.
void BattleField::Build(engine::Scene& scene, UiBuilder& ui, const BattleContent& content, const VisualContent& looks) {
    engine::PhysicsWorld& physics = scene.physics();
    // Only bullets touch zombies; nothing else touches anything.
    for (int layer = 0; layer < engine::PhysicsWorld::kLayerCount; ++layer) {
        // Sets the whole row of both layers, with the one shared pair switched on. With enemy
        // layer 8 and projectile layer 9, bullets meet layer 8 alone and zombies layer 9 alone, so
        // zombies do not collide with each other. Pairs that involve neither layer keep the
        // setting they had.
        physics.SetLayerCollision(content.projectileLayer, layer, layer == content.enemyLayer);
        physics.SetLayerCollision(content.enemyLayer, layer, layer == content.projectileLayer);
    }

    // Parent of the objects that serve as patterns. Because it is inactive, the originals below it
    // are not part of the fight, whatever their own active flag says.
    engine::GameObject& templates = scene.CreateObject("Templates");
    templates.SetActive(false);
    // The bullets come first because the weapons of the player, the adjutants and the turret take
    // this list when they are built.
    const std::vector<ProjectileMover*> bullets = BuildBullets(scene, templates, content, looks);
    engine::GameObject& zombieTemplate = BuildEnemyTemplate(scene, templates, content, looks);
    engine::GameObject& barTemplate = BuildHealthBarTemplate(ui, templates);
    engine::GameObject& coinTemplate = BuildCoinTemplate(scene, templates, looks.coin);

    engine::GameObject& battleCanvas = ui.Canvas("BattleCanvas", 1);
    engine::GameObject& controllerCanvas = ui.Canvas("ControllerCanvas", 2);
    // The Canvas component is switched off, not the object, and StageManager keeps the component
    // so that it can switch the screen on again.
    battleCanvas.GetComponent<engine::Canvas>()->SetEnabled(false);
    controllerCanvas.GetComponent<engine::Canvas>()->SetEnabled(false);
    StageManager::instance().battleCanvas = battleCanvas.GetComponent<engine::Canvas>();
    StageManager::instance().ControllerCavas = controllerCanvas.GetComponent<engine::Canvas>();
    // With its centre at (180, 180) and a size of 240 the stick's field spans 60 to 300 both ways
    // from the bottom-left corner. It feeds the axis named "Move", so code that reads the stick
    // must use the same name.
    ui.Panel("Joystick", controllerCanvas, glm::vec2(0.0f, 0.0f), glm::vec2(180.0f, 180.0f), glm::vec2(240.0f, 240.0f),
             UiTheme::kBarBackColor)
        .AddComponent<engine::VirtualJoystick>()
        .SetAxis("Move");

    // A node without size in the middle of the battle canvas that carries the pool of zombie
    // health bars. The pool takes its count from the battle data and its pattern from the template
    // built above.
    engine::GameObject& barPool = ui.Node("EnemyHpBars", battleCanvas, kCentre, glm::vec2(0.0f), glm::vec2(0.0f));
    auto& hpBars = barPool.AddComponent<EnemyHpBar>();
    hpBars.pool_Count = content.healthBarPool;
    hpBars.barTemplate = &barTemplate;

    engine::GameObject& coinPool = scene.CreateObject("CoinVFX");
    auto& coins = coinPool.AddComponent<CoinVFX>();
    coins.pool_Count = content.coinPool;
    coins.coinTemplate = &coinTemplate;

    // The player comes before the spawner's pool is filled so that every enemy placed can tell him.
    engine::GameObject& playerObject = scene.CreateObject("Player");
    auto& player = playerObject.AddComponent<PlayerController>();
    player.maxHp = content.playerMaxHp;
    player.attackRange = content.playerAttackRange;
    player.attackSpeed = content.playerAttackSpeed;
    player.rotspeed = content.playerRotspeed;
    player.moveSpeed = content.playerMoveSpeed;
    const auto soldierController = MakeController("Soldier", content.playerClips, "AttackSpeed", false);
    // The animator is stored before the look is attached, because AttachTo is handed it.
    player.anim = &playerObject.AddComponent<engine::Animator>(soldierController);
    looks.player.AttachTo(playerObject, player.anim);
    AddFootsteps(playerObject, player, content.playerFootstepClips);
    // The `user` value tells this weapon's owner apart from the two adjutants and the turret,
    // which are built through the same function.
    player.weapon = &BuildWeapon(scene, playerObject, content.playerWeapon, Users::플레이어, bullets);
    player.hpBar = &BuildBar(ui, battleCanvas, "PlayerHpBar", kBottom, glm::vec2(0.0f, 40.0f), glm::vec2(420.0f, 26.0f),
                             UiTheme::kHealthColor, true);
    // The potion clock covers y 155 to 245 above the bottom edge, and the button below it, centred
    // at 90 and 64 high, covers 58 to 122, so they do not overlap.
    engine::GameObject& potion = ui.Panel("DamagePotion", battleCanvas, kBottomRight, glm::vec2(-90.0f, 200.0f),
                                          glm::vec2(90.0f, 90.0f), UiTheme::kPotionColor);
    player.damagePotionTime = potion.GetComponent<engine::Image>();
    // Radial fill lets the panel empty like a clock face. The label on top of it is a child, so
    // hiding the panel hides both.
    player.damagePotionTime->SetFillMethod(engine::Image::FillMethod::Radial);
    player.t_DamagePotionTime = &ui.Label("DamagePotionTime", potion, "", kCentre, glm::vec2(0.0f),
                                          glm::vec2(90.0f, 90.0f), UiTheme::kHeadingSize);
    potion.SetActive(false);
    PlayerController* playerPtr = &player;
    ui.Button("DamagePotionButton", battleCanvas, "공격력 포션", kBottomRight, glm::vec2(-90.0f, 90.0f),
              glm::vec2(150.0f, 64.0f), [playerPtr] {
                  GameSystem::instance().ButtonSound();
                  playerPtr->DamageX2();
              });

    // Both start at the same home position and inactive. Each is stored in a field of its own on
    // the player.
    player.soldier = &BuildAdjutant(scene, "Adjutant", Users::부관, content, bullets, soldierController, looks);
    player.soldier_2 = &BuildAdjutant(scene, "Adjutant2", Users::부관2, content, bullets, soldierController, looks);

    engine::GameObject& turretObject = scene.CreateObject("Turret");
    turretObject.transform().SetPosition(content.turretPosition);
    auto& turret = turretObject.AddComponent<TurretController>();
    looks.turretBase.AttachTo(turretObject);
    turret.attackRange = content.turretAttackRange;
    turret.attackSpeed = content.turretAttackSpeed;
    engine::GameObject& head = scene.CreateObject("TurretHead", &turretObject);
    head.transform().SetLocalPosition(glm::vec3(0.0f, content.turretHeadHeight, 0.0f));
    turret.head = &head.transform();
    looks.turretHead.AttachTo(head);
    // The gun hangs on the head and not on the base, so it turns with the head. Its objects are
    // therefore named "TurretHeadWeapon" and "TurretHeadFirePoint".
    turret.weapon = &BuildWeapon(scene, head, content.turretWeapon, Users::터렛, bullets);
    turretObject.SetActive(false);
    player.turret = &turret;

    engine::GameObject& spawnerObject = scene.CreateObject("Spawner");
    auto& spawner = spawnerObject.AddComponent<Spawner>();
    spawner.zombie = &zombieTemplate;
    spawner.pool_Count = content.enemyPool;
    // The player exists by now, so the spawner can be given its target before its controls are
    // built.
    spawner.target = &player;
    BuildSpawnerControls(ui, battleCanvas, spawner);
    BuildBaseDefensePanel(ui, battleCanvas, BaseDefenseManager::instance());

    // Covers the full 1280×720 screen. Later elements of a canvas lie over earlier ones, so the
    // fade hides the bars and mission panels built before it, while the popups and the pause
    // controls built after it stay in front.
    engine::GameObject& fade = ui.Panel("BossFade", battleCanvas, kCentre, glm::vec2(0.0f), glm::vec2(1280.0f, 720.0f),
                                        UiTheme::kFadeColor);
    fade.SetActive(false);
    spawner.fade = &fade;
    BuildReturnPopups(ui, battleCanvas);
    BuildPauseControls(ui, battleCanvas);

    // The base-defence field: the fence around the ground the player may walk on, shown only in
    // that mode.
    engine::GameObject& defenceMap = scene.CreateObject("BaseDefenseMap");
    // Hidden at first and handed to the manager. The object must exist before the surroundings are
    // built, because they receive it together with the player's transform.
    defenceMap.SetActive(false);
    BaseDefenseManager::instance().map = &defenceMap;
    BattleSurroundings::Build(scene, looks, playerObject.transform(), defenceMap);

    GameSystem& system = GameSystem::instance();
    // Without a main camera this step is skipped: the field is still built, and GameSystem's
    // cameraController keeps the value it had.
    if (system.mainCam != nullptr) {
        engine::GameObject& cameraObject = system.mainCam->gameObject();
        auto& follower = cameraObject.AddComponent<CameraController>();
        // The follower gets the same offset that places the camera below, so its first step does
        // not pull the camera away from where it was put.
        follower.start_x = content.cameraOffset.x;
        follower.start_y = content.cameraOffset.y;
        follower.start_z = content.cameraOffset.z;
        follower.moveSpeed = content.cameraMoveSpeed;
        follower.player = &playerObject.transform();
        system.cameraController = &follower;
        // The camera looks at the player from its offset; following keeps the offset, so the
        // direction never changes.
        cameraObject.transform().SetPosition(playerObject.transform().position() + content.cameraOffset);
        // The camera stands at the player plus the offset, so the way back to him is the negated
        // offset: (0, 10, -6) gives the direction (0, -10, 6), down and forward. The offset must
        // not be zero or point straight up, because no direction can then be worked out against
        // the up vector.
        cameraObject.transform().SetRotation(engine::LookRotation(-content.cameraOffset, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
}
