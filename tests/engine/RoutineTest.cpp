#include <gtest/gtest.h>

#include <vector>

#include "engine/Behaviour.h"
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
        ++finished;
    }

    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            ++ticks;
        }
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
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");
    engine::GameObject& object = scene.CreateObject("ticker");
    Ticker& ticker = object.AddComponent<Ticker>();

    void SetUp() override { scene.Begin(); }
    void Run(float seconds, float frame = kFrame) {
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
        t.StartRoutine(t.Every(0.1f, 1000));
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
    EXPECT_EQ(frames.ticks, 300);
    runtime.time().SetTimeScale(1.0f);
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
    object.SetActive(true);
    Run(3.0f);
    EXPECT_EQ(ticker.ticks, 1);

    ticker.StartRoutine(ticker.Every(0.5f, 10));
    scene.Destroy(object);
    Run(3.0f);
    EXPECT_EQ(scene.scheduler().RunningCount(), 0);
}

TEST_F(RoutineTest, DeactivatingAParentEndsTheChildsRoutines) {
    engine::GameObject& parent = scene.CreateObject("parent");
    engine::GameObject& child = scene.CreateObject("child", &parent);
    Ticker& childTicker = child.AddComponent<Ticker>();
    childTicker.StartRoutine(childTicker.Every(0.5f, 10));
    parent.SetActive(false);
    parent.SetActive(true);
    Run(2.0f);
    EXPECT_EQ(childTicker.ticks, 0);
}

TEST_F(RoutineTest, RoutineThatDeactivatesItsOwnObjectFinishesTheStepThenEnds) {
    ticker.StartRoutine(ticker.StopsOwnObject());
    Run(0.6f);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_EQ(scene.scheduler().RunningCount(), 0);
    object.SetActive(true);
    Run(2.0f);
    EXPECT_EQ(ticker.ticks, 1);
    EXPECT_EQ(scene.scheduler().RunningCount(), 0);
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
    object.SetActive(false);
    RoutineHandle handle = ticker.StartRoutine(ticker.Every(0.1f, 3));
    EXPECT_FALSE(handle);
    object.SetActive(true);
    Run(1.0f);
    EXPECT_EQ(ticker.ticks, 0);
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
    int calls = 0;
    ticker.InvokeRepeating("tick", [&] {
        if (++calls == 5) ticker.CancelInvoke("tick");
    }, 1.0f, 1.0f);
    Run(10.0f, 1.0f / 30.0f);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(scene.scheduler().PendingCallCount(), 0);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesDelayedCalls) {
    int calls = 0;
    ticker.Invoke("later", [&] { ++calls; }, 0.5f);
    runtime.time().SetTimeScale(0.0f);
    Run(3.0f);
    EXPECT_EQ(calls, 0);
    runtime.time().SetTimeScale(1.0f);
    Run(0.6f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
