/*
 * Drives animators through small scenes with fixed frame steps and checks which clip events fire,
 * which state is current and how far the object moves. A test builds a controller definition,
 * gives it to an object's animator, usually adds a recorder for the events, begins the scene and
 * then runs frames. Parameters and direct state changes go in between frames or from inside an
 * event handler, and the results are read from the animator, the recorder, the object's transform
 * or captured log warnings. Expected event counts come from the clip time that passes, so the same
 * numbers must hold at different frame rates. Scene, object and components live in one world per
 * test or per case, so no state carries over.
 */
#include "engine/Animator.h"

#include "engine/AnimationSystem.h"
#include "engine/AnimatorController.h"
#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/MathUtil.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorCondition;
using engine::AnimatorController;
using engine::AnimatorControllerDefinition;

// Writes down every clip event the object hears, and can act on one.
class EventRecorder : public engine::Behaviour {
public:
    // The name is stored before the handler runs, so an event whose handler switches the object
    // off or changes its state still shows in the list. The view is copied into a string, since
    // the list is read long after the call has returned.
    void OnAnimationEvent(std::string_view name) override {
        events.emplace_back(name);
        if (onEvent) onEvent(name);
    }
    // Exact matches over the whole life of the recorder; the list is never cleared, so later
    // checks in a test expect running totals.
    int Count(std::string_view name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }

    std::vector<std::string> events;
    // Empty unless a test sets it; calling an empty std::function would throw, hence the check
    // before the call.
    std::function<void(std::string_view)> onEvent;
};

// The runtime must stay declared above the scene: members are initialised in declaration order,
// and the scene reference comes from a call on the runtime.
struct World {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");

    void Run(float seconds, int framesPerSecond) {
        // Adding 0.5 rounds to the nearest whole frame, so a product that lands just under a whole
        // number does not lose one. 2.1 s at 144 fps is 302.4, which gives 302 frames; 0.1 s at 60
        // fps gives 6.
        const int frames = static_cast<int>(seconds * static_cast<float>(framesPerSecond) + 0.5f);
        for (int i = 0; i < frames; ++i) runtime.Frame(1.0f / static_cast<float>(framesPerSecond));
    }
};

// Root motion speed comes last here so that most clips can leave it out, while the struct wants it
// before the events; the return line swaps the two.
AnimationClip Clip(std::string name, float length, bool loop, std::vector<engine::AnimationEvent> events = {},
                   float rootMotionSpeed = 0.0f) {
    return {std::move(name), length, loop, rootMotionSpeed, std::move(events)};
}

std::shared_ptr<const AnimatorController> Make(AnimatorControllerDefinition definition) {
    return std::make_shared<const AnimatorController>(std::move(definition));
}

// The event sits in the middle of a one second clip, so the last fire is half a lap from the end
// of the run and rounding in the summed frame times cannot change the count. State speed and
// parameter multiply: 2 times 1.5 plays 30 laps in 10 seconds, with fires at 0.5, 1.5 and so on up
// to 29.5.
TEST(AnimatorTest, ClipEventFiresAtTheRateItsSpeedSetsAtEveryFrameRate) {
    struct Case {
        const char* label;
        float stateSpeed;
        float speedParameter;  // 1 where the state's own speed is the point
        int firesIn10Seconds;
    };
    const Case cases[] = {
        {"speed 1", 1.0f, 1.0f, 10},
        {"state speed 2", 2.0f, 1.0f, 20},
        {"speed parameter 0.5", 1.0f, 0.5f, 5},
        {"state speed 2 times parameter 1.5", 2.0f, 1.5f, 30},
    };
    for (const Case& c : cases) {
        for (int fps : {30, 60, 144}) {
            SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(fps) + " fps");
            World world;
            engine::GameObject& soldier = world.scene.CreateObject("soldier");
            auto& animator = soldier.AddComponent<Animator>(
                Make(AnimatorControllerDefinition()
                         .AddFloat("AttackSpeed", 1.0f)
                         .AddState("Attack", Clip("attack", 1.0f, true, {{0.5f, "Shooting"}}), c.stateSpeed,
                                   "AttackSpeed")));
            auto& recorder = soldier.AddComponent<EventRecorder>();
            // Set before the scene begins, so the first frame already plays at the case's rate.
            animator.SetFloat("AttackSpeed", c.speedParameter);
            world.scene.Begin();

            world.Run(10.0f, fps);

            EXPECT_EQ(recorder.Count("Shooting"), c.firesIn10Seconds);
        }
    }
}

