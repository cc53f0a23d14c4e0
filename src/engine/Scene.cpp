#include "engine/Scene.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "engine/AnimationSystem.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/FloatingText.h"
#include "engine/Log.h"
#include "engine/PhysicsWorld.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

namespace engine {

namespace {
Scene* g_current = nullptr;
std::atomic<std::uint64_t> g_lastSerial{0};
}

Scene::Scene(Runtime& runtime, std::string name)
    : runtime_(&runtime),
      name_(std::move(name)),
      serial_(++g_lastSerial),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      animation_(std::make_unique<AnimationSystem>()),
      tweens_(std::make_unique<TweenSystem>()),
      floatingTexts_(std::make_unique<FloatingTextSystem>()) {
    objects_.reserve(1024);
    behaviours_.reserve(1024);
    dueHooks_.reserve(1024);
    pendingStarts_.reserve(256);
    pendingDestroys_.reserve(256);
    delayedDestroys_.reserve(256);
}

Scene::~Scene() {
    tearingDown_ = true;
    // Everything ends with the scene: routines first, so none of them runs against a half
    // destroyed scene, then every object with its OnDisable and OnDestroy.
    scheduler_.Clear();
    for (auto& object : objects_) {
        if (object != nullptr && object->activeInHierarchy() && begun_) {
            for (auto& component : object->components_) {
                auto* behaviour = AsBehaviour(component.get());
                if (behaviour != nullptr && behaviour->enabled() && behaviour->awoken_) behaviour->OnDisable();
            }
        }
    }
    for (std::size_t o = 0; o < objects_.size(); ++o) {
        GameObject* object = objects_[o].get();
        if (object == nullptr) continue;
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            auto* behaviour = AsBehaviour(object->components_[i].get());
            if (behaviour != nullptr && behaviour->awoken_) behaviour->OnDestroy();
        }
    }
    for (std::size_t o = 0; o < objects_.size(); ++o) {
        GameObject* object = objects_[o].get();
        if (object == nullptr) continue;
        for (std::size_t i = 0; i < object->components_.size(); ++i) object->components_[i]->OnDetaching();
    }
    scheduler_.Clear();
    objects_.clear();
    if (g_current == this) g_current = nullptr;
}

std::size_t Scene::NextInstanceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Scene& Scene::Current() { return *g_current; }
bool Scene::HasCurrent() { return g_current != nullptr; }
void Scene::MakeCurrent() { g_current = this; }

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name), nextId_++));
    GameObject& object = *objects_.back();
    if (parent != nullptr) object.transform().SetParent(&parent->transform(), false);
    return object;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& object : objects_) {
        if (object != nullptr && !object->destroyPending_ && object->name() == name) return object.get();
    }
    return nullptr;
}

int Scene::objectCount() const {
    int count = 0;
    for (const auto& object : objects_) count += object != nullptr ? 1 : 0;
    return count;
}

// Behaviour life -------------------------------------------------------------------------------

void Scene::ListBehaviour(Behaviour& behaviour) {
    behaviour.slot_ = static_cast<std::uint32_t>(behaviours_.size());
    behaviours_.push_back(&behaviour);
    dueHooks_.push_back(0);
    BehaviourStateChanged(behaviour);
}

void Scene::BehaviourStateChanged(Behaviour& behaviour) {
    if (behaviour.slot_ == Behaviour::kNoSlot) return;
    const bool runs = behaviour.started_ && behaviour.isActiveAndEnabled();
    dueHooks_[behaviour.slot_] = static_cast<std::uint8_t>(runs ? Behaviour::kAllHooks & ~behaviour.lacking_ : 0u);
}

void Scene::OnBehaviourAdded(Behaviour& behaviour) {
    ListBehaviour(behaviour);
    if (begun_ && behaviour.gameObject().activeInHierarchy()) WakeBehaviour(behaviour);
}

void Scene::WakeBehaviour(Behaviour& behaviour) {
    ActivityChanged();
    if (!behaviour.awoken_) {
        behaviour.awoken_ = true;
        behaviour.Awake();
    }
    if (!behaviour.enabled() || !behaviour.gameObject().activeInHierarchy()) return;
    behaviour.OnEnable();
    if (!behaviour.started_ && !behaviour.startQueued_) {
        behaviour.startQueued_ = true;
        pendingStarts_.push_back(&behaviour);
    }
}

void Scene::SleepBehaviour(Behaviour& behaviour) {
    if (behaviour.enabled() && behaviour.awoken_) behaviour.OnDisable();
    scheduler_.CancelOwner(&behaviour);
}

