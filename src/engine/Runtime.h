#pragma once
// The running game as the engine sees it: the clock, input, chance, the device, the quality
// and audio settings of the whole application, the screen size, and the current scene. The
// newest Runtime is the current one (a test may nest one; the older comes back when the newer
// ends); scenes are registered by name with a
// builder and loaded at the end of a frame. Runtime::Frame() runs one frame of the current scene.

#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <mutex>
#include <string>

#include "engine/Advertising.h"
#include "engine/Device.h"
#include "engine/GameTime.h"
#include "engine/Input.h"
#include "engine/PurchaseService.h"
#include "engine/Random.h"

namespace engine {

class Scene;

// Rendering quality of the whole application.
struct QualitySettings {
    int masterTextureLimit = 0;  // mipmap levels dropped from the top: 0 full, 1 half, 2 quarter size
    int targetFrameRate = 60;    // frames per second the front end aims at
};

struct ScreenSize {
    int width = 1280;
    int height = 720;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Get();
    static bool Exists();

    GameTime& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Device& device() { return device_; }
    QualitySettings& quality() { return quality_; }
    ScreenSize& screen() { return screen_; }
    // The global listener volume: 0 mutes every sound, 1 plays at the sources' volumes.
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume) { listenerVolume_ = volume; }

    // The rewarded-video service (headless unless the front end installs another).
    AdvertisingService& advertising() { return *advertising_; }
    void SetAdvertising(std::unique_ptr<AdvertisingService> service) { advertising_ = std::move(service); }
    // The store of premium purchases (headless unless the front end installs another).
    PurchaseService& purchases() { return *purchases_; }
    void SetPurchases(std::unique_ptr<PurchaseService> service) { purchases_ = std::move(service); }

    // Queues a call for the main thread at the start of the next frame: how answers of outside
    // services reach the game. Safe from any thread (service clients post from their worker).
    // Calls posted while the queue runs wait for the frame after.
    void Post(std::function<void()> call);
    int postedCount() const;

    using SceneBuilder = std::function<void(Scene&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // Builds and begins a scene now, replacing the current one.
    Scene& LoadSceneNow(const std::string& name);
    // Loads the scene at the end of the current frame.
    void LoadScene(const std::string& name) { pendingScene_ = name; }
    bool HasScene() const { return scene_ != nullptr; }
    Scene& scene() { return *scene_; }
    // Adopts a scene built by hand (tests); it becomes the current scene.
    Scene& CreateScene(const std::string& name);

    // One frame of `realSeconds`: posted calls, the clock, the current scene's frame, then the
    // end of the frame (input reset, pending scene load).
    void Frame(float realSeconds);

    // Calls made around every frame for services outside the engine that gather a frame's work
    // (the game's stores hand the saves of one frame over together): `begin` before the posted
    // calls, `end` after the pending scene load. Either may be empty.
    struct FrameHooks {
        std::function<void()> begin;
        std::function<void()> end;
    };
    void SetFrameHooks(FrameHooks hooks) { frameHooks_ = std::move(hooks); }

private:
    GameTime time_;
    Input input_;
    Random random_;
    Device device_;
    QualitySettings quality_;
    ScreenSize screen_;
    float listenerVolume_ = 1.0f;
    std::unique_ptr<AdvertisingService> advertising_;
    std::unique_ptr<PurchaseService> purchases_;
    mutable std::mutex postedMutex_;  // guards posted_, which other threads fill
    std::vector<std::function<void()>> posted_;
    std::vector<std::function<void()>> running_;
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> scene_;
    std::string pendingScene_;
    FrameHooks frameHooks_;
    Runtime* previous_;
};

}  // namespace engine