// The events are listed with the later one first, yet "Left" at 0.25 must be heard before "Right"
// at 0.75: the order follows clip time, not the definition. At speed 30 a frame of 0.1 s covers 3
// clip seconds, so each lap inside the step has to deliver its own pair.
TEST(AnimatorTest, OneLongStepFiresTheEventsOfEveryLapInOrder) {
    World world;
    engine::GameObject& object = world.scene.CreateObject("runner");
    object.AddComponent<Animator>(Make(AnimatorControllerDefinition().AddState(
        "Run", Clip("run", 1.0f, true, {{0.75f, "Right"}, {0.25f, "Left"}}), 30.0f)));
    auto& recorder = object.AddComponent<EventRecorder>();
    world.scene.Begin();

    world.runtime.Frame(0.1f);  // three laps of the clip

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Left", "Right", "Left", "Right", "Left", "Right"}));
}

TEST(AnimatorTest, EventsAtALapsStartAndEndFireOnceEachLapAtEveryFrameRate) {
    // A 0.5 s lap with events at its start and its end: in 2.1 s of state time at speed 1 the
    // start fires at 0, 0.5, 1, 1.5 and 2, the end at 0.5, 1, 1.5 and 2.
    struct Case {
        float speed;
        int starts;
        int ends;
    };
    // Speed 2 gives 4.2 s of state time: starts at 0, 0.5 and on to 4 make 9, ends from 0.5 to 4
    // make 8. Speed 0.5 gives 1.05 s: starts at 0, 0.5 and 1, ends at 0.5 and 1. Each run stops a
    // little past a lap boundary, so dropping a frame fraction does not change the counts.
    const Case cases[] = {{1.0f, 5, 4}, {2.0f, 9, 8}, {0.5f, 3, 2}};
    for (const Case& c : cases) {
        for (int fps : {30, 60, 144}) {
            SCOPED_TRACE("speed " + std::to_string(c.speed) + " at " + std::to_string(fps) + " fps");
            World world;
            engine::GameObject& object = world.scene.CreateObject("walker");
            object.AddComponent<Animator>(Make(AnimatorControllerDefinition().AddState(
                "Walk", Clip("walk", 0.5f, true, {{0.0f, "Start"}, {0.5f, "End"}}), c.speed)));
            auto& recorder = object.AddComponent<EventRecorder>();
            world.scene.Begin();

            world.Run(2.1f, fps);

            EXPECT_EQ(recorder.Count("Start"), c.starts);
            EXPECT_EQ(recorder.Count("End"), c.ends);
        }
    }
}

// Two states without transitions, so only Play can change the state. Each has an event at time
// zero that marks a fresh start. No default is set, and the animator begins in the state added
// first, "Idle".
class AnimatorPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GameObject& object = world.scene.CreateObject("soldier");
        animator = &object.AddComponent<Animator>(
            Make(AnimatorControllerDefinition()
                     .AddState("Idle", Clip("idle", 2.0f, true, {{0.0f, "IdleBegin"}}))
                     .AddState("Swing", Clip("swing", 1.0f, false, {{0.0f, "SwingBegin"}}))));
        recorder = &object.AddComponent<EventRecorder>();
        world.scene.Begin();
    }

    World world;
    // Plain pointers to components of an object in the world above; SetUp fills them before each
    // test body, and they are not to be deleted here.
    Animator* animator = nullptr;
    EventRecorder* recorder = nullptr;
};

