// The interface's cost per frame at 1280×720 under the offscreen driver, drawn alone (no 3D
// picture under it): the base with each of its screens open (the dusk backdrop, the currency
// bar, the menus and the screen's rows), and the battle's heads-up display over a full field
// with its damage numbers flying. Each frame reads the scene into the draw list, draws it and
// waits for the picture (glFinish); the game's own frame runs outside the timing. Reported:
// milliseconds per frame split into capture, submission and the wait, the items drawn, draw
// calls, labels rasterised per frame once the screen is steady (0 when no string changes) and
// heap allocations per frame.
//
// Run with LP_NUM_THREADS=2 for a two-core phone-like budget; without it llvmpipe uses every core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <glad/gl.h>

#include "AllocationCounter.h"
#include "BenchWindow.h"
#include "FullBattleField.h"
#include "core/GameContent.h"
#include "core/GameStores.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "platform/UiDrawList.h"
#include "platform/UiRenderer.h"
#include "platform/Viewport.h"
#include "platform/Window.h"
#include "scenes/MainScene.h"
#include "settings/SaveMode.h"

namespace {

using bench::Clock;
using bench::HiddenWindow;
using bench::kHeight;
using bench::kWidth;
using bench::Milliseconds;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSettleFrames = 120;  // for the base's fade and the screen's texts to settle
constexpr int kWarmFrames = 10;     // drawn before timing: buffers grown, labels rasterised


// The main scene at the base of a new player, stores in a temporary folder.
class BaseScene {
public:
    BaseScene() {
        GameStores::Open(dir_);
        GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
        runtime.RegisterScene(MainScene::kName, [](engine::Scene& scene) { MainScene::Build(scene); });
        runtime.LoadSceneNow(MainScene::kName);
        SaveMode::instance().TimeCountStop();  // the power-saving screen would cover the base
        for (int i = 0; i < kSettleFrames; ++i) runtime.Frame(kFrame);
    }
    ~BaseScene() {
        GameStores::Close();
        std::filesystem::remove_all(dir_);
    }
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    void Open(const std::string& menu) {
        engine::GameObject* button = runtime.scene().Find(menu);
        if (button != nullptr) button->GetComponent<engine::Button>()->Click();
        for (int i = 0; i < kSettleFrames; ++i) runtime.Frame(kFrame);
    }

    engine::Runtime runtime;

private:
    std::filesystem::path dir_ = std::filesystem::temp_directory_path() / "outpost-ui-bench";
};

// Times `frames` of the scene's interface and reports them on `state`; `step` plays the game's
// frame between two drawn ones, untimed.
template <class Step>
void DrawInterface(benchmark::State& state, platform::Window& window, engine::Runtime& runtime, Step step) {
    platform::UiDrawList list;
    platform::UiRenderer renderer(window);
    const platform::Viewport viewport = platform::Viewport::Fit(kWidth, kHeight, kWidth, kHeight);
    Clock::duration capture{}, submit{}, finish{};
    const auto frame = [&] {
        const Clock::time_point a = Clock::now();
        list.Capture(runtime.scene());
        const Clock::time_point b = Clock::now();
        renderer.Draw(list, viewport);
        const Clock::time_point c = Clock::now();
        glFinish();
        const Clock::time_point d = Clock::now();
        capture += b - a;
        submit += c - b;
        finish += d - c;
    };
    for (int i = 0; i < kWarmFrames; ++i) {
        step();
        frame();
    }
    capture = submit = finish = Clock::duration{};
    const int rasterisedBefore = renderer.textCache().rasterisations();
    long frames = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step();
        state.ResumeTiming();
        const long before = AllocationCount();
        frame();
        allocations += AllocationCount() - before;
        ++frames;
    }
    const double n = static_cast<double>(frames);
    const double captureMs = Milliseconds(capture) / n;
    const double submitMs = Milliseconds(submit) / n;
    const double finishMs = Milliseconds(finish) / n;
    state.counters["frame_ms"] = captureMs + submitMs + finishMs;
    state.counters["capture_ms"] = captureMs;
    state.counters["submit_ms"] = submitMs;
    state.counters["finish_ms"] = finishMs;
    state.counters["items"] = list.size();
    state.counters["draw_calls"] = renderer.drawCalls();
    state.counters["rasterised_per_frame"] =
        static_cast<double>(renderer.textCache().rasterisations() - rasterisedBefore) / n;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
}

const char* const kScreens[] = {"", "캐릭터Menu", "스텟Menu", "무기 연구소Menu", "탄환 연구소Menu",
                                "병사 연구소Menu", "교본Menu", "MissionMenu", "RankingMenu"};

// Argument: the screen open over the base, by its menu button (0: none).
void BM_DrawBase(benchmark::State& state) {
    platform::Window window(HiddenWindow());
    BaseScene base;
    const std::string menu = kScreens[state.range(0)];
    if (!menu.empty()) base.Open(menu);
    state.SetLabel(menu.empty() ? "the base" : menu);
    DrawInterface(state, window, base.runtime, [&] { base.runtime.Frame(kFrame); });
}
BENCHMARK(BM_DrawBase)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DrawBattleHud(benchmark::State& state) {
    platform::Window window(HiddenWindow());
    FullBattleField::Options options;
    options.folder = "outpost-ui-bench-battle";
    FullBattleField field(options);
    state.SetLabel("battle, boss fight, damage numbers");
    DrawInterface(state, window, field.runtime, [&] { field.Step(); });
}
BENCHMARK(BM_DrawBattleHud)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
