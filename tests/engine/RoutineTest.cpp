/*
 * Drives an engine runtime by hand, with frames of a chosen length, and checks in which frame and
 * in what order routines and delayed calls run. Small components start the work and write down
 * counts, game times or frame numbers, which the tests compare with values worked out from the
 * frame length. Scene, object and component are created first, then the scene begins, and only
 * then do frames run. Stopping, deactivation, slot reuse, time scale and the cap on resumes in one
 * frame are covered too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::Behaviour;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Wait;

constexpr float kFrame = 1.0f / 60.0f;

// Counts how often its routines and delayed calls got to run.
class Ticker : public Behaviour {
public:
    int ticks = 0;
    int finished = 0;
    int destroyedLocals = 0;
    std::vector<double> resumeTimes;

    // Shows when a routine's frame is destroyed: as a local of the coroutine it dies with that
    // frame, whether the body finished or was stopped at a wait. The destructor writes through
    // owner, so the frame must be destroyed while the component still exists.
    struct Guard {
        Ticker* owner;
        ~Guard() { ++owner->destroyedLocals; }
    };

    Routine Every(float seconds, int times) {
        Guard guard{this};
        for (int i = 0; i < times; ++i) {
            co_await Wait(seconds);
            ++ticks;
            resumeTimes.push_back(engine::Runtime::Get().time().time());
        }
        // Reached only when the loop has run out, so a stopped routine raises destroyedLocals but
        // not finished.
        ++finished;
    }

    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
    }

    // Must be set from StartRoutine's result before the first wait of StopsItself is over, because
    // the body reads it only after that wait.
    RoutineHandle own;
    // Stays -1 if the line after the stop is never reached; 1 means the guard was still alive
    // there, 0 that it was already destroyed.
    int localsAliveAfterStop = -1;
    Routine StopsItself() {
        Guard guard{this};
        co_await Wait(0.5f);
        // The body is executing here, so its frame cannot be destroyed yet: the lines below still
        // read this and guard, which live in it. Destruction has to wait until the body suspends
        // at the next wait.
        StopRoutine(own);
        localsAliveAfterStop = destroyedLocals == 0 ? 1 : 0;
        ++ticks;  // the rest of this step still runs on a live frame
        co_await Wait(0.5f);
        // Must never run. A tick count of 2 would mean that the stopped routine was resumed once
        // more.
        ++ticks;
    }

    Routine StopsOwnObject() {
        co_await Wait(0.5f);
        gameObject().SetActive(false);
        ++ticks;  // the rest of this step still runs; the frame is destroyed afterwards
        co_await Wait(0.5f);
        ++ticks;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, and each one below is made from the
    // one above it, so runtime has to stay first.
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    engine::GameObject& object = scene.CreateObject("ticker");
    Ticker& ticker = object.AddComponent<Ticker>();

    void SetUp() override { scene.Begin(); }
    void Run(float seconds, float frame = kFrame) {
        // Rounds to the nearest frame, so that a quotient just under a whole number does not lose
        // one. At 60 frames a second, 0.6 s gives 36 frames and 0.99 s gives 59, which is about
        // 0.983 s of game time.
        const int frames = static_cast<int>(seconds / frame + 0.5f);
        for (int i = 0; i < frames; ++i) runtime.Frame(frame);
    }
};

TEST_F(RoutineTest, WaitsGameTimeNotFrames) {
    ticker.StartRoutine(ticker.Every(1.0f, 3));
    Run(0.99f);
    EXPECT_EQ(ticker.ticks, 0);
    Run(0.05f);
    EXPECT_EQ(ticker.ticks, 1);
    // 182 frames have now run, about 3.03 s, so the third wait, due at 3 s, is over and the loop
    // has ended.
    Run(2.0f);
    EXPECT_EQ(ticker.ticks, 3);
    EXPECT_EQ(ticker.finished, 1);
}

TEST_F(RoutineTest, ChainedWaitsKeepTheirRateAtEveryFrameRate) {
    // Ten seconds of 0.1 s waits: 100 ticks whatever the frame rate, because each wait is
    // counted from the previous wait's due time and not from the frame that resumed it.
    for (float fps : {30.0f, 60.0f, 144.0f, 11.0f}) {
        engine::Runtime rt;
        engine::Scene& s = rt.CreateScene("rate");
        Ticker& t = s.CreateObject("t").AddComponent<Ticker>();
        s.Begin();
        // 1000 rounds are far more than ten seconds can use, so the count is limited by time and
        // not by the loop.
        t.StartRoutine(t.Every(0.1f, 1000));
        // Stops between two due times: at 144 fps 1447 frames reach 10.05 s, past the hundredth at
        // 10.0 and short of the next at 10.1. Waits counted from the resuming frame would take 15
        // frames each there and give only 96 ticks.
        const int frames = static_cast<int>(10.05f * fps);
        for (int i = 0; i < frames; ++i) rt.Frame(1.0f / fps);
        EXPECT_EQ(t.ticks, 100) << fps << " fps";
    }
}

TEST_F(RoutineTest, TimeScaleZeroFreezesTimedWaitsButNotNextFrame) {
    ticker.StartRoutine(ticker.Every(0.5f, 10));
    Ticker& frames = scene.CreateObject("frames").AddComponent<Ticker>();
    frames.StartRoutine(frames.EveryFrame());
    runtime.time().SetTimeScale(0.0f);
    Run(5.0f);
    EXPECT_EQ(ticker.ticks, 0);
    // 5 s at 60 frames a second is 300 frames. NextFrame counts frames and not game time, so it
    // resumes in each of them although the clock stands still.
    EXPECT_EQ(frames.ticks, 300);
    runtime.time().SetTimeScale(1.0f);
    // 31 frames, about 0.517 s: the wait needs its whole 0.5 s of game time, since none of it
    // passed while the scale was zero.
    Run(0.51f);
    EXPECT_EQ(ticker.ticks, 1);
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndStaleHandleStopsNothing) {
    RoutineHandle first = ticker.StartRoutine(ticker.Every(0.5f, 10));
    Run(0.6f);
    ASSERT_EQ(ticker.ticks, 1);
    ticker.StopRoutine(first);
    EXPECT_FALSE(ticker.IsRunning(first));
    EXPECT_EQ(ticker.destroyedLocals, 1);  // the frame's locals were destroyed at once
    Run(3.0f);
    EXPECT_EQ(ticker.ticks, 1);

    // A new routine may reuse the slot; the old handle must not reach it.
    RoutineHandle second = ticker.StartRoutine(ticker.Every(0.5f, 10));
    // Stopping through the old handle must do nothing even if both routines had the same slot, so
    // a handle has to identify the routine and not just its place.
    ticker.StopRoutine(first);
    EXPECT_TRUE(ticker.IsRunning(second));
    Run(0.6f);
    EXPECT_EQ(ticker.ticks, 2);
}

TEST_F(RoutineTest, RoutineEndsWithItsOwner) {
    ticker.StartRoutine(ticker.Every(0.5f, 10));
    Run(0.6f);
    object.SetActive(false);
    EXPECT_EQ(ticker.destroyedLocals, 1);
    // Activating the object again does not bring the routine back: 3 s more would otherwise add
    // ticks to the one made before.
    object.SetActive(true);
    Run(3.0f);
    EXPECT_EQ(ticker.ticks, 1);

    ticker.StartRoutine(ticker.Every(0.5f, 10));
    scene.Destroy(object);
    Run(3.0f);
    // Asks the scheduler and not ticker, because ticker refers to a component of the object that
    // was just destroyed.
    EXPECT_EQ(scene.scheduler().RunningCount(), 0);
}

TEST_F(RoutineTest, DeactivatingAParentEndsTheChildsRoutines) {
    engine::GameObject& parent = scene.CreateObject("parent");
    engine::GameObject& child = scene.CreateObject("child", &parent);
    Ticker& childTicker = child.AddComponent<Ticker>();
    childTicker.StartRoutine(childTicker.Every(0.5f, 10));
    // No frame runs between the two calls, so the routine must be ended by the deactivation
    // itself. A scheduler that only looked at the active state when a wait came due would find the
    // child active again and resume it.
    parent.SetActive(false);
    parent.SetActive(true);
    Run(2.0f);
    EXPECT_EQ(childTicker.ticks, 0);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectFinishesTheStepThenEnds) {
    ticker.StartRoutine(ticker.StopsOwnObject());
    Run(0.6f);
    EXPECT_EQ(ticker.ticks, 1);
    // The routine is gone once its step is over, not merely suspended, so the activation below has
    // nothing left to resume.
    EXPECT_EQ(scene.scheduler().RunningCount(), 0);
    object.SetActive(true);
    Run(2.0f);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_EQ(scene.scheduler().RunningCount(), 0);
}

TEST_F(RoutineTest, ARoutineThatStopsItselfFinishesTheStepOnALiveFrameThenEnds) {
    // The body is suspended at its first wait when StartRoutine returns, which leaves time to
    // store the handle it will stop itself with.
    ticker.own = ticker.StartRoutine(ticker.StopsItself());
    Run(0.6f);
    EXPECT_EQ(ticker.localsAliveAfterStop, 1);  // its locals outlived the stop until the step ended
    EXPECT_EQ(ticker.destroyedLocals, 1);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_FALSE(ticker.IsRunning(ticker.own));
    Run(2.0f);
    EXPECT_EQ(ticker.ticks, 1);
}

// In its second frame's Update it stops the routine that asked for the next frame in the first
// and starts one that asks for the next frame at once, in the same slot.
class SlotReuser : public Behaviour {
public:
    std::vector<std::string> log;
    RoutineHandle first;

    Routine AsksForTheNextFrame(const char* name) {
        co_await NextFrame();
        log.push_back(std::string(name) + " " + std::to_string(engine::Runtime::Get().time().frameCount()));
    }
    void Update() override {
        const int frame = engine::Runtime::Get().time().frameCount();
        if (frame == 1) first = StartRoutine(AsksForTheNextFrame("first"));
        if (frame == 2) {
            StopRoutine(first);
            // The stopped routine was due in this very frame. If the scheduler went by slot alone,
            // it would take the new routine for the old one and resume it now, logging "second 2"
            // instead of "second 3".
            StartRoutine(AsksForTheNextFrame("second"));
        }
    }
};

TEST(NextFrameTest, ARoutineThatTakesTheSlotOfOneDueThisFrameStillWaitsForTheNextFrame) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("reuse");
    SlotReuser& reuser = scene.CreateObject("reuser").AddComponent<SlotReuser>();
    scene.Begin();
    for (int i = 0; i < 4; ++i) runtime.Frame(kFrame);
    EXPECT_EQ(reuser.log, std::vector<std::string>{"second 3"});
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
    object.SetActive(false);
    RoutineHandle handle = ticker.StartRoutine(ticker.Every(0.1f, 3));
    // The refused start gives a handle that tests false, and the routine is not kept for later:
    // activation and a further second bring no ticks.
    EXPECT_FALSE(handle);
    object.SetActive(true);
    Run(1.0f);
    EXPECT_EQ(ticker.ticks, 0);
}

// The next frame ------------------------------------------------------------------------------

// Frames of 0.02 s: one physics step in every frame.
constexpr float kStepFrame = 0.02f;

// BetweenFrames matches none of the phase callbacks, so with it the probe starts nothing by itself
// and the test has to start Waiter.
enum class AskedIn { FixedUpdate, Update, LateUpdate, BetweenFrames };
// Three ways to ask for the same thing: a wait of zero or less is expected to behave just like
// NextFrame.
enum class NextFrameWait { NextFrame, WaitZero, WaitNegative };

// In the first frame it asks for the next frame from one phase, and writes down, frame by
// frame, when its Update ran and when the routine asked and resumed.
class FrameProbe : public Behaviour {
public:
    AskedIn askedIn = AskedIn::Update;
    NextFrameWait wait = NextFrameWait::NextFrame;
    int waits = 1;
    std::vector<std::string> log;
    std::vector<double> resumeTimes;

    void FixedUpdate() override { AskIn(AskedIn::FixedUpdate); }
    void Update() override {
        // Written before AskIn, so that a routine started from Update logs "asked 1" after "update
        // 1".
        Write("update");
        AskIn(AskedIn::Update);
    }
    void LateUpdate() override { AskIn(AskedIn::LateUpdate); }

    void Write(const char* what) {
        log.push_back(std::string(what) + " " + std::to_string(engine::Runtime::Get().time().frameCount()));
    }

    Routine Waiter() {
        for (int i = 0; i < waits; ++i) {
            // Runs inside StartRoutine, before the first suspension, so the entry lands at the
            // point in the frame where the request was made.
            Write("asked");
            if (wait == NextFrameWait::NextFrame) {
                co_await NextFrame();
            } else {
                co_await Wait(wait == NextFrameWait::WaitZero ? 0.0f : -0.5f);
            }
            Write("resumed");
            resumeTimes.push_back(engine::Runtime::Get().time().time());
        }
    }

private:
    void AskIn(AskedIn phase) {
        // asked_ keeps it to one start even if a phase runs more than once in the first frame, as
        // a fixed step can.
        if (phase == askedIn && engine::Runtime::Get().time().frameCount() == 1 && !asked_) {
            asked_ = true;
            StartRoutine(Waiter());
        }
    }
    bool asked_ = false;
};

TEST(NextFrameTest, AWaitForTheNextFrameResumesInTheNextFrameWhereverItWasAsked) {
    struct Case {
        AskedIn askedIn;
        NextFrameWait wait;
        std::vector<std::string> log;
    };
    // Routines resume after Update, hence "update 2" before "resumed 2". Requests from Update,
    // from LateUpdate and between frames share this log, since in all three "update 1" is already
    // written.
    const std::vector<std::string> afterUpdate = {"update 1", "asked 1", "update 2", "resumed 2", "update 3"};
    const std::vector<Case> cases = {
        {AskedIn::Update, NextFrameWait::NextFrame, afterUpdate},
        {AskedIn::Update, NextFrameWait::WaitZero, afterUpdate},
        {AskedIn::Update, NextFrameWait::WaitNegative, afterUpdate},
        {AskedIn::FixedUpdate, NextFrameWait::NextFrame, {"asked 1", "update 1", "update 2", "resumed 2", "update 3"}},
        {AskedIn::FixedUpdate, NextFrameWait::WaitZero, {"asked 1", "update 1", "update 2", "resumed 2", "update 3"}},
        {AskedIn::LateUpdate, NextFrameWait::NextFrame, afterUpdate},
        {AskedIn::LateUpdate, NextFrameWait::WaitNegative, afterUpdate},
        {AskedIn::BetweenFrames, NextFrameWait::NextFrame, afterUpdate},
        {AskedIn::BetweenFrames, NextFrameWait::WaitZero, afterUpdate},
    };
    for (const Case& c : cases) {
        // The tens digit is the phase and the units digit the kind of wait: 22 is LateUpdate with
        // WaitNegative.
        SCOPED_TRACE(static_cast<int>(c.askedIn) * 10 + static_cast<int>(c.wait));
        engine::Runtime runtime;
        engine::Scene& scene = runtime.CreateScene("next frame");
        FrameProbe& probe = scene.CreateObject("probe").AddComponent<FrameProbe>();
        probe.askedIn = c.askedIn;
        probe.wait = c.wait;
        scene.Begin();
        runtime.Frame(kStepFrame);
        // The frame count is still 1 until the next frame starts, so this request also logs "asked
        // 1".
        if (c.askedIn == AskedIn::BetweenFrames) probe.StartRoutine(probe.Waiter());
        runtime.Frame(kStepFrame);
        runtime.Frame(kStepFrame);
        EXPECT_EQ(probe.log, c.log);
        ASSERT_EQ(probe.resumeTimes.size(), 1u);
        EXPECT_NEAR(probe.resumeTimes[0], 0.04, 1e-6);  // the second frame's game time
    }
}

TEST(NextFrameTest, ARoutineThatWaitsForTheNextFrameInALoopResumesOnceAFrame) {
    for (const NextFrameWait wait : {NextFrameWait::NextFrame, NextFrameWait::WaitZero}) {
        SCOPED_TRACE(static_cast<int>(wait));
        engine::Runtime runtime;
        engine::Scene& scene = runtime.CreateScene("loop");
        FrameProbe& probe = scene.CreateObject("probe").AddComponent<FrameProbe>();
        probe.wait = wait;
        probe.waits = 3;
        scene.Begin();
        for (int i = 0; i < 5; ++i) runtime.Frame(kStepFrame);
        // "asked 2" follows "resumed 2" at once, because the loop asks again within the same
        // resume. That new request must wait for frame 3; if a zero wait counted as due
        // immediately, all three rounds would pass in frame 2.
        const std::vector<std::string> log = {"update 1", "asked 1", "update 2",  "resumed 2", "asked 2",
                                              "update 3", "resumed 3", "asked 3", "update 4",  "resumed 4",
                                              "update 5"};
        EXPECT_EQ(probe.log, log);
        const std::vector<double> expected = {0.04, 0.06, 0.08};
        ASSERT_EQ(probe.resumeTimes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(probe.resumeTimes[i], expected[i], 1e-6);
    }
}

// In its first Update it schedules calls of no delay; a call may schedule itself again.
class ZeroDelayCaller : public Behaviour {
public:
    std::vector<std::string> log;
    int again = 0;  // times the self-scheduling call schedules itself once more

    void Update() override {
        const auto frame = engine::Runtime::Get().time().frameCount();
        log.push_back("update " + std::to_string(frame));
        if (frame != 1) return;
        Invoke("zero", [this] { Write("zero"); }, 0.0f);
        Invoke("negative", [this] { Write("negative"); }, -1.0f);
        // The period of 1 s is far longer than the test's four frames of 0.02 s, so only the first
        // call shows in the log.
        InvokeRepeating("repeating", [this] { Write("repeating"); }, 0.0f, 1.0f);
        Invoke("again", [this] { Again(); }, 0.0f);
    }

private:
    void Write(const char* what) {
        log.push_back(std::string(what) + " " + std::to_string(engine::Runtime::Get().time().frameCount()));
    }
    void Again() {
        Write("again");
        // With again at 2 the call runs three times, in frames 2, 3 and 4: the first two runs find
        // 2 and 1 and schedule another, the third finds 0 and stops. Each new call waits a frame,
        // so the chain cannot loop within one.
        if (again-- > 0) Invoke("again", [this] { Again(); }, 0.0f);
    }
};

TEST(NextFrameTest, ADelayedCallOfZeroOrLessScheduledInAFrameRunsInTheNextInOrder) {
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("calls");
    ZeroDelayCaller& caller = scene.CreateObject("caller").AddComponent<ZeroDelayCaller>();
    caller.again = 2;
    scene.Begin();
    for (int i = 0; i < 4; ++i) runtime.Frame(kStepFrame);
    // The calls run after Update and in the order they were scheduled; the delay of -1 does not
    // move "negative" ahead of "zero".
    const std::vector<std::string> log = {"update 1",  "update 2", "zero 2",   "negative 2", "repeating 2",
                                          "again 2",   "update 3", "again 3",  "update 4",   "again 4"};
    EXPECT_EQ(caller.log, log);
}

// Delayed calls ---------------------------------------------------------------------------------

TEST_F(RoutineTest, DelayedCallRunsOnceAtItsTime) {
    int calls = 0;
    ticker.Invoke("hit", [&] { ++calls; }, 1.2f);
    Run(1.15f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(ticker.IsInvoking("hit"));
    Run(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ticker.IsInvoking("hit"));
    Run(2.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, DelayedCallIsCancelledByDeactivationAndByKey) {
    int a = 0;
    int b = 0;
    ticker.Invoke("a", [&] { ++a; }, 1.0f);
    ticker.InvokeRepeating("b", [&] { ++b; }, 0.0f, 0.25f);
    Run(0.4f);
    EXPECT_EQ(b, 2);  // at 0 and at 0.25
    ticker.CancelInvoke("b");
    // Reaches 1.4 s: "a" has run at 1.0, while "b" would have gone on at 0.5 had the cancel not
    // held.
    Run(1.0f);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    ticker.Invoke("a", [&] { ++a; }, 1.0f);
    object.SetActive(false);
    object.SetActive(true);
    Run(2.0f);
    EXPECT_EQ(a, 1);
}

TEST_F(RoutineTest, RepeatingCallKeepsItsPeriodAndMayCancelItself) {
    // 0.1 s frames; calls due at 0.02 + 0.25 k run in the first frame at or after that time:
    // 0.02, 0.27, 0.52, 0.77, 1.02, 1.27 fall in frames 1, 3, 6, 8, 11 and 13. A period counted
    // from the frame that made the call would slide to 1, 4, 7, 10, 13.
    std::vector<int> frames;
    ticker.InvokeRepeating("tick", [&] {
        frames.push_back(runtime.time().frameCount());
        // The sixth call cancels its own key while it is running. The scheduler must then not
        // queue it again, which the pending count of zero confirms after 30 frames.
        if (frames.size() == 6) ticker.CancelInvoke("tick");
    }, 0.02f, 0.25f);
    Run(3.0f, 0.1f);
    EXPECT_EQ(frames, (std::vector<int>{1, 3, 6, 8, 11, 13}));
    EXPECT_EQ(scene.scheduler().PendingCallCount(), 0);
}

TEST_F(RoutineTest, WorkDueAtTheSameMomentRunsInTheOrderItWasScheduled) {
    std::vector<std::string> order;
    Ticker& second = scene.CreateObject("second").AddComponent<Ticker>();
    ticker.Invoke("a", [&] { order.push_back("call a"); }, 0.5f);
    second.Invoke("b", [&] { order.push_back("call b"); }, 0.5f);
    ticker.Invoke("c", [&] { order.push_back("call c"); }, 0.5f);
    // The coroutine reaches order through the closure, not through a copy in its frame, so waiter
    // must outlive both routines; it does, as a local of the test. The return type is written out
    // because a coroutine's cannot be deduced.
    auto waiter = [&order](const char* name) -> Routine {
        co_await Wait(0.5f);
        order.push_back(name);
    };
    ticker.StartRoutine(waiter("routine d"));
    second.StartRoutine(waiter("routine e"));
    Run(0.6f);
    EXPECT_EQ(order, (std::vector<std::string>{"call a", "call b", "call c", "routine d", "routine e"}));
}

TEST_F(RoutineTest, AnEntryLeftBehindByACancelledCallOrRoutineNeverRunsTheSlotsNextTenant) {
    // A cancelled call and a stopped routine leave their entries in the queue at 0.5 s; the
    // call and the routine that take their slots are due at 2 s and must run then, not at 0.5 s.
    std::vector<int> frames;
    // Should the cancelled call run after all, the -1 would show up among the frame numbers.
    ticker.Invoke("early", [&] { frames.push_back(-1); }, 0.5f);
    ticker.CancelInvoke("early");
    ticker.Invoke("late", [&] { frames.push_back(runtime.time().frameCount()); }, 2.0f);

    RoutineHandle stopped = ticker.StartRoutine(ticker.Every(0.5f, 1));
    ticker.StopRoutine(stopped);
    ticker.StartRoutine(ticker.Every(2.0f, 1));

    Run(1.0f, 0.1f);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(ticker.ticks, 0);
    Run(1.5f, 0.1f);
    // The call is due at 2 s, and with 0.1 s frames that is frame 20.
    EXPECT_EQ(frames, std::vector<int>{20});
    ASSERT_EQ(ticker.resumeTimes.size(), 1u);
    EXPECT_NEAR(ticker.resumeTimes[0], 2.0, 1e-5);
}

TEST_F(RoutineTest, ARepeatingCallThatHandsItsSlotToANewCallIsNotRepeatedIntoIt) {
    // At its second call it cancels itself and schedules a single call in the slot it frees.
    std::vector<std::string> calls;
    ticker.InvokeRepeating("tick", [&] {
        calls.push_back("tick " + std::to_string(runtime.time().frameCount()));
        if (calls.size() == 2) {
            ticker.CancelInvoke("tick");
            // On return from this callback the scheduler must notice that the slot now holds
            // another call. Otherwise it would give "once" the period of 0.2 s and run it early or
            // repeatedly.
            ticker.Invoke("once", [&] { calls.push_back("once " + std::to_string(runtime.time().frameCount())); }, 1.0f);
        }
    }, 0.05f, 0.2f);
    Run(3.0f, 0.1f);
    // Calls at 0.05 and 0.25 (frames 1 and 3); the single call at 1.3 s (frame 13).
    EXPECT_EQ(calls, (std::vector<std::string>{"tick 1", "tick 3", "once 13"}));
    EXPECT_EQ(scene.scheduler().PendingCallCount(), 0);
}

TEST_F(RoutineTest, ARunawayChainIsCutAtTheFrameCapAndGoesOnInTheNextFrame) {
    engine::LogCapture log;
    ticker.StartRoutine(ticker.Every(1e-7f, 1000000));  // a million waits due in the first frame
    // Waits are counted from due time to due time, so 0.1 s holds about a million of 1e-7 s, and
    // the routine would go on resuming within this one frame. The cap ends that, with a single
    // error in the log.
    runtime.Frame(0.1f);
    EXPECT_EQ(ticker.ticks, engine::RoutineScheduler::kMaxResumesPerFrame);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    runtime.Frame(0.1f);
    // The cut routine is not dropped: it stays due and uses up a whole cap again in the second
    // frame.
    EXPECT_EQ(ticker.ticks, 2 * engine::RoutineScheduler::kMaxResumesPerFrame);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesDelayedCalls) {
    int calls = 0;
    ticker.Invoke("later", [&] { ++calls; }, 0.5f);
    // Set after the call was scheduled, so a delay that is already pending has to freeze too.
    runtime.time().SetTimeScale(0.0f);
    Run(3.0f);
    EXPECT_EQ(calls, 0);
    runtime.time().SetTimeScale(1.0f);
    Run(0.6f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