TEST_F(AnimatorPlayTest, PlayJumpsByNameAndRestartsEvenTheCurrentState) {
    // Half a second is well inside the two second idle clip, so a second "IdleBegin" could only
    // come from an unwanted restart.
    world.Run(0.5f, 60);
    EXPECT_EQ(recorder->Count("IdleBegin"), 1);

    animator->Play("Swing");
    EXPECT_EQ(animator->currentStateName(), "Swing");
    // Play takes effect at once, with no frame in between. The new state's event at time zero
    // waits for the next step.
    EXPECT_EQ(animator->clipTime(), 0.0f);
    world.Run(0.5f, 60);
    EXPECT_EQ(recorder->Count("SwingBegin"), 1);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-4f);

    // The same state again, half way through its clip: time returns to zero, and the next frame
    // must both fire "SwingBegin" a second time and advance by exactly one frame's length.
    animator->Play("Swing");
    EXPECT_EQ(animator->clipTime(), 0.0f);
    EXPECT_EQ(animator->normalizedTime(), 0.0f);
    world.runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(recorder->Count("SwingBegin"), 2);
    EXPECT_NEAR(animator->clipTime(), 1.0f / 60.0f, 1e-6f);
}

// Two names give two warnings, however often they are used: "Fly" is played twice, and "Jump" is
// set once and read twice. Reads of an unknown parameter give false or zero.
TEST_F(AnimatorPlayTest, UnknownNamesWarnOncePerNameAndChangeNothing) {
    engine::LogCapture log;
    animator->Play("Fly");
    animator->Play("Fly");
    animator->SetBool("Jump", true);
    EXPECT_FALSE(animator->GetBool("Jump"));
    EXPECT_EQ(animator->GetFloat("Jump"), 0.0f);

    EXPECT_EQ(animator->currentStateName(), "Idle");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Fly"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Jump"));
}

// The player's soldier: "Run" and "Attack" pick his state from any state; neither means Idle.
std::shared_ptr<const AnimatorController> SoldierController() {
    const std::string any(AnimatorController::kAnyState);
    // "Attack" is added first, so without the explicit default the soldier would start by
    // shooting. The Idle transition needs both conditions, so it applies only when neither bool is
    // set.
    return Make(
        AnimatorControllerDefinition("soldier")
            .AddBool("Run")
            .AddBool("Attack")
            .AddFloat("AttackSpeed", 1.0f)
            .AddState("Attack", Clip("attack", 1.0f, true, {{0.0f, "Shooting"}}), 1.0f, "AttackSpeed")
            .AddState("Idle", Clip("idle", 1.0f, true))
            .AddState("Run", Clip("run", 1.0f, true, {{0.0f, "FootstepSound"}}))
            .AddTransition(any, "Run", {AnimatorCondition::IsTrue("Run")})
            .AddTransition(any, "Attack", {AnimatorCondition::IsTrue("Attack")})
            .AddTransition(any, "Idle", {AnimatorCondition::IsFalse("Run"), AnimatorCondition::IsFalse("Attack")})
            .SetDefaultState("Idle"));
}