void Scene::OnComponentRemoved(Component& component) {
    HierarchyChanged();
    std::replace(instances_.begin(), instances_.end(), &component, static_cast<Component*>(nullptr));
    if (auto* behaviour = AsBehaviour(&component)) {
        if (behaviour->slot_ != Behaviour::kNoSlot) {
            behaviours_[behaviour->slot_] = nullptr;
            dueHooks_[behaviour->slot_] = 0;
            behaviour->slot_ = Behaviour::kNoSlot;
        }
        holesDue_ = true;
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), behaviour, static_cast<Behaviour*>(nullptr));
        scheduler_.CancelOwner(behaviour);
    }
    if (&component == static_cast<Component*>(mainCamera_)) mainCamera_ = nullptr;
}

void Scene::Begin() {
    if (begun_) return;
    begun_ = true;
    MakeCurrent();
    // Walk by index: waking may create objects, which wake themselves as they are made.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour != nullptr && behaviour->gameObject().activeInHierarchy()) WakeBehaviour(*behaviour);
    }
}

void Scene::RunPendingStarts() {
    if (!startsMayBeDue_) return;
    startsMayBeDue_ = false;
    // Start may create objects whose Start is queued behind; the loop takes them too.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Behaviour* behaviour = pendingStarts_[i];
        if (behaviour == nullptr) continue;
        if (!behaviour->isActiveAndEnabled()) continue;  // stays queued for when it is switched on
        pendingStarts_[i] = nullptr;
        behaviour->startQueued_ = false;
        behaviour->started_ = true;
        BehaviourStateChanged(*behaviour);
        behaviour->Start();
    }
    // Behaviours switched off before their Start keep their place (and their queued flag).
    pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), nullptr), pendingStarts_.end());
}

// The frame ------------------------------------------------------------------------------------

void Scene::RunFrame() {
    MakeCurrent();
    GameTime& time = runtime_->time();
    const float dt = time.deltaTime();
    // Routines and delayed calls started anywhere in this frame count from this frame's time.
    scheduler_.SetNow(time.time());

    // 1. Input was written by the front end or the bot before this frame.
    // 2. Fixed physics steps: FixedUpdate, move bodies, report new contacts.
    RunPendingStarts();
    FixedSteps();

    // 3. Update of every active behaviour, in creation order. Behaviours added during the walk
    //    update from the next frame on.
    RunPendingStarts();
    RunHook(&Behaviour::Update, Behaviour::kLacksUpdate);

    // 4. Routines, delayed calls and delayed destroys whose time has come; tweens.
    scheduler_.RunDue();
    ProcessDelayedDestroys();
    tweens_->Step(dt);

    // 5. Animation: clip time, clip events, root motion.
    animation_->Step(dt);

    // 6. LateUpdate (camera, billboards).
    RunHook(&Behaviour::LateUpdate, Behaviour::kLacksLateUpdate);
    floatingTexts_->Step(dt);

    // 7. Objects destroyed during the frame leave now; the front end renders what remains.
    FlushDestroyed();
}

void Scene::RunHook(void (Behaviour::*hook)(), unsigned hookFlag) {
    // Most behaviours have no hook due (switched off, pooled, or a part of the interface without
    // per-frame work): eight places at a time are passed over while none of them has it. No
    // hook runs inside such a stretch, so none of its places can change while it is read.
    constexpr std::size_t kStretch = sizeof(std::uint64_t);
    const std::uint64_t stretchMask = 0x0101010101010101ull * hookFlag;
    const std::size_t count = dueHooks_.size();
    std::size_t i = 0;
    while (i < count) {
        if (i + kStretch <= count) {
            std::uint64_t stretch = 0;
            std::memcpy(&stretch, dueHooks_.data() + i, kStretch);
            stretch &= stretchMask;
            if (stretch == 0) {
                i += kStretch;
                continue;
            }
            // Straight to the first place of the stretch that has it (the places are read in
            // memory order, lowest first, on the little-endian machines the game runs on).
            if constexpr (std::endian::native == std::endian::little) {
                i += static_cast<std::size_t>(std::countr_zero(stretch)) / 8;
            }
        }
        if ((dueHooks_[i] & hookFlag) != 0) {
            Behaviour* behaviour = behaviours_[i];
            (behaviour->*hook)();
            // The base's empty hook marked it: a behaviour without one is not called there
            // again. Objects leave only at the end of the frame, so the behaviour is still there.
            if ((behaviour->lacking_ & hookFlag) != 0 && behaviour->slot_ == i) {
                dueHooks_[i] = static_cast<std::uint8_t>(dueHooks_[i] & ~hookFlag);
            }
        }
        ++i;
    }
}

