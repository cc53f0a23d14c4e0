#pragma once
// The scene's physics: moves bodies by their velocities once per fixed step and reports the
// first touch of every pair of colliders to the behaviours of both objects (OnContact). The
// test is swept along the step, so a fast projectile cannot jump over a zombie between two
// steps, and touches inside one step are reported nearest first. Which layers touch is kept
// in a layer matrix; a mover is compared only with colliders near it on the layers it touches
// (BroadPhaseGrid). It resolves no overlaps and applies no forces.
//
// A pair is reported once when it starts touching and is remembered until it is apart at the
// end of a step (even one it passed through in that step), or one side is disabled,
// deactivated or destroyed; then a new touch reports again. Contact handlers may disable
// colliders, switch objects off, destroy them or create new ones: the world checks each side
// before each report, a destroyed object takes part in no further touches, and colliders made
// during a step join in the next one.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/BroadPhaseGrid.h"
#include "engine/Collider.h"

namespace engine {

class GameObject;
class Rigidbody;
class Scene;

class PhysicsWorld {
public:
    static constexpr int kLayerCount = 32;
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    // Units: shapes closer than this count as touching, so an exact graze is a touch whatever
    // the rounding of the single-precision arithmetic.
    static constexpr float kContactSlop = 1e-4f;

    explicit PhysicsWorld(Scene& scene);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of `dt` game seconds: move bodies, then report new touches.
    void Step(float dt);

    // Whether objects on layers `a` and `b` (0 to 31) touch; all layers touch at first. An
    // object on a layer outside 0 to 31 touches nothing.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // The colliders taking part now whose shape reaches into the ball, on the layers whose bits
    // are set in `layerMask`; triggers included. `out` is cleared first.
    void OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                       std::uint32_t layerMask = kAllLayers) const;

    // The earliest fraction of the step, in [0, 1], at which a shape that ends the step as
    // `moving` after travelling `motion` touches `still`; negative when it never does. A
    // shape that starts touching gives 0.
    static float SweepTime(const Collider::Shape& moving, glm::vec3 motion, const Collider::Shape& still);

    // Pairs of colliders whose bounds the last step compared, for the benches: the broad phase
    // keeps apart what cannot touch, by layer or by distance, before this count.
    long lastStepPairTests() const { return pairTests_; }

private:
    friend class Collider;
    friend class Rigidbody;

    // What the world keeps of one registered collider; `collider` is null once it has left
    // during a step, until the step ends.
    struct Entry {
        Collider* collider = nullptr;
        const GameObject* object = nullptr;  // the collider's object
        Rigidbody* body = nullptr;       // a body on the same object, if any
        glm::vec3 previous{0.0f};        // centre where its sweep starts
        bool hasPrevious = false;
        // Filled at the start of each step.
        bool moving = false;             // has an enabled body
        int layer = 0;
        Collider::Shape shape;
        glm::vec3 motion{0.0f};          // centre displacement since `previous`
        glm::vec3 boundCenter{0.0f};     // a ball around the whole swept shape
        float boundRadius = 0.0f;
    };
    // Two colliders that touched during one step, by entry index (first < second).
    struct Hit {
        std::uint32_t first;
        std::uint32_t second;
        float time;
    };
    // A pair that is touching and has been reported.
    struct Pair {
        Collider* first;
        Collider* second;
    };

    void AddCollider(Collider& collider);
    // Room for the hits and touching pairs the registered colliders may make.
    void ReserveTouches();
    void RemoveCollider(Collider& collider);
    // The entries from `from` on moved in the list: their colliders learn
    // their new places, and the next step reads every entry.
    void EntriesMoved(std::size_t from);
    // The collider was switched off or on: its touches are forgotten and its sweep starts anew.
    void RestartCollider(Collider& collider);
    // The collider's object was switched on or off in the hierarchy.
    void ActivationChanged(Collider& collider, bool active);
    // Remembers an entry a contact handler may have brought into play, unless the list is full:
    // then the step's end looks at every entry.
    void NoteWoken(std::uint32_t index);
    bool IsAwake(std::size_t index) const { return (awake_[index / 64] >> (index % 64) & 1u) != 0; }
    void SetAwake(std::size_t index, bool awake);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

    // Enabled on an active object; taking part also needs the object not to be destroyed.
    static bool IsLive(const Collider& collider);
    static bool TakesPart(const Collider& collider);
    static bool MovedByBody(const Entry& entry);
    // Its layer is one of the 0 to 31 that the layer matrix knows.
    static bool OnLayer(const Entry& entry);
    // Both take part, on different objects, on layers that touch, and one has an enabled body.
    bool CanPair(const Collider& a, const Collider& b) const;
    Rigidbody* FindBody(const GameObject& object) const;
    void ForgetPairsOf(const Collider& collider);
    bool IsRemembered(const Collider& a, const Collider& b) const;
    // The entries taking part in the step, and where their sweeps start, before bodies move.
    void SelectEntries();
    void SelectEntry(std::uint32_t index);
    // Where an entry ends a step in which a contact handler ran.
    void RememberEntry(Entry& entry);
    // Their shapes where the bodies took them, and the broad phase's filling.
    void PrepareEntries();
    void FindHits();
    void ReportHits();
    void Report(const Hit& hit);
    void ForgetSeparatedPairs();
    void RememberPositions();
    void Compact();

    std::array<std::uint32_t, kLayerCount> layerMasks_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> live_;  // entries taking part in the current step, in order
    std::size_t selectedCount_ = 0;    // entries when the step began; those made since follow
    // By entry, 64 a word: its object is active in the hierarchy, as its collider hears. An
    // entry whose object is off takes no part, so a step reads only the others.
    std::vector<std::uint64_t> awake_;
    std::vector<std::uint32_t> slept_;  // entries switched off since the last step began
    std::vector<std::uint32_t> woken_;  // entries switched on or restarted during this step
    bool reselectAll_ = true;           // the next step reads every entry (the list was rebuilt)
    bool wokenOverflow_ = false;        // woken_ was full: the step's end reads every entry
    // The live entries on layers some mover can touch, for the movers' queries.
    BroadPhaseGrid grid_;
    long pairTests_ = 0;
    std::vector<Rigidbody*> bodies_;  // null once removed during a step
    std::vector<Hit> hits_;
    std::vector<Pair> pairs_;
    bool stepping_ = false;
    bool reportedDuringStep_ = false;  // a contact handler ran in this step
    bool removedDuringStep_ = false;
};

}  // namespace engine