// Any-state transitions keep matching while their bool is held, so the animator must not re-enter
// the state it is already in. The events at time zero expose that: the clips last 1 s and no state
// is held longer than 0.2 s, so a count can rise only on entry, not by looping.
TEST(AnimatorTest, SoldierStateFollowsRunAndAttackWithoutRestartingAHeldState) {
    World world;
    engine::GameObject& soldier = world.scene.CreateObject("soldier");
    auto& animator = soldier.AddComponent<Animator>(SoldierController());
    auto& recorder = soldier.AddComponent<EventRecorder>();
    world.scene.Begin();

    struct Step {
        bool run;
        bool attack;
        const char* state;
        int footsteps;  // entries into Run so far: holding Run must not restart it
        int shots;
    };
    // The second row holds Run and the footstep count stays at 1; the last row comes back to Run
    // from Idle and makes it 2. Shots stay at 1 through the second Attack row in the same way.
    const Step steps[] = {
        {true, false, "Run", 1, 0},    {true, false, "Run", 1, 0},    {false, true, "Attack", 1, 1},
        {false, true, "Attack", 1, 1}, {false, false, "Idle", 1, 1}, {true, false, "Run", 2, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("Run ") + (step.run ? "true" : "false") + ", Attack " +
                     (step.attack ? "true" : "false"));
        animator.SetBool("Run", step.run);
        animator.SetBool("Attack", step.attack);
        // Six frames, which leaves room for the transition to be taken and for any repeated entry
        // to show up in the counts.
        world.Run(0.1f, 60);
        EXPECT_EQ(animator.currentStateName(), step.state);
        EXPECT_EQ(recorder.Count("FootstepSound"), step.footsteps);
        EXPECT_EQ(recorder.Count("Shooting"), step.shots);
    }
}

TEST(AnimatorTest, BoolIdsSetWhatTheirNamesSetAndUnknownOnesChangeNothing) {
    World world;
    engine::GameObject& soldier = world.scene.CreateObject("soldier");
    auto& animator = soldier.AddComponent<Animator>(SoldierController());
    world.scene.Begin();
    world.Run(0.5f, 60);  // long in Idle: a state with no way out is not tested again unasked
    ASSERT_EQ(animator.currentStateName(), "Idle");

    // An id and a name must reach the same value in both directions. Setting by id must also cause
    // the transitions to be tested again, or the soldier would stay in Idle after the long wait.
    const int run = animator.BoolId("Run");
    animator.SetBool(run, true);
    EXPECT_TRUE(animator.GetBool("Run"));
    EXPECT_TRUE(animator.GetBool(run));
    world.runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(animator.currentStateName(), "Run");
    animator.SetBool("Run", false);
    EXPECT_FALSE(animator.GetBool(run));
    world.runtime.Frame(1.0f / 60.0f);
    EXPECT_EQ(animator.currentStateName(), "Idle");

    engine::LogCapture log;
    const int jump = animator.BoolId("Jump");
    const int speed = animator.BoolId("AttackSpeed");  // a float
    EXPECT_EQ(jump, AnimatorController::kNone);
    EXPECT_EQ(speed, AnimatorController::kNone);
    animator.BoolId("Jump");
    // "Jump" is looked up twice but warned about once; the other warning is for "AttackSpeed",
    // which exists but is not a bool.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    // The id of a failed lookup may be passed on: setting it does nothing and reading it gives
    // false. The checks after it make sure no real parameter was written instead.
    animator.SetBool(jump, true);
    EXPECT_FALSE(animator.GetBool(jump));
    EXPECT_EQ(animator.GetFloat("AttackSpeed"), 1.0f);
    EXPECT_FALSE(animator.GetBool("Run"));
}

// Each state has its own transitions here, and none leads out of "Sprint".
TEST(AnimatorTest, FloatConditionsAreStrictAndAStepTakesOneTransition) {
    World world;
    engine::GameObject& object = world.scene.CreateObject("zombie");
    auto& animator = object.AddComponent<Animator>(
        Make(AnimatorControllerDefinition()
                 .AddFloat("Speed")
                 .AddState("Idle", Clip("idle", 1.0f, true))
                 .AddState("Walk", Clip("walk", 1.0f, true))
                 .AddState("Sprint", Clip("sprint", 1.0f, true))
                 .AddTransition("Idle", "Walk", {AnimatorCondition::Greater("Speed", 0.5f)})
                 .AddTransition("Walk", "Idle", {AnimatorCondition::Less("Speed", 0.5f)})
                 .AddTransition("Walk", "Sprint", {AnimatorCondition::Greater("Speed", 2.0f)})));
    world.scene.Begin();
    const float frame = 1.0f / 60.0f;

    // Exactly on the threshold: 0.5 is not greater than 0.5, so Idle must hold.
    animator.SetFloat("Speed", 0.5f);
    world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Idle");

    // 3.0 passes both Idle to Walk (0.5) and Walk to Sprint (2.0), yet the first frame stops in
    // Walk and the second reaches Sprint. One step never runs through a chain of states.
    animator.SetFloat("Speed", 3.0f);
    world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Walk");
    world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Sprint");

    // Sprint has no way out, so Play puts the animator back in Walk to try the Less condition: 0.4
    // is below 0.5 and one frame leads to Idle.
    animator.Play("Walk");
    animator.SetFloat("Speed", 0.4f);
    world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Idle");
}