void Scene::FixedSteps() {
    GameTime& time = runtime_->time();
    const double step = time.fixedDeltaTime();
    double& accumulator = time.fixedAccumulator();
    while (accumulator + 1e-9 >= step) {
        accumulator -= step;
        time.SetInFixedStep(true);
        RunHook(&Behaviour::FixedUpdate, Behaviour::kLacksFixedUpdate);
        physics_->Step(static_cast<float>(step));
        time.SetInFixedStep(false);
    }
    if (accumulator < 0) accumulator = 0;
}

// Destroying -----------------------------------------------------------------------------------

void Scene::Destroy(GameObject& object, float delaySeconds) {
    if (object.destroyPending_ || tearingDown_) return;
    if (delaySeconds <= 0.0f) {
        object.destroyPending_ = true;
        pendingDestroys_.push_back(&object);
        return;
    }
    const double due = runtime_->time().time() + static_cast<double>(delaySeconds);
    if (object.destroyDue_ < 0) {
        delayedDestroys_.push_back(&object);
        object.destroyDue_ = due;
    } else {
        object.destroyDue_ = std::min(object.destroyDue_, due);
    }
}

void Scene::ProcessDelayedDestroys() {
    const double now = runtime_->time().time();
    for (std::size_t i = 0; i < delayedDestroys_.size();) {
        GameObject* object = delayedDestroys_[i];
        if (object->destroyDue_ <= now || object->destroyPending_) {
            object->destroyDue_ = -1;
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
            Destroy(*object);
        } else {
            ++i;
        }
    }
}

void Scene::FlushDestroyed() {
    // Tearing down may destroy further objects (OnDestroy); take them in the same flush.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        GameObject* object = pendingDestroys_[i];
        if (object->template_ != nullptr) {
            Recycle(*object);
        } else {
            TearDown(*object);
        }
    }
    pendingDestroys_.clear();
    // Most frames leave no hole: the walk over every object is only for those that do.
    if (!holesDue_) return;
    holesDue_ = false;
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* behaviour = behaviours_[i];
        if (behaviour == nullptr) continue;
        behaviour->slot_ = static_cast<std::uint32_t>(kept);
        behaviours_[kept] = behaviour;
        dueHooks_[kept] = dueHooks_[i];
        ++kept;
    }
    behaviours_.resize(kept);
    dueHooks_.resize(kept);
}

void Scene::Recycle(GameObject& object) {
    // A destroyed clone waits, inactive and detached, for the next Instantiate of its template.
    object.SetActive(false);
    object.SetParent(nullptr, false);
    ForgetTweens(object);
    object.destroyPending_ = false;
    object.destroyDue_ = -1;
    delayedDestroys_.erase(std::remove(delayedDestroys_.begin(), delayedDestroys_.end(), &object),
                           delayedDestroys_.end());
    recycled_[object.template_].push_back(&object);
}

void Scene::ForgetTweens(const GameObject& object) {
    tweens_->Forget(object);
    for (const Transform* child : object.transform().children()) ForgetTweens(child->gameObject());
}

void Scene::TearDown(GameObject& object) {
    if (object.activeInHierarchy()) object.SetActive(false);
    // Children go first, deepest first.
    const std::vector<Transform*> kids = object.transform().children();
    for (Transform* child : kids) TearDown(child->gameObject());
    // By index: a hook may add a component to the object it is tearing down.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        auto* behaviour = AsBehaviour(object.components_[i].get());
        if (behaviour != nullptr && behaviour->awoken_) behaviour->OnDestroy();
    }
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        object.components_[i]->OnDetaching();
        OnComponentRemoved(*object.components_[i]);
    }
    tweens_->Forget(object);
    object.transform().SetParent(nullptr, false);
    delayedDestroys_.erase(std::remove(delayedDestroys_.begin(), delayedDestroys_.end(), &object),
                           delayedDestroys_.end());
    if (auto waiting = recycled_.find(&object); waiting != recycled_.end()) {
        // The template is gone: its waiting clones go with it, live clones stop recycling.
        std::vector<GameObject*> clones = std::move(waiting->second);
        recycled_.erase(waiting);
        for (GameObject* clone : clones) {
            clone->template_ = nullptr;
            TearDown(*clone);
        }
    }
    for (auto& other : objects_) {
        if (other != nullptr && other->template_ == &object) other->template_ = nullptr;
    }
    for (auto& slot : objects_) {
        if (slot.get() == &object) {
            slot.reset();
            holesDue_ = true;
            break;
        }
    }
}

// Cloning --------------------------------------------------------------------------------------

