#pragma once
// A scene owns its objects and runs their frames. It keeps the behaviours in creation order,
// the routine scheduler, the physics world, the animators, the tweens and the floating texts,
// and it finds the scene-wide single instances of the game's managers. Adding and destroying
// objects while a phase walks the lists is deferred and flushed at the end of the frame.
//
// A scene is built first (objects created and wired up, nothing called), then Begin() wakes
// every active object in creation order; from then on new objects wake as they are created.

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/GameObject.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneRegistry.h"

namespace engine {

class Behaviour;
class Runtime;
class PhysicsWorld;
class AnimationSystem;
class TweenSystem;
class FloatingTextSystem;
class Camera;

class Scene {
public:
    Scene(Runtime& runtime, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene being built or run; managers' instance() finds itself here.
    static Scene& Current();
    static bool HasCurrent();
    void MakeCurrent();

    const std::string& name() const { return name_; }
    // A number no other scene of the process has had: a new scene may take the memory of the
    // one it replaces, so readers that cache per scene key on this, never on the address.
    std::uint64_t serial() const { return serial_; }
    Runtime& runtime() const { return *runtime_; }
    // Changes whenever an object is re-parented or a component is added or removed, so a reader
    // can keep what it found by walking the hierarchy (a UI element's parent element).
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void HierarchyChanged() { ++hierarchyVersion_; }
    // An object's active flags or a behaviour's enabled flag changed: a queued Start may be due.
    void ActivityChanged() { startsMayBeDue_ = true; }
    bool begun() const { return begun_; }

    // Objects -----------------------------------------------------------------------------------
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A copy of the template and all its children, placed at the given world position and
    // rotation. A clone destroyed earlier is reused when one is waiting.
    GameObject& Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            GameObject* parent = nullptr);
    GameObject& Instantiate(const GameObject& original);
    // Destroys at the end of this frame, or after `delaySeconds` of game time; when destroy is
    // asked more than once the earliest time wins.
    void Destroy(GameObject& object, float delaySeconds = 0.0f);
    GameObject* Find(std::string_view name) const;
    int objectCount() const;

    // The scene-wide single instance of a component type: looked up on first use and kept in
    // the type's slot of this scene until the component or its object is destroyed; an object
    // carrying a new one is created when the scene has none.
    template <class T>
    T& Instance() {
        const std::size_t slot = InstanceSlot<T>();
        if (slot < instances_.size() && instances_[slot] != nullptr) return *static_cast<T*>(instances_[slot]);
        return FindInstance<T>(slot);
    }
    template <class T>
    T* FindComponent() const {
        return FindComponent<T>([](const T&) { return true; });
    }
    // The first component of the type, in object creation order, that the test accepts.
    template <class T, class Test>
    T* FindComponent(Test accepts) const {
        for (const auto& object : objects_) {
            if (object == nullptr) continue;
            for (const auto& component : object->components()) {
                auto* t = dynamic_cast<T*>(component.get());
                if (t != nullptr && accepts(*t)) return t;
            }
        }
        return nullptr;
    }

    // Systems -----------------------------------------------------------------------------------
    RoutineScheduler& scheduler() { return scheduler_; }
    PhysicsWorld& physics() { return *physics_; }
    AnimationSystem& animation() { return *animation_; }
    TweenSystem& tweens() { return *tweens_; }
    FloatingTextSystem& floatingTexts() { return *floatingTexts_; }
    const FloatingTextSystem& floatingTexts() const { return *floatingTexts_; }
    // The models, audio sources and canvases of the scene, for the front end.
    SceneRegistry& registry() { return registry_; }
    const SceneRegistry& registry() const { return registry_; }

    // The camera that draws the battle field (the first camera created, unless set).
    Camera* mainCamera() const { return mainCamera_; }
    void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

    // Life --------------------------------------------------------------------------------------
    // Wakes every object of the built scene (Awake, OnEnable) in creation order.
    void Begin();
    // One frame of the game, in the fixed order written in Scene.cpp.
    void RunFrame();

    // Called by GameObject and Behaviour.
    void OnBehaviourAdded(Behaviour& behaviour);
    void WakeBehaviour(Behaviour& behaviour);
    void SleepBehaviour(Behaviour& behaviour);
    void OnComponentRemoved(Component& component);
    // The behaviour was started, switched on or off, or its object's hierarchy flag changed:
    // the hooks the frame's walks call on it are worked out again.
    void BehaviourStateChanged(Behaviour& behaviour);

private:
    // The first use of Instance in a scene, out of line: the lookup every later use makes, many
    // times a frame, stays a few instructions without this search's registers and stack.
    template <class T>
    [[gnu::noinline]] T& FindInstance(std::size_t slot) {
        T* found = FindComponent<T>();
        if (found == nullptr) found = &CreateObject(typeid(T).name()).template AddComponent<T>();
        if (slot >= instances_.size()) instances_.resize(slot + 1, nullptr);
        instances_[slot] = found;
        return *found;
    }
    // Each type asking for its instance gets its own slot number, the same in every scene.
    static std::size_t NextInstanceSlot();
    template <class T>
    static std::size_t InstanceSlot() {
        static const std::size_t slot = NextInstanceSlot();
        return slot;
    }

    void RunPendingStarts();
    // Calls the hook of every started, active behaviour in creation order; one found to have no
    // hook of its own is not called there again. Behaviours added during the walk wait for the
    // next. The walk reads the hook flags alone, never the behaviours it passes over.
    void RunHook(void (Behaviour::*hook)(), unsigned hookFlag);
    void FixedSteps();
    void ProcessDelayedDestroys();
    void FlushDestroyed();
    void TearDown(GameObject& object);
    void Recycle(GameObject& object);
    void ForgetTweens(const GameObject& object);
    GameObject& CloneTree(const GameObject& original, GameObject* parent, CloneMap& map,
                          std::vector<GameObject*>& created);
    void ResetFromTemplate(GameObject& clone, const GameObject& original, CloneMap& map);
    void RemapTree(GameObject& root, const CloneMap& map);
    void ListBehaviour(Behaviour& behaviour);
    void ActivateNew(GameObject& root);

    Runtime* runtime_;
    std::string name_;
    std::uint64_t serial_;
    bool begun_ = false;
    bool tearingDown_ = false;
    std::uint32_t nextId_ = 1;
    std::uint64_t hierarchyVersion_ = 1;
    // Something was woken, queued or switched since the queued Starts were last looked over;
    // until then every one of them is still switched off and the look is skipped.
    bool startsMayBeDue_ = true;
    Camera* mainCamera_ = nullptr;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;          // creation order; null where removed
    // By place in behaviours_: the hooks (Behaviour::kLacks* flags) the walks call on it now,
    // none unless it is started, enabled and active, and none it was found to lack.
    std::vector<std::uint8_t> dueHooks_;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<GameObject*> pendingDestroys_;
    bool holesDue_ = false;  // objects_ or a list of behaviours holds a null left by a removal
    std::vector<GameObject*> delayedDestroys_;
    std::unordered_map<const GameObject*, std::vector<GameObject*>> recycled_;
    CloneMap recycleMap_;  // reused for every reset of a recycled clone
    std::vector<Component*> instances_;  // by instance slot; null where none is known

    SceneRegistry registry_;
    RoutineScheduler scheduler_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<FloatingTextSystem> floatingTexts_;
};

}  // namespace engine