// The bool starts false, so the condition holds from the first frame and only the exit time of one
// full clip keeps the animator in "Attack".
TEST(AnimatorTest, ExitTimeMustBeReachedBeforeTheConditionsCount) {
    World world;
    engine::GameObject& object = world.scene.CreateObject("soldier");
    auto& animator = object.AddComponent<Animator>(
        Make(AnimatorControllerDefinition()
                 .AddBool("Attack")
                 .AddState("Attack", Clip("attack", 1.0f, false))
                 .AddState("Idle", Clip("idle", 1.0f, true))
                 .AddTransition("Attack", "Idle", {AnimatorCondition::IsFalse("Attack")}, 1.0f)));
    world.scene.Begin();
    const float frame = 1.0f / 16.0f;  // exact in binary, so the clip ends on a frame

    // 16 frames of 0.0625 s sum to exactly 1. The transition is tested before time advances: frame
    // 16 starts at 0.9375 and stays, and frame 17 starts at 1 and leaves. An inexact step such as
    // 1/60 could miss this point by a frame.
    for (int i = 0; i < 16; ++i) world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Attack");
    EXPECT_EQ(animator.normalizedTime(), 1.0f);
    world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Idle");

    animator.Play("Attack");
    animator.SetBool("Attack", true);
    // Two clip lengths pass with the exit time reached but the condition false. The exit time
    // stays reached after that, so clearing the bool lets the very next frame leave.
    for (int i = 0; i < 32; ++i) world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Attack");
    animator.SetBool("Attack", false);
    world.runtime.Frame(frame);
    EXPECT_EQ(animator.currentStateName(), "Idle");
}

// Two times part ways at the end of a clip that does not loop: clip time stops at the length,
// while normalized time goes on counting, to about 3 after 3 seconds. Root motion follows the
// clip, so 2 units per second for 1 second gives 2 units, not 6.
TEST(AnimatorTest, NonLoopingClipHoldsItsEndFiresItsLastEventOnceAndStopsMoving) {
    World world;
    engine::GameObject& object = world.scene.CreateObject("zombie");
    auto& animator = object.AddComponent<Animator>(Make(AnimatorControllerDefinition().AddState(
        "Lunge", Clip("lunge", 1.0f, false, {{0.5f, "Attack"}, {1.0f, "Land"}}, 2.0f))));
    auto& recorder = object.AddComponent<EventRecorder>();
    world.scene.Begin();

    world.Run(3.0f, 60);

    EXPECT_EQ(recorder.events, (std::vector<std::string>{"Attack", "Land"}));
    EXPECT_EQ(animator.clipTime(), 1.0f);
    EXPECT_GT(animator.normalizedTime(), 2.9f);
    EXPECT_NEAR(object.transform().position().z, 2.0f, 1e-4f);
}