GameObject& Scene::CloneTree(const GameObject& original, GameObject* parent, CloneMap& map,
                             std::vector<GameObject*>& created) {
    GameObject& copy = CreateObject(original.name(), parent);
    created.push_back(&copy);
    map.Add(&original, &copy);
    map.Add(&original.transform(), &copy.transform());
    copy.layer_ = original.layer_;
    copy.SetActiveSilently(original.activeSelf_);
    copy.transform().SetLocalPosition(original.transform().localPosition());
    copy.transform().SetLocalRotation(original.transform().localRotation());
    copy.transform().SetLocalScale(original.transform().localScale());
    for (const auto& component : original.components_) {
        std::unique_ptr<Component> clone = component->Clone();
        if (clone == nullptr) {
            Log::Error("object " + original.name() + " has a component that cannot be cloned; it is left out");
            continue;
        }
        map.Add(component.get(), clone.get());
        clone->owner_ = &copy;
        copy.components_.push_back(std::move(clone));
        HierarchyChanged();
    }
    for (Transform* child : original.transform().children()) CloneTree(child->gameObject(), &copy, map, created);
    return copy;
}

void Scene::ResetFromTemplate(GameObject& clone, const GameObject& original, CloneMap& map) {
    map.Add(&original, &clone);
    map.Add(&original.transform(), &clone.transform());
    clone.SetName(original.name());
    clone.layer_ = original.layer_;
    clone.SetActiveSilently(original.activeSelf_);
    clone.transform().SetLocalPosition(original.transform().localPosition());
    clone.transform().SetLocalRotation(original.transform().localRotation());
    clone.transform().SetLocalScale(original.transform().localScale());
    const std::size_t n = std::min(clone.components_.size(), original.components_.size());
    for (std::size_t i = 0; i < n; ++i) {
        clone.components_[i]->CopyFrom(*original.components_[i]);
        map.Add(original.components_[i].get(), clone.components_[i].get());
        if (auto* behaviour = AsBehaviour(clone.components_[i].get())) {
            // A reused clone lives again as a new object: it wakes and starts anew.
            behaviour->awoken_ = false;
            behaviour->started_ = false;
            BehaviourStateChanged(*behaviour);
        }
    }
    const auto& kids = clone.transform().children();
    const auto& originals = original.transform().children();
    for (std::size_t i = 0; i < std::min(kids.size(), originals.size()); ++i) {
        ResetFromTemplate(kids[i]->gameObject(), originals[i]->gameObject(), map);
    }
}

void Scene::RemapTree(GameObject& root, const CloneMap& map) {
    for (auto& component : root.components_) component->RemapReferences(map);
    for (Transform* child : root.transform().children()) RemapTree(child->gameObject(), map);
}

void Scene::ActivateNew(GameObject& root) {
    if (!begun_ || !root.activeInHierarchy()) return;
    root.SetActiveSilently(false);
    root.SetActive(true);  // wakes the tree in order, as an activation would
}

GameObject& Scene::Instantiate(const GameObject& original) {
    return Instantiate(original, original.transform().position(), original.transform().rotation());
}

GameObject& Scene::Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                               GameObject* parent) {
    if (auto waiting = recycled_.find(&original); waiting != recycled_.end() && !waiting->second.empty()) {
        GameObject& clone = *waiting->second.back();
        waiting->second.pop_back();
        const bool active = original.activeSelf_;
        // The settings copied from the template point into the template; point them into the
        // clone again, as a fresh clone's are.
        recycleMap_.Clear();
        ResetFromTemplate(clone, original, recycleMap_);
        RemapTree(clone, recycleMap_);
        clone.SetActiveSilently(false);
        if (parent != nullptr) clone.transform().SetParent(&parent->transform(), false);
        clone.transform().SetPosition(position);
        clone.transform().SetRotation(rotation);
        if (active) clone.SetActive(true);
        return clone;
    }
    CloneMap map;
    std::vector<GameObject*> created;
    GameObject& root = CloneTree(original, parent, map, created);
    root.template_ = &original;
    root.transform().SetPosition(position);
    root.transform().SetRotation(rotation);
    for (GameObject* object : created) {
        for (auto& component : object->components_) component->RemapReferences(map);
    }
    // Attach in creation order; waking waits until the whole tree exists.
    const bool active = root.activeSelf_;
    root.SetActiveSilently(false);
    for (GameObject* object : created) {
        for (auto& component : object->components_) {
            component->OnAttached();
            if (auto* behaviour = AsBehaviour(component.get())) ListBehaviour(*behaviour);
        }
    }
    root.SetActiveSilently(active);
    ActivateNew(root);
    return root;
}

}  // namespace engine
