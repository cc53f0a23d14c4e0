/*
 * Owns the application's services and the current scene, behind a global pointer that each new
 * Runtime takes over and hands back when it ends. Runtimes must end in reverse order of creation,
 * since each holds a plain pointer to the one before. Frame runs posted calls, then the scene, and
 * replaces the scene only after its RunFrame has returned.
 */
#include "engine/Runtime.h"

#include "engine/HeadlessAdvertising.h"
#include "engine/HeadlessPurchases.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {
Runtime* g_runtime = nullptr;
}

Runtime::Runtime()
    : advertising_(std::make_unique<HeadlessAdvertising>(*this)),
      purchases_(std::make_unique<HeadlessPurchases>()),
      previous_(g_runtime) {
    g_runtime = this;
}

Runtime::~Runtime() {
    // The scene ends first, while Get() still returns this runtime and its services are alive.
    scene_.reset();
    if (g_runtime == this) g_runtime = previous_;
    if (previous_ != nullptr && previous_->scene_ != nullptr) previous_->scene_->MakeCurrent();
}

Runtime& Runtime::Get() { return *g_runtime; }
bool Runtime::Exists() { return g_runtime != nullptr; }

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

Scene& Runtime::CreateScene(const std::string& name) {
    scene_.reset();  // the old scene ends before the new one exists
    scene_ = std::make_unique<Scene>(*this, name);
    scene_->MakeCurrent();
    return *scene_;
}

Scene& Runtime::LoadSceneNow(const std::string& name) {
    auto it = builders_.find(name);
    Scene& scene = CreateScene(name);
    // An unknown name still leaves a new, empty scene running, as the old one is already gone.
    if (it == builders_.end()) {
        Log::Error("no scene named " + name + " is registered");
    } else {
        it->second(scene);
    }
    scene.Begin();
    return scene;
}

void Runtime::Post(std::function<void()> call) {
    const std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(call));
}

int Runtime::postedCount() const {
    const std::lock_guard<std::mutex> lock(postedMutex_);
    return static_cast<int>(posted_.size());
}

void Runtime::Frame(float realSeconds) {
    if (frameHooks_.begin) frameHooks_.begin();
    {
        const std::lock_guard<std::mutex> lock(postedMutex_);
        // Only the swap holds the lock; the calls run without it, so they can call Post themselves
        // without deadlock.
        std::swap(running_, posted_);
    }
    for (auto& call : running_) call();
    running_.clear();
    time_.BeginFrame(realSeconds);
    if (scene_ != nullptr) scene_->RunFrame();
    input_.EndFrame();
    if (!pendingScene_.empty()) {
        const std::string name = std::move(pendingScene_);
        // Cleared before loading, so a LoadScene made while the new scene is built stays pending
        // for the next frame.
        pendingScene_.clear();
        LoadSceneNow(name);
    }
    if (frameHooks_.end) frameHooks_.end();
}

}  // namespace engine