TEST(AnimatorTest, RootMotionCarriesTheObjectForwardAtSpeedTimesParameter) {
    struct Case {
        float runSpeed;
        float distanceIn1Second;
    };
    // Distance is 3 units per second times the parameter over one second, so 0.5 gives 1.5 and 0
    // stands still. The clip lasts 0.8 s, so at speed 1 the run crosses a lap end and must not
    // lose or repeat motion there.
    for (const Case& c : {Case{1.0f, 3.0f}, Case{2.0f, 6.0f}, Case{0.5f, 1.5f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE("RunSpeed " + std::to_string(c.runSpeed));
        World world;
        engine::GameObject& zombie = world.scene.CreateObject("zombie");
        zombie.transform().SetPosition({1.0f, 0.0f, 1.0f});
        // The turn away from the default +z shows that motion follows the object's rotation: x
        // grows from its start at 1 while z stays at 1.
        zombie.transform().SetRotation(engine::Euler(0.0f, 90.0f, 0.0f));  // facing +x
        auto& animator = zombie.AddComponent<Animator>(
            Make(AnimatorControllerDefinition()
                     .AddFloat("RunSpeed", 1.0f)
                     .AddState("Run", Clip("run", 0.8f, true, {}, 3.0f), 1.0f, "RunSpeed")));
        animator.SetFloat("RunSpeed", c.runSpeed);
        world.scene.Begin();

        world.Run(1.0f, 60);
        // Taken by value, so it still holds the old position when the second run is compared with
        // it.
        const glm::vec3 moved = zombie.transform().position();
        EXPECT_NEAR(moved.x, 1.0f + c.distanceIn1Second, 1e-3f);
        EXPECT_NEAR(moved.z, 1.0f, 1e-4f);

        // With root motion off the position must not change at all, which is why this comparison
        // is exact while those above allow a tolerance.
        animator.SetApplyRootMotion(false);
        world.Run(1.0f, 60);
        EXPECT_EQ(zombie.transform().position(), moved);
    }
}

// An enemy whose "Hit" event is handled by something that takes it off the field at once.
class AnimatorHandlerTest : public ::testing::Test {
protected:
    // At speed 10 a frame of 0.1 s covers the whole one second attack clip, so "Hit" at 0.1,
    // "After" at 0.2 and one unit of root motion all fall into a single step. That lets a handler
    // interrupt a step with work still left in it.
    void SetUp() override {
        engine::GameObject& object = world.scene.CreateObject("enemy");
        enemy = &object;
        animator = &object.AddComponent<Animator>(
            Make(AnimatorControllerDefinition()
                     .AddState("Attack", Clip("attack", 1.0f, true, {{0.1f, "Hit"}, {0.2f, "After"}}, 1.0f), 10.0f)
                     .AddState("Death", Clip("death", 1.0f, false, {{0.0f, "Fall"}}))));
        recorder = &object.AddComponent<EventRecorder>();
        // A second listener on the same object, added after the first. It shows whether an event
        // still goes on to later components once the first one has reacted to it.
        other = &object.AddComponent<EventRecorder>();
        world.scene.Begin();
    }

    World world;
    engine::GameObject* enemy = nullptr;
    Animator* animator = nullptr;
    EventRecorder* recorder = nullptr;
    EventRecorder* other = nullptr;
};

TEST_F(AnimatorHandlerTest, HandlerThatDeactivatesItsObjectEndsTheStepSafely) {
    recorder->onEvent = [this](std::string_view name) {
        if (name == "Hit") enemy->SetActive(false);
    };

    world.runtime.Frame(0.1f);  // one whole lap would pass "Hit", "After" and move one unit
    // Another second of frames, to catch events or motion that were only put off instead of
    // dropped.
    world.Run(1.0f, 60);

    EXPECT_EQ(recorder->events, std::vector<std::string>{"Hit"});
    EXPECT_TRUE(other->events.empty());
    EXPECT_FALSE(enemy->activeSelf());
    // The interrupted step also gives up its root motion: the enemy has not moved the one unit of
    // that lap.
    EXPECT_EQ(enemy->transform().position(), glm::vec3(0.0f));
}

// Play from inside a handler replaces the state in the middle of a step. "After" belongs to the
// old state and must not fire, and what is left of the step is not spent on "Death": its clip time
// is still 0, and "Fall" at time zero comes with the next frame.
TEST_F(AnimatorHandlerTest, HandlerThatPlaysAnotherStateStopsTheOldStatesEvents) {
    recorder->onEvent = [this](std::string_view name) {
        if (name == "Hit") animator->Play("Death");
    };

    world.runtime.Frame(0.1f);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"Hit"});
    EXPECT_EQ(animator->currentStateName(), "Death");
    EXPECT_EQ(animator->clipTime(), 0.0f);

    world.runtime.Frame(0.1f);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"Hit", "Fall"}));
}

