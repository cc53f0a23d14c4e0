/*
 * Drives the visual side of a battle through a test scene: pooled health bars and coin bursts, the
 * billboard that places a bar on screen, the camera follower, a rotator and two effect showcases.
 * A fixture creates its objects, fills in the public fields and only then calls Begin on the
 * harness. The tests then call the components directly, or let time pass with Frames and Seconds,
 * and look at the state left behind. Both pools answer to one shared rule: the ready and the used
 * list together hold each object exactly once. Templates stay inactive, and the clones made from
 * them are what gets checked.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "battle/Billboard.h"
#include "battle/CameraController.h"
#include "battle/CoinController.h"
#include "battle/CoinVFX.h"
#include "battle/EnemyController.h"
#include "battle/EnemyHpBar.h"
#include "battle/Magic_Coins_And_Stars.h"
#include "battle/Rotator.h"
#include "battle/SelectionBases_EffectList.h"
#include "battle/SoftBar.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MathUtil.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "support/GameHarness.h"
#include "ui/GameSystem.h"

namespace {

using testing_support::GameHarness;

// Absolute and applied to each axis. Checks that follow many eased or rotated frames pass a looser
// 1e-3 instead, because rounding adds up over the steps.
constexpr float kTolerance = 1e-4f;

// Compares axis by axis, so a failure tells which one is off.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool Contains(const std::vector<engine::GameObject*>& list, const engine::GameObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

// Every object of the pool is in exactly one list; free ones are hidden, used ones shown.
void ExpectPoolInvariant(const std::vector<engine::GameObject*>& all, const std::vector<engine::GameObject*>& ready,
                         const std::vector<engine::GameObject*>& using_) {
    // The total rules out foreign objects in the lists, which the loop below would not notice. The
    // loop in turn catches what the total cannot: one object listed twice while another is
    // missing.
    EXPECT_EQ(ready.size() + using_.size(), all.size());
    for (const engine::GameObject* object : all) {
        const auto inReady = std::count(ready.begin(), ready.end(), object);
        const auto inUse = std::count(using_.begin(), using_.end(), object);
        EXPECT_EQ(inReady + inUse, 1) << object->name();
        EXPECT_EQ(object->activeSelf(), inUse == 1) << object->name();
    }
}

// A zombie that never wakes: the pools only read its position.
EnemyController& SleepingEnemy(engine::Scene& scene, glm::vec3 position) {
    // The object is switched off before the component is added. In the other order the enemy would
    // join an active object and could wake.
    engine::GameObject& object = scene.CreateObject("enemy");
    object.SetActive(false);
    object.transform().SetPosition(position);
    return object.AddComponent<EnemyController>();
}

// Health bars ---------------------------------------------------------------------------------

class EnemyHpBarTest : public ::testing::Test {
protected:
    // The count differs from test to test and has to be set before Begin, so each test calls this
    // itself instead of leaving it to a constructor. The pool must be filled by the time it
    // returns.
    void Build(int count) {
        barTemplate_ = &h_.scene().CreateObject("bar");
        barTemplate_->AddComponent<engine::RectTransform>();
        auto& billboard = barTemplate_->AddComponent<Billboard>();
        // This points at the template's own billboard. Cloning has to redirect the reference to
        // the clone's billboard, otherwise the bars would all follow through the template.
        barTemplate_->AddComponent<SoftBar>().follow = &billboard;
        barTemplate_->SetActive(false);
        poolObject_ = &h_.scene().CreateObject("EnemyHpBar");
        pool_ = &poolObject_->AddComponent<EnemyHpBar>();
        pool_->pool_Count = count;
        pool_->barTemplate = barTemplate_;
        enemy_ = &SleepingEnemy(h_.scene(), glm::vec3(0.0f));
        h_.Begin();
    }
    void ExpectInvariant() const { ExpectPoolInvariant(pool_->m_hpBarList, pool_->ReadyList, pool_->UsingList); }

    // Gives access to the scene that the objects below are created in. The raw pointers are only
    // borrowed and are not deleted here.
    GameHarness h_;
    engine::GameObject* barTemplate_ = nullptr;
    engine::GameObject* poolObject_ = nullptr;
    EnemyHpBar* pool_ = nullptr;
    EnemyController* enemy_ = nullptr;
};

TEST_F(EnemyHpBarTest, BuildsHiddenChildBarsFromTheTemplate) {
    Build(3);
    ASSERT_EQ(pool_->m_hpBarList.size(), 3u);
    // Comparing the vectors checks the order too: the bar built first is the first in line.
    EXPECT_EQ(pool_->ReadyList, pool_->m_hpBarList);
    EXPECT_TRUE(pool_->UsingList.empty());
    for (engine::GameObject* bar : pool_->m_hpBarList) {
        EXPECT_NE(bar, barTemplate_);
        EXPECT_EQ(bar->parent(), poolObject_);
        EXPECT_FALSE(bar->activeSelf());
        // Each bar follows with its own billboard, not the template's.
        const auto* softBar = bar->GetComponent<SoftBar>();
        ASSERT_NE(softBar, nullptr);
        EXPECT_EQ(softBar->follow, bar->GetComponent<Billboard>());
    }
    ExpectInvariant();
}

TEST_F(EnemyHpBarTest, HandsOutAndTakesBackFirstInFirstOut) {
    Build(3);
    // A copy, so the expected order stays fixed whatever the pool does to its own list.
    const std::vector<engine::GameObject*> bars = pool_->m_hpBarList;
    SoftBar* first = pool_->HpBarSet(*enemy_);
    SoftBar* second = pool_->HpBarSet(*enemy_);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&first->gameObject(), bars[0]);
    EXPECT_EQ(&second->gameObject(), bars[1]);
    EXPECT_TRUE(bars[0]->activeSelf());
    ExpectInvariant();

    // After two hand-outs only bar 2 is ready. Giving back 1 and then 0 must append them in that
    // order, so 2, 1, 0 results. A pool that sorted by index or put returned bars in front would
    // end up with 0, 1, 2.
    pool_->ObjectReUse(*bars[1]);
    pool_->ObjectReUse(*bars[0]);
    EXPECT_EQ(pool_->ReadyList, (std::vector<engine::GameObject*>{bars[2], bars[1], bars[0]}));
    ExpectInvariant();
}

TEST_F(EnemyHpBarTest, BarGivenBackTwiceIsFreeOnceAndHandedOutOnce) {
    Build(2);
    SoftBar* bar = pool_->HpBarSet(*enemy_);
    ASSERT_NE(bar, nullptr);
    engine::GameObject& object = bar->gameObject();
    // At the zombie's death, and again when the field is cleared within the next 1.2 seconds.
    pool_->ObjectReUse(object);
    pool_->ObjectReUse(object);
    EXPECT_EQ(std::count(pool_->ReadyList.begin(), pool_->ReadyList.end(), &object), 1);
    EXPECT_FALSE(object.activeSelf());
    ExpectInvariant();

    // Empties the pool until it answers null. Two bars exist, so a bar listed twice as ready would
    // show up here as a third hand-out.
    std::vector<engine::GameObject*> handedOut;
    while (SoftBar* next = pool_->HpBarSet(*enemy_)) handedOut.push_back(&next->gameObject());
    EXPECT_EQ(handedOut.size(), 2u);
    EXPECT_EQ(std::count(handedOut.begin(), handedOut.end(), &object), 1);
    ExpectInvariant();
}

// The pool does not grow on demand. With a count of 1 the second request yields null, which
// callers have to expect, and the bar already in use stays in use.
TEST_F(EnemyHpBarTest, EmptyPoolHandsOutNoBar) {
    Build(1);
    ASSERT_NE(pool_->HpBarSet(*enemy_), nullptr);
    EXPECT_EQ(pool_->HpBarSet(*enemy_), nullptr);
    ExpectInvariant();
}

// Zero is a legal count: nothing is built, and already the first request returns null.
TEST_F(EnemyHpBarTest, PoolWithoutBarsHandsOutNone) {
    Build(0);
    EXPECT_TRUE(pool_->m_hpBarList.empty());
    EXPECT_EQ(pool_->HpBarSet(*enemy_), nullptr);
}

// Billboard -----------------------------------------------------------------------------------

class BillboardTest : public ::testing::Test {
protected:
    BillboardTest() {
        engine::Scene& scene = h_.scene();
        engine::GameObject& cameraObject = scene.CreateObject("camera");
        cameraObject.transform().SetPosition(glm::vec3(0.0f, 8.0f, -10.0f));
        cameraObject.transform().LookAt(glm::vec3(0.0f));
        camera_ = &cameraObject.AddComponent<engine::Camera>();
        // The billboard is handed no camera of its own; the only reference given out is the one in
        // GameSystem.
        scene.CreateObject("GameSystem").AddComponent<GameSystem>().mainCam = camera_;
        target_ = &scene.CreateObject("zombie");
        target_->transform().SetPosition(glm::vec3(2.0f, 0.0f, 3.0f));
        engine::GameObject& bar = scene.CreateObject("bar");
        rect_ = &bar.AddComponent<engine::RectTransform>();
        // A place away from zero, so that a billboard without a target which reset or moved the
        // bar would be noticed.
        rect_->SetAnchoredPosition(glm::vec2(5.0f, 7.0f));
        billboard_ = &bar.AddComponent<Billboard>();
        h_.Begin();
    }
    // Raises the target's world position by the hover height and projects it with the same camera,
    // dropping the depth. It reads the current position, so it must be called again after the
    // target has moved.
    glm::vec2 ExpectedScreenPoint() const {
        const glm::vec3 above = target_->transform().position() + glm::vec3(0.0f, Billboard::kHoverHeight, 0.0f);
        return glm::vec2(camera_->WorldToScreenPoint(above));
    }
    // Measures the resulting rectangle on screen, not the anchored position, so what counts is
    // where the bar really ends up.
    void ExpectPivotAt(glm::vec2 expected) const {
        const glm::vec2 pivot = rect_->screenRect().center();  // the pivot is the centre
        EXPECT_NEAR(pivot.x, expected.x, 1e-2f);
        EXPECT_NEAR(pivot.y, expected.y, 1e-2f);
    }

    GameHarness h_;
    engine::Camera* camera_ = nullptr;
    engine::GameObject* target_ = nullptr;
    engine::RectTransform* rect_ = nullptr;
    Billboard* billboard_ = nullptr;
};

TEST_F(BillboardTest, HoversOverItsTargetOnScreen) {
    billboard_->target = &target_->transform();
    h_.Frames(1);
    ExpectPivotAt(ExpectedScreenPoint());

    // The second place differs on all three axes. A billboard that placed the bar only once, when
    // it got its target, would fail here.
    target_->transform().SetPosition(glm::vec3(-1.0f, 0.5f, 1.0f));
    h_.Frames(1);
    const glm::vec2 moved = ExpectedScreenPoint();
    ExpectPivotAt(moved);
    // The hover height lifts the bar on screen above the zombie's origin.
    EXPECT_GT(moved.y, camera_->WorldToScreenPoint(target_->transform().position()).y);
}

// A null target is a normal state. The anchored position is compared exactly because nothing may
// write to it: the fixture's (5, 7) has to survive three frames unchanged.
TEST_F(BillboardTest, StaysWhereItIsWithoutTarget) {
    const glm::vec2 before = rect_->screenRect().center();
    h_.Frames(3);
    EXPECT_EQ(rect_->anchoredPosition(), glm::vec2(5.0f, 7.0f));
    ExpectPivotAt(before);
}

// Coin effects --------------------------------------------------------------------------------

class CoinVFXTest : public ::testing::Test {
protected:
    CoinVFXTest() {
        engine::Scene& scene = h_.scene();
        coinTemplate_ = &scene.CreateObject("coin");
        coinTemplate_->AddComponent<CoinController>();
        coinTemplate_->SetActive(false);
        poolObject_ = &scene.CreateObject("CoinVFX");
        pool_ = &poolObject_->AddComponent<CoinVFX>();
        pool_->pool_Count = 2;
        pool_->coinTemplate = coinTemplate_;
        // x and z differ from each other, so swapped axes would show. The height 0.2 is not
        // carried over to the effect, which is expected at kCoinHeight.
        enemy_ = &SleepingEnemy(scene, glm::vec3(4.0f, 0.2f, -3.0f));
        h_.Begin();
    }
    void ExpectInvariant() const { ExpectPoolInvariant(pool_->coin_List, pool_->ReadyList, pool_->UsingList); }

    GameHarness h_;
    engine::GameObject* coinTemplate_ = nullptr;
    engine::GameObject* poolObject_ = nullptr;
    CoinVFX* pool_ = nullptr;
    EnemyController* enemy_ = nullptr;
};

TEST_F(CoinVFXTest, BuildsHiddenChildEffects) {
    ASSERT_EQ(pool_->coin_List.size(), 2u);
    EXPECT_EQ(pool_->ReadyList, pool_->coin_List);
    for (engine::GameObject* coin : pool_->coin_List) EXPECT_EQ(coin->parent(), poolObject_);
    ExpectInvariant();
    // Hidden at once, so none of them takes itself back later.
    h_.Seconds(1.5f);
    EXPECT_EQ(pool_->ReadyList, pool_->coin_List);
}

TEST_F(CoinVFXTest, BurstsAtFixedHeightOverTheEnemyAndReturnsAfterOneSecond) {
    // Relies on the pool serving from the front: this is the effect that CoinSet has to take.
    engine::GameObject* coin = pool_->ReadyList.front();
    pool_->CoinSet(*enemy_);
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_TRUE(Contains(pool_->UsingList, coin));
    ExpectNear(coin->transform().position(), glm::vec3(4.0f, CoinVFX::kCoinHeight, -3.0f));
    ExpectInvariant();

    // The checks at 0.9 and 1.1 seconds enclose the one-second life without depending on the exact
    // frame in which it ends.
    h_.Seconds(0.9f);
    EXPECT_TRUE(coin->activeSelf());
    h_.Seconds(0.2f);
    EXPECT_FALSE(coin->activeSelf());
    // It queues up behind the effect that has not been used yet, so the two take turns.
    EXPECT_EQ(pool_->ReadyList.back(), coin);
    ExpectInvariant();
}

TEST_F(CoinVFXTest, EmptyPoolPlacesNoEffect) {
    pool_->CoinSet(*enemy_);
    pool_->CoinSet(*enemy_);
    // Both effects are running now. The third call has to leave this list as it is, neither adding
    // an entry nor recycling a burst that is still showing.
    const std::vector<engine::GameObject*> inUse = pool_->UsingList;
    pool_->CoinSet(*enemy_);
    EXPECT_EQ(pool_->UsingList, inUse);
    EXPECT_TRUE(pool_->ReadyList.empty());
    ExpectInvariant();
}

TEST_F(CoinVFXTest, EffectGivenBackTwiceIsFreeOnce) {
    engine::GameObject* coin = pool_->ReadyList.front();
    pool_->CoinSet(*enemy_);
    pool_->ObjectReUse(*coin);
    pool_->ObjectReUse(*coin);
    EXPECT_EQ(std::count(pool_->ReadyList.begin(), pool_->ReadyList.end(), coin), 1);
    ExpectInvariant();
    // Taken back early, it no longer returns itself a second later.
    h_.Seconds(1.5f);
    EXPECT_EQ(std::count(pool_->ReadyList.begin(), pool_->ReadyList.end(), coin), 1);
    ExpectInvariant();
}

// Camera follower -----------------------------------------------------------------------------

class CameraControllerTest : public ::testing::Test {
protected:
    CameraControllerTest() {
        engine::Scene& scene = h_.scene();
        player_ = &scene.CreateObject("player");
        camera_ = &scene.CreateObject("camera");
        camera_->AddComponent<engine::Camera>();
        follower_ = &camera_->AddComponent<CameraController>();
        follower_->start_x = 0.0f;
        follower_->start_y = 6.0f;
        follower_->start_z = -5.0f;
        follower_->player = &player_->transform();
        system_ = &scene.CreateObject("GameSystem").AddComponent<GameSystem>();
        // CameraFollowOff and CameraFollowOn are called on the GameSystem, so it needs this link
        // to reach the follower.
        system_->cameraController = follower_;
        h_.Begin();
    }

    GameHarness h_;
    engine::GameObject* player_ = nullptr;
    engine::GameObject* camera_ = nullptr;
    CameraController* follower_ = nullptr;
    GameSystem* system_ = nullptr;
};

TEST_F(CameraControllerTest, InitializePutsTheCameraAtTheOffset) {
    // The player stands away from the origin to show that Initialize goes to the bare offset.
    // Adding the player's position would give (3, 6, -2) instead.
    player_->transform().SetPosition(glm::vec3(3.0f, 0.0f, 3.0f));
    follower_->Initialize();
    ExpectNear(camera_->transform().position(), glm::vec3(0.0f, 6.0f, -5.0f));
}

TEST_F(CameraControllerTest, EasesTowardThePlayerByFrameTimeTimesSpeed) {
    follower_->Initialize();
    player_->transform().SetPosition(glm::vec3(2.0f, 0.0f, 1.0f));
    h_.Frames(1);
    // One 1/60 s frame at speed 5 closes a twelfth of the gap to (2, 6, -4).
    const float share = GameHarness::kFrame * 5.0f;
    // The share is 1/12, so x goes from 0 to about 0.167 and z from -5 to about -4.917. The height
    // already matches and does not change.
    ExpectNear(camera_->transform().position(), glm::vec3(2.0f * share, 6.0f, -5.0f + share));
    // Easing only ever approaches its goal. Each frame leaves 11/12 of the gap, and after 180
    // frames that is less than a millionth of it, far inside the tolerance.
    h_.Seconds(3.0f);
    ExpectNear(camera_->transform().position(), glm::vec3(2.0f, 6.0f, -4.0f), 1e-3f);
}

TEST_F(CameraControllerTest, StaysPutWhileFollowIsOff) {
    follower_->Initialize();
    system_->CameraFollowOff();
    player_->transform().SetPosition(glm::vec3(2.0f, 0.0f, 1.0f));
    // With following on, a second would close more than 99 percent of the gap, so a switch that
    // did not work could not go unnoticed.
    h_.Seconds(1.0f);
    ExpectNear(camera_->transform().position(), glm::vec3(0.0f, 6.0f, -5.0f));

    system_->CameraFollowOn();
    h_.Frames(1);
    // Only the fact that it moves again matters here; the size of a step is covered by the easing
    // test.
    EXPECT_GT(camera_->transform().position().x, 0.0f);
}

// Decorations ---------------------------------------------------------------------------------

TEST(RotatorTest, TurnsAboutItsOwnDownwardAxis) {
    GameHarness h;
    engine::GameObject& object = h.scene().CreateObject("spinner");
    // Tipped forward, so its own up axis is the world's +z and differs from the world's up.
    object.transform().SetRotation(glm::angleAxis(glm::radians(90.0f), engine::kRight));
    object.AddComponent<Rotator>().rotationSpeed = 90.0f;
    h.Begin();
    // Thirty frames of 1/60 second each.
    h.Frames(30);
    // Half a second at 90 degrees per second: 45 degrees, its up axis untouched.
    const glm::vec3 turnedForward =
        glm::angleAxis(glm::radians(90.0f), engine::kRight) *
        (glm::angleAxis(glm::radians(45.0f), -engine::kUp) * engine::kForward);
    // The rightmost rotation acts first: forward is spun in the object's own frame and tipped
    // afterwards. The reverse order would describe a turn about the world's up axis.
    ExpectNear(object.transform().forward(), turnedForward, 1e-3f);
    // A spin about the world's up would swing this axis away from +z, so this check tells the two
    // kinds of turn apart.
    ExpectNear(object.transform().up(), glm::vec3(0.0f, 0.0f, 1.0f), 1e-3f);
}

// Uses two plain objects as effects. Neither is switched off here, yet the test expects both to be
// hidden once Begin has run.
class MagicCoinsAndStarsTest : public ::testing::Test {
protected:
    MagicCoinsAndStarsTest() {
        engine::Scene& scene = h_.scene();
        stars_ = &scene.CreateObject("stars");
        coins_ = &scene.CreateObject("coins");
        show_ = &scene.CreateObject("showcase").AddComponent<Magic_Coins_And_Stars>();
        show_->starsFX = stars_;
        show_->coinFX = coins_;
        h_.Begin();
    }
    // One frame with the button pressed, then released.
    void Press(int mouseButton) {
        // The button is down for exactly one frame. The release is set without a frame of its own,
        // so it takes effect in the next frame that runs; time must pass before another press can
        // count as a new one.
        h_.runtime().input().SetMouseButton(mouseButton, true);
        h_.Frames(1);
        h_.runtime().input().SetMouseButton(mouseButton, false);
    }

    GameHarness h_;
    engine::GameObject* stars_ = nullptr;
    engine::GameObject* coins_ = nullptr;
    Magic_Coins_And_Stars* show_ = nullptr;
};

TEST_F(MagicCoinsAndStarsTest, EachButtonShowsItsEffectForThreeSecondsWithoutRelaunch) {
    EXPECT_FALSE(stars_->activeSelf());
    EXPECT_FALSE(coins_->activeSelf());

    struct Case {
        int mouseButton;  // 0 is "Fire1", 1 is "Fire2"
        engine::GameObject* effect;
        engine::GameObject* other;
        // A pointer to member lets the same loop read either starsActive or coinsActive from the
        // showcase.
        bool Magic_Coins_And_Stars::*active;
    };
    // Both cases run one after the other on the same showcase, so each has to end with its effect
    // hidden for the next to start clean.
    for (const Case& c : {Case{0, stars_, coins_, &Magic_Coins_And_Stars::starsActive},
                          Case{1, coins_, stars_, &Magic_Coins_And_Stars::coinsActive}}) {
        SCOPED_TRACE(c.mouseButton);
        Press(c.mouseButton);
        EXPECT_TRUE(c.effect->activeSelf());
        EXPECT_TRUE(show_->*c.active);
        EXPECT_FALSE(c.other->activeSelf());
        // Pressed again while it shows: ignored, so the first launch alone decides the end.
        h_.Seconds(1.0f);
        Press(c.mouseButton);
        // About 2.9 seconds have passed since the launch at the end of this wait, and about 3.1
        // after the next one. Had the second press restarted the effect, it would still be showing
        // until about 4.0.
        h_.Seconds(1.9f);
        EXPECT_TRUE(c.effect->activeSelf());
        h_.Seconds(0.2f);
        EXPECT_FALSE(c.effect->activeSelf());
        EXPECT_FALSE(show_->*c.active);
        // A fresh press after the end launches anew and is not cut short by the ignored one.
        h_.Seconds(0.5f);
        // This launch comes at about 3.6 seconds. An end scheduled by the ignored press would fall
        // at about 4.0, within the following one-second wait, and hide the effect too early.
        Press(c.mouseButton);
        h_.Seconds(1.0f);
        EXPECT_TRUE(c.effect->activeSelf());
        h_.Seconds(2.2f);
        EXPECT_FALSE(c.effect->activeSelf());
    }
}

// Marks the effect objects so that the test can find their clones in the scene.
class EffectMark : public engine::Cloneable<EffectMark, engine::Behaviour> {};

// The three level templates share one name, so clones are told apart by the template they came
// from and not by name.
class SelectionBasesTest : public ::testing::Test {
protected:
    SelectionBasesTest() {
        engine::Scene& scene = h_.scene();
        for (int i = 0; i < 3; ++i) levels_.push_back(&Template("level"));
        levelUp_ = &Template("levelUp");
        spawn_ = &scene.CreateObject("spawn");
        // Position and rotation both differ from the defaults, so an effect that took over only
        // one of them would be noticed.
        spawn_->transform().SetPositionAndRotation(glm::vec3(1.0f, 2.0f, 3.0f),
                                                   glm::angleAxis(glm::radians(30.0f), engine::kUp));
        host_ = &scene.CreateObject("effects");
        effects_ = &host_->AddComponent<SelectionBases_EffectList>();
        effects_->levelEffects = levels_;
        effects_->levelUpEffect = levelUp_;
        effects_->spawnPoint = spawn_;
        h_.Begin();
    }
    // The mark sits on the template so that its clones carry it too. The template itself stays
    // inactive and must not show up as an effect.
    engine::GameObject& Template(const char* name) {
        engine::GameObject& object = h_.scene().CreateObject(name);
        object.AddComponent<EffectMark>();
        object.SetActive(false);
        return object;
    }
    // The live clones of a template.
    int LiveClones(const engine::GameObject* original) {
        int count = 0;
        // The callback does the counting and returns false for each mark, so the search does not
        // stop at a match and visits the rest as well.
        h_.scene().FindComponent<EffectMark>([&](const EffectMark& mark) {
            const engine::GameObject& object = mark.gameObject();
            // An object waiting to be destroyed can still be found in the scene, so it is left out
            // explicitly.
            if (object.templateObject() == original && object.activeInHierarchy() && !object.destroyPending()) ++count;
            return false;
        });
        return count;
    }
    // Stops at the first active clone and returns null if there is none.
    engine::GameObject* LiveClone(const engine::GameObject* original) {
        EffectMark* mark = h_.scene().FindComponent<EffectMark>([&](const EffectMark& m) {
            return m.gameObject().templateObject() == original && m.gameObject().activeInHierarchy();
        });
        return mark != nullptr ? &mark->gameObject() : nullptr;
    }
    void ExpectAtSpawnPoint(const engine::GameObject& effect) const {
        ExpectNear(effect.transform().position(), spawn_->transform().position());
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1 instead of the components with each other.
        EXPECT_NEAR(std::abs(glm::dot(effect.transform().rotation(), spawn_->transform().rotation())), 1.0f, 1e-5f);
    }

    GameHarness h_;
    std::vector<engine::GameObject*> levels_;
    engine::GameObject* levelUp_ = nullptr;
    engine::GameObject* spawn_ = nullptr;
    engine::GameObject* host_ = nullptr;
    SelectionBases_EffectList* effects_ = nullptr;
};

TEST_F(SelectionBasesTest, ShowsTheLevelEffectOnceAtTheSpawnPoint) {
    // Three frames and not one: a list that spawned anew in each frame would have left more than
    // one clone by now.
    h_.Frames(3);
    ASSERT_NE(effects_->currentEffect, nullptr);
    EXPECT_EQ(effects_->currentEffect->templateObject(), levels_[0]);
    EXPECT_TRUE(effects_->currentEffect->activeSelf());
    ExpectAtSpawnPoint(*effects_->currentEffect);
    EXPECT_EQ(LiveClones(levels_[0]), 1);
}

TEST_F(SelectionBasesTest, LevelUpCyclesThroughThreeLevelsReplacingTheEffect) {
    h_.Frames(1);
    // Starting from level 0, the fourth step goes on after the wrap and shows that counting
    // continues normally from there.
    for (int expected : {1, 2, 0, 1}) {
        SCOPED_TRACE(expected);
        engine::GameObject* previous = effects_->currentEffect;
        effects_->LevelUp();
        EXPECT_EQ(effects_->level, expected);
        // LevelUp changes the level and clears this flag; the new level's effect appears with the
        // next frame, which is why one runs before the template is checked.
        EXPECT_FALSE(effects_->IsSpawned);
        h_.Frames(1);
        ASSERT_NE(effects_->currentEffect, nullptr);
        EXPECT_EQ(effects_->currentEffect->templateObject(), levels_[static_cast<std::size_t>(expected)]);
        EXPECT_FALSE(previous->activeSelf());
        for (const engine::GameObject* level : levels_) {
            // Only the current level may have a live clone. Levels that come round again must not
            // find an old one left over.
            EXPECT_EQ(LiveClones(level), level == effects_->currentEffect->templateObject() ? 1 : 0);
        }
    }
}

TEST_F(SelectionBasesTest, LevelUpBurstLivesFiveSeconds) {
    h_.Frames(1);
    effects_->LevelUp();
    // No frame has run since LevelUp, so the burst has to be created within the call itself,
    // unlike the level effect.
    engine::GameObject* burst = LiveClone(levelUp_);
    ASSERT_NE(burst, nullptr);
    ExpectAtSpawnPoint(*burst);
    h_.Seconds(4.9f);
    EXPECT_TRUE(burst->activeInHierarchy());
    h_.Seconds(0.2f);
    // Counts through the scene instead of using the burst pointer, since the object may no longer
    // exist after its five seconds.
    EXPECT_EQ(LiveClones(levelUp_), 0);
}

TEST_F(SelectionBasesTest, SwitchedOffShowsNothingAndReactivationStartsAtLevelZero) {
    // Set before the first frame is run, so there must be no effect from an earlier moment either.
    effects_->IsActive = false;
    h_.Frames(2);
    EXPECT_EQ(effects_->currentEffect, nullptr);

    effects_->IsActive = true;
    h_.Frames(1);
    // Two calls without a frame between them still count as two levels.
    effects_->LevelUp();
    effects_->LevelUp();
    h_.Frames(1);
    ASSERT_EQ(effects_->level, 2);
    // No frame runs between off and on or before the level is read, so the reset has to come from
    // the switching itself and not from a frame update.
    host_->SetActive(false);
    host_->SetActive(true);
    EXPECT_EQ(effects_->level, 0);
    h_.Frames(1);
    EXPECT_EQ(effects_->currentEffect->templateObject(), levels_[0]);
    // The effect shown before the switch must not remain beside the new one.
    EXPECT_EQ(LiveClones(levels_[2]), 0);
}

}  // namespace