// Each copied value matters to the final count. Without the Attack bool, the transition to Idle
// would pull the clone out of "Attack"; with the default AttackSpeed of 1, 0.9 s would hold only
// the shot at the start.
TEST(AnimatorTest, CloneSharesTheControllerAndCopiesParametersAndState) {
    World world;
    engine::GameObject& original = world.scene.CreateObject("soldier template");
    auto& source = original.AddComponent<Animator>(SoldierController());
    source.SetBool("Attack", true);
    source.SetFloat("AttackSpeed", 2.0f);
    source.Play("Attack");
    original.SetActive(false);
    world.scene.Begin();

    engine::GameObject& clone = world.scene.Instantiate(original);
    clone.SetActive(true);
    auto* copy = clone.GetComponent<Animator>();
    ASSERT_NE(copy, nullptr);
    auto& recorder = clone.AddComponent<EventRecorder>();

    // The same controller object, not an equal one: it is const, so animators can share it while
    // each keeps its own parameters and state.
    EXPECT_EQ(copy->sharedController(), source.sharedController());
    EXPECT_TRUE(copy->GetBool("Attack"));
    EXPECT_EQ(copy->GetFloat("AttackSpeed"), 2.0f);
    EXPECT_EQ(copy->currentStateName(), "Attack");

    world.Run(0.9f, 60);  // 1.8 clip seconds: the shot at the start and one more
    EXPECT_EQ(recorder.Count("Shooting"), 2);
    EXPECT_EQ(source.clipTime(), 0.0f);  // the inactive template does not play
}

TEST(AnimatorTest, DestroyedAnimatorLeavesTheSystem) {
    World world;
    engine::GameObject& object = world.scene.CreateObject("enemy");
    object.AddComponent<Animator>(SoldierController());
    world.scene.Begin();
    ASSERT_EQ(world.scene.animation().animatorCount(), 1);

    world.scene.Destroy(object);
    // The count is read only after a few frames, so the test does not ask for the animator to be
    // gone as soon as Destroy returns.
    world.Run(0.1f, 60);

    EXPECT_EQ(world.scene.animation().animatorCount(), 0);
}

TEST(AnimatorTest, ContentMistakesAreLoggedAndLeftOut) {
    // Set up before the controller is built, so warnings are caught whether they come from
    // building it or from playing it.
    engine::LogCapture log;
    World world;
    engine::GameObject& object = world.scene.CreateObject("enemy");
    auto& animator =
        object.AddComponent<Animator>(Make(AnimatorControllerDefinition()
                                               .AddFloat("RunSpeed", 1.0f)
                                               .AddState("Idle", Clip("idle", 0.0f, true, {{0.0f, "Blink"}}))
                                               .AddState("Run", Clip("run", 1.0f, true))
                                               .AddTransition("Idle", "Run", {AnimatorCondition::IsTrue("RunSpeed")})
                                               .AddTransition("Idle", "Sprint", {})));
    auto& recorder = object.AddComponent<EventRecorder>();
    world.scene.Begin();

    world.Run(0.5f, 60);

    // Still in Idle after half a second: the transition that tests a float as a bool is not left
    // standing as one without conditions.
    EXPECT_EQ(animator.currentStateName(), "Idle");
    // The looping clip must not count endless laps of zero length or fire again on every frame.
    EXPECT_EQ(recorder.Count("Blink"), 1);  // a clip without length plays as one instant
    // One for each mistake: the clip without length, the bool test on the float "RunSpeed" and the
    // transition to "Sprint", a state that was not added.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "RunSpeed"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Sprint"));
}

}  // namespace
