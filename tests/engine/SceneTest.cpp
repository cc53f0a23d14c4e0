/*
 * Drives a scene frame by frame and checks when behaviours are woken, started, updated and
 * destroyed, how activity passes down a tree, and how clones and managers are made, reused and
 * forgotten. Test behaviours write their hook calls into one shared journal, which the tests
 * compare with an expected order. Objects made before Begin stay silent until it is called; after
 * that, frames and direct calls such as SetActive and Instantiate produce the entries. Destruction
 * waits for the end of a frame, so a test runs one before it looks for the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"

namespace {

using engine::Behaviour;
using engine::GameObject;

// Shorter than the 0.02 s fixed step, so frames of this length do not all carry a FixedUpdate.
constexpr float kFrame = 1.0f / 60.0f;

// Behaviours are built by the scene and hold no link to the fixture, so they reach its journal
// through this pointer. It is set in SetUp and null again after TearDown.
std::vector<std::string>* g_journal = nullptr;

// Writes its hook calls as "tag.Hook", so one list shows the order across several objects. The
// Cloneable base lets templates carry it.
class Journal : public engine::Cloneable<Journal, Behaviour> {
public:
    std::string tag = "j";
    GameObject* partner = nullptr;  // a reference that may point inside a template
    int updates = 0;
    int fixedUpdates = 0;

    // The null check covers hooks that run when no test has a journal set, such as during teardown
    // of the runtime.
    void Note(const char* hook) {
        if (g_journal != nullptr) g_journal->push_back(tag + "." + hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    // Counted but not noted, because the number of fixed steps varies from frame to frame and
    // would disturb the expected lists.
    void FixedUpdate() override { ++fixedUpdates; }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Runs on the copy. A partner inside the template becomes its counterpart in the clone, and
    // one outside the template is kept as it is.
    void RemapReferences(const engine::CloneMap& map) override { partner = map.Map(partner); }
};

// Creates a new Journal object during its first Update and destroys a victim.
class Spawner : public Behaviour {
public:
    GameObject* victim = nullptr;
    Journal* spawned = nullptr;
    void Update() override {
        // The pointer doubles as the "already done" flag, so later frames create and destroy
        // nothing more.
        if (spawned != nullptr) return;
        GameObject& made = scene().CreateObject("spawned");
        spawned = &made.AddComponent<Journal>();
        spawned->tag = "new";
        if (victim != nullptr) scene().Destroy(*victim);
    }
};

// Looked up through the current scene and not kept in a static of its own, so changing scenes
// changes the manager. A value of 0 tells one made on demand from those the tests have marked.
class Manager : public Behaviour {
public:
    int value = 0;
    static Manager& instance() { return engine::Scene::Current().Instance<Manager>(); }
};

class SceneTest : public ::testing::Test {
protected:
    // Declared before the runtime and so destroyed after it. The scene reference comes from the
    // runtime, which therefore has to stay above it.
    std::vector<std::string> journal;
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("test");

    void SetUp() override { g_journal = &journal; }
    void TearDown() override { g_journal = nullptr; }
};

TEST_F(SceneTest, BuiltSceneWakesInCreationOrderAndStartsBeforeFirstUpdate) {
    scene.CreateObject("a").AddComponent<Journal>().tag = "a";
    scene.CreateObject("b").AddComponent<Journal>().tag = "b";
    EXPECT_TRUE(journal.empty());  // nothing is called while the scene is being built
    scene.Begin();
    runtime.Frame(kFrame);
    // Awake and OnEnable come in pairs, object by object, while Start, Update and LateUpdate each
    // finish for both objects before the next phase begins.
    const std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start",
                                               "b.Start", "a.Update", "b.Update", "a.LateUpdate",
                                               "b.LateUpdate"};
    EXPECT_EQ(journal, expected);
}

TEST_F(SceneTest, ObjectCreatedInactiveWakesOnFirstActivation) {
    GameObject& object = scene.CreateObject("late");
    object.SetActive(false);
    Journal& j = object.AddComponent<Journal>();
    scene.Begin();
    runtime.Frame(kFrame);
    EXPECT_TRUE(journal.empty());
    object.SetActive(true);
    runtime.Frame(kFrame);
    EXPECT_EQ(journal.front(), "j.Awake");
    // Two frames have run, but the first found the object inactive, so one update is counted.
    EXPECT_EQ(j.updates, 1);
}

// Covers the two ways to be off before Start: the behaviour's own flag, and an inactive parent
// above its object. Neither may lose the pending Start, however many frames pass.
TEST_F(SceneTest, BehaviourSwitchedOffBeforeItsStartStartsWhenSwitchedOnLongAfter) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent);
    Journal& byFlag = scene.CreateObject("flag").AddComponent<Journal>();
    Journal& byParent = child.AddComponent<Journal>();
    byFlag.SetEnabled(false);
    parent.SetActive(false);
    scene.Begin();
    for (int i = 0; i < 10; ++i) runtime.Frame(kFrame);  // quiet frames: nothing is due
    EXPECT_FALSE(byFlag.started());
    EXPECT_FALSE(byParent.started());

    byFlag.SetEnabled(true);
    runtime.Frame(kFrame);
    EXPECT_TRUE(byFlag.started());
    // Start and the first Update fall in the same frame.
    EXPECT_EQ(byFlag.updates, 1);
    EXPECT_FALSE(byParent.started());

    for (int i = 0; i < 10; ++i) runtime.Frame(kFrame);
    parent.SetActive(true);
    runtime.Frame(kFrame);
    EXPECT_TRUE(byParent.started());
    EXPECT_EQ(byParent.updates, 1);
}

TEST_F(SceneTest, AddingAndDestroyingDuringUpdateIsDeferred) {
    GameObject& victim = scene.CreateObject("victim");
    Journal& victimJournal = victim.AddComponent<Journal>();
    victimJournal.tag = "victim";
    Spawner& spawner = scene.CreateObject("spawner").AddComponent<Spawner>();
    spawner.victim = &victim;
    // The victim is created before the spawner, so it updates in this frame before being
    // destroyed; destruction happens only at the end of the frame.
    scene.Begin();
    runtime.Frame(kFrame);
    EXPECT_EQ(spawner.spawned->updates, 0);  // made during the walk: updates from the next frame
    EXPECT_EQ(scene.Find("victim"), nullptr);
    const auto destroyed = std::find(journal.begin(), journal.end(), "victim.OnDestroy");
    const auto lateUpdate = std::find(journal.begin(), journal.end(), "victim.LateUpdate");
    EXPECT_NE(destroyed, journal.end());
    // The victim still gets its LateUpdate in the frame that destroys it. A missing LateUpdate
    // entry would give the end of the journal, which lies past the destroy entry, so that fails
    // here too.
    EXPECT_LT(lateUpdate - journal.begin(), destroyed - journal.begin());
    runtime.Frame(kFrame);
    EXPECT_EQ(spawner.spawned->updates, 1);
}

// Behaviours that have one per-frame hook each, and one that has none.
class OnlyUpdate : public Behaviour {
public:
    std::string tag;
    void Update() override { g_journal->push_back(tag + ".Update"); }
};
class OnlyFixed : public Behaviour {
public:
    std::string tag;
    void FixedUpdate() override { g_journal->push_back(tag + ".FixedUpdate"); }
};
class OnlyLate : public Behaviour {
public:
    std::string tag;
    void LateUpdate() override { g_journal->push_back(tag + ".LateUpdate"); }
};
class NoHooks : public Behaviour {};

// The scene stops calling the hooks a behaviour does not have; those it has keep their calls
// in creation order, frame after frame, next to behaviours made later and through removals.
TEST_F(SceneTest, EveryHookABehaviourHasIsCalledInOrderWhileThoseWithoutAreDropped) {
    // Generic because the tagged classes share no base that has a tag.
    auto add = [this](auto& behaviour, const char* tag) { behaviour.tag = tag; };
    scene.CreateObject("n0").AddComponent<NoHooks>();
    add(scene.CreateObject("u1").AddComponent<OnlyUpdate>(), "u1");
    add(scene.CreateObject("f1").AddComponent<OnlyFixed>(), "f1");
    scene.CreateObject("n1").AddComponent<NoHooks>();
    GameObject& doomed = scene.CreateObject("l1");
    add(doomed.AddComponent<OnlyLate>(), "l1");
    add(scene.CreateObject("u2").AddComponent<OnlyUpdate>(), "u2");
    scene.Begin();
    // Frames of 0.02 s: one fixed step each.
    const std::vector<std::string> everyFrame = {"f1.FixedUpdate", "u1.Update", "u2.Update", "l1.LateUpdate"};
    // Repeating the frame shows that dropping unused hooks leaves the neighbours in place, both in
    // the first frame and later.
    for (int frame = 0; frame < 3; ++frame) {
        journal.clear();
        runtime.Frame(0.02f);
        EXPECT_EQ(journal, everyFrame) << "frame " << frame;
    }

    scene.Destroy(doomed);
    scene.CreateObject("n2").AddComponent<NoHooks>();
    add(scene.CreateObject("l2").AddComponent<OnlyLate>(), "l2");
    add(scene.CreateObject("f2").AddComponent<OnlyFixed>(), "f2");
    // Still runs with the doomed object, which goes at its end. This frame's entries are cleared
    // unread, and the loop below sees the settled state.
    runtime.Frame(0.02f);
    // The new behaviours join at the end of their phase, f2 after f1, and l2 stands alone now that
    // l1 is gone.
    const std::vector<std::string> after = {"f1.FixedUpdate", "f2.FixedUpdate", "u1.Update", "u2.Update",
                                            "l2.LateUpdate"};
    for (int frame = 0; frame < 3; ++frame) {
        journal.clear();
        runtime.Frame(0.02f);
        EXPECT_EQ(journal, after) << "frame " << frame;
    }
}

// Runs a switch once, during the Update walk, from the first object of the scene.
class Switcher : public Behaviour {
public:
    std::function<void()> onUpdate;
    void Update() override {
        // The member is emptied before the call, so the switch runs in one frame only; the
        // function taken out lives until the call returns.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

TEST_F(SceneTest, ASwitchDuringTheUpdateWalkCountsForTheBehavioursTheWalkHasNotPassed) {
    struct Case {
        const char* name;
        // Switches, from the first behaviour's Update, the behaviours of b, c (a child of p) and
        // d; q is an object switched off from the start.
        std::function<void(Journal& b, GameObject& p, GameObject& d, GameObject& q)> change;
        // Updates expected in the frame of the switch, then in the one after it. In each case the
        // two lists are equal: the switch counts at once and leaves nothing to catch up on.
        std::vector<std::string> thatFrame;
        std::vector<std::string> nextFrame;
    };
    const std::vector<std::string> all = {"b.Update", "c.Update", "d.Update"};
    const std::vector<Case> cases = {
        {"behaviour disabled", [](Journal& b, GameObject&, GameObject&, GameObject&) { b.SetEnabled(false); },
         {"c.Update", "d.Update"}, {"c.Update", "d.Update"}},
        {"parent switched off", [](Journal&, GameObject& p, GameObject&, GameObject&) { p.SetActive(false); },
         {"b.Update", "d.Update"}, {"b.Update", "d.Update"}},
        {"moved under an inactive parent",
         [](Journal&, GameObject&, GameObject& d, GameObject& q) { d.SetParent(&q, false); },
         {"b.Update", "c.Update"}, {"b.Update", "c.Update"}},
        {"switched off and on again",
         [](Journal& b, GameObject& p, GameObject&, GameObject&) {
             // Off and on again within one walk must neither lose the update of b and c nor give
             // them a second one.
             b.SetEnabled(false);
             b.SetEnabled(true);
             p.SetActive(false);
             p.SetActive(true);
         },
         {"b.Update", "c.Update", "d.Update"}, {"b.Update", "c.Update", "d.Update"}},
        {"inactive parent switched on",
         [](Journal&, GameObject&, GameObject& d, GameObject& q) {
             // Passes through an inactive state before q wakes, yet d keeps its place as the last
             // to update.
             d.SetParent(&q, false);
             q.SetActive(true);
         },
         {"b.Update", "c.Update", "d.Update"}, {"b.Update", "c.Update", "d.Update"}},
    };
    for (const Case& test : cases) {
        // A runtime of its own for each case keeps one case's switches out of the next; the
        // journal is shared, so it is cleared before use.
        engine::Runtime caseRuntime;
        engine::Scene& caseScene = caseRuntime.CreateScene(test.name);
        // Has to be created first: its Update then runs before those of b, c and d, which the walk
        // has not reached yet.
        Switcher& switcher = caseScene.CreateObject("a").AddComponent<Switcher>();
        Journal& b = caseScene.CreateObject("b").AddComponent<Journal>();
        b.tag = "b";
        GameObject& p = caseScene.CreateObject("p");
        caseScene.CreateObject("c", &p).AddComponent<Journal>().tag = "c";
        GameObject& d = caseScene.CreateObject("d");
        d.AddComponent<Journal>().tag = "d";
        GameObject& q = caseScene.CreateObject("q");
        q.SetActive(false);
        caseScene.Begin();
        // Gets Awake and Start out of the way, so the frames below are plain ones.
        caseRuntime.Frame(kFrame);

        auto updates = [&] {
            std::vector<std::string> seen;
            for (const std::string& entry : journal) {
                // The dot matters: "b.LateUpdate" ends with "Update" but not with ".Update".
                // Entries from the switches, such as OnDisable, are left out as well.
                if (entry.ends_with(".Update")) seen.push_back(entry);
            }
            journal.clear();
            return seen;
        };
        journal.clear();
        // A baseline frame with no switch set, to show that all three update before anything
        // changes.
        caseRuntime.Frame(kFrame);
        EXPECT_EQ(updates(), all) << test.name;
        switcher.onUpdate = [&] { test.change(b, p, d, q); };
        caseRuntime.Frame(kFrame);
        EXPECT_EQ(updates(), test.thatFrame) << test.name;
        caseRuntime.Frame(kFrame);
        EXPECT_EQ(updates(), test.nextFrame) << test.name;
    }
}

TEST_F(SceneTest, FixedStepsFollowGameTimeThroughTheAccumulator) {
    Journal& j = scene.CreateObject("j").AddComponent<Journal>();
    scene.Begin();
    for (int i = 0; i < 60; ++i) runtime.Frame(kFrame);
    EXPECT_EQ(j.fixedUpdates, 50);  // one second at 0.02 s per step
    // At scale 0 game time stands still, so sixty more frames add no step.
    runtime.time().SetTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) runtime.Frame(kFrame);
    EXPECT_EQ(j.fixedUpdates, 50);
    runtime.time().SetTimeScale(1.0f);
    runtime.Frame(5.0f);  // a stall is clamped, not caught up
    // Five seconds would be 250 steps of 0.02 s; the clamp lets 5 through, and 50 + 5 = 55.
    EXPECT_EQ(j.fixedUpdates, 55);
}

TEST_F(SceneTest, InstanceIsFoundOnFirstUseAndFreshInANewScene) {
    GameObject& holder = scene.CreateObject("managers");
    Manager& placed = holder.AddComponent<Manager>();
    scene.Begin();
    EXPECT_EQ(&Manager::instance(), &placed);
    Manager::instance().value = 7;

    // The new scene becomes the current one, so the value 7 stays behind with the old manager.
    engine::Scene& next = runtime.CreateScene("next");
    next.Begin();
    EXPECT_EQ(Manager::instance().value, 0);  // created on demand in the new scene
    // The manager made on demand is kept: a second call finds it and does not make another.
    EXPECT_EQ(&Manager::instance(), &Manager::instance());
}

TEST_F(SceneTest, DestroyedInstanceIsForgottenAndTheNextOneFound) {
    GameObject& first = scene.CreateObject("first managers");
    first.AddComponent<Manager>().value = 1;
    GameObject& second = scene.CreateObject("second managers");
    Manager& standby = second.AddComponent<Manager>();
    standby.value = 2;
    scene.Begin();
    EXPECT_EQ(Manager::instance().value, 1);

    scene.Destroy(first);
    EXPECT_EQ(Manager::instance().value, 1);  // it lives until the end of the frame
    runtime.Frame(0.02f);
    // Compared by address: the waiting manager is taken over, and no new one is made while it
    // exists.
    EXPECT_EQ(&Manager::instance(), &standby);

    // Destroying a child with its parent forgets it too; then one is made on demand.
    GameObject& holder = scene.CreateObject("holder");
    second.SetParent(&holder);
    scene.Destroy(holder);
    runtime.Frame(0.02f);
    // Neither 1 nor 2, so this is a new manager and not one of the two destroyed.
    EXPECT_EQ(Manager::instance().value, 0);
    EXPECT_EQ(scene.Find("second managers"), nullptr);
}

TEST_F(SceneTest, CloneCopiesTheTreeAndRemapsInnerReferences) {
    GameObject& original = scene.CreateObject("bullet");
    GameObject& muzzleFlash = scene.CreateObject("flash", &original);
    GameObject& outside = scene.CreateObject("outside");
    Journal& j = original.AddComponent<Journal>();
    j.tag = "bullet";
    // Points at the template's own child, so the copy has to point at the clone's child instead.
    j.partner = &muzzleFlash;
    original.SetActive(false);  // templates wait hidden
    scene.Begin();

    GameObject& clone = scene.Instantiate(original, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    clone.SetActive(true);
    Journal* copy = clone.GetComponent<Journal>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tag, "bullet");
    ASSERT_EQ(clone.transform().childCount(), 1);
    EXPECT_EQ(copy->partner, &clone.transform().GetChild(0)->gameObject());
    EXPECT_EQ(clone.transform().position(), glm::vec3(1, 2, 3));

    // Changed after the first clone was made: a new clone takes the template's present settings,
    // and this target lies outside the copied tree.
    j.partner = &outside;
    GameObject& second = scene.Instantiate(original, glm::vec3(0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(second.GetComponent<Journal>()->partner, &outside);  // outside references stay
}

TEST_F(SceneTest, DestroyedCloneIsReusedAsANewObject) {
    GameObject& original = scene.CreateObject("bullet");
    GameObject& trail = scene.CreateObject("trail", &original);
    Journal& settings = original.AddComponent<Journal>();
    settings.tag = "bullet";
    settings.partner = &trail;
    scene.Begin();
    runtime.Frame(kFrame);

    GameObject& first = scene.Instantiate(original, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    // A mark on the clone alone, which must be gone when it is used again.
    first.GetComponent<Journal>()->tag = "changed";
    scene.Destroy(first);
    runtime.Frame(kFrame);
    // Counted after the clone was put back. An equal count after the next Instantiate proves that
    // no object was created for it.
    const int objects = scene.objectCount();
    journal.clear();

    GameObject& second = scene.Instantiate(original, glm::vec3(0, 0, 9), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(scene.objectCount(), objects);
    EXPECT_EQ(second.GetComponent<Journal>()->tag, "bullet");  // settings come from the template again
    // ... and references inside the template point inside the reused clone, not the template.
    EXPECT_EQ(second.GetComponent<Journal>()->partner, &second.transform().GetChild(0)->gameObject());
    EXPECT_EQ(second.transform().position(), glm::vec3(0, 0, 9));
    ASSERT_FALSE(journal.empty());
    // The reused clone is woken again like a new object, and its tag is already restored by then:
    // the entry reads "bullet", not "changed".
    EXPECT_EQ(journal.front(), "bullet.Awake");
}

TEST_F(SceneTest, HierarchyActivityFollowsParentsThroughEveryKindOfMove) {
    GameObject& off = scene.CreateObject("off");
    off.SetActive(false);
    GameObject& on = scene.CreateObject("on");
    GameObject& child = scene.CreateObject("child", &off);
    GameObject& grandchild = scene.CreateObject("grandchild", &child);
    Journal& j = grandchild.AddComponent<Journal>();
    scene.Begin();
    // The inactive object is two levels up, so activity has to be passed down through the child.
    EXPECT_FALSE(grandchild.activeInHierarchy());

    child.transform().SetParent(&on.transform());  // a bare transform move
    EXPECT_TRUE(grandchild.activeInHierarchy());
    child.SetParent(&off);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    child.SetParent(&on);  // the object move also wakes what it brings into an active tree
    EXPECT_TRUE(grandchild.activeInHierarchy());
    EXPECT_EQ(journal.front(), "j.Awake");
    runtime.Frame(kFrame);
    EXPECT_EQ(j.updates, 1);

    on.SetActive(false);
    EXPECT_FALSE(grandchild.activeInHierarchy());
    // The child's own flag is on and it is inactive only through its parent, which the clone does
    // not share.
    GameObject& clone = scene.Instantiate(child, glm::vec3(0), glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(clone.activeInHierarchy());  // a clone stands at the root
    EXPECT_TRUE(clone.transform().GetChild(0)->gameObject().activeInHierarchy());
}

TEST_F(SceneTest, ABranchSwitchedOffStaysOffWhileItsParentFlipsAndWakesWithItsOwnFlag) {
    GameObject& root = scene.CreateObject("root");
    GameObject& branch = scene.CreateObject("branch", &root);
    GameObject& leaf = scene.CreateObject("leaf", &branch);
    GameObject& sibling = scene.CreateObject("sibling", &root);
    leaf.AddComponent<Journal>().tag = "leaf";
    branch.SetActive(false);
    scene.Begin();
    journal.clear();

    // Flipping the root reaches the sibling but has to stop at the branch, whose own flag is off.
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_TRUE(sibling.activeInHierarchy());
    EXPECT_FALSE(leaf.activeInHierarchy());
    root.SetActive(false);
    branch.SetActive(true);  // its own flag on under a parent that is off: still off
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_TRUE(journal.empty());

    root.SetActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    // Both flags above the leaf are on for the first time, so it wakes once, with Awake before
    // OnEnable.
    const std::vector<std::string> expected = {"leaf.Awake", "leaf.OnEnable"};
    EXPECT_EQ(journal, expected);
}

// Wakes another tree and moves a sibling of its own object away while its object is being woken.
class Waker : public Behaviour {
public:
    GameObject* other = nullptr;    // switched on from OnEnable: a second walk inside the first
    GameObject* leaver = nullptr;   // moved out of the tree being woken
    GameObject* newHome = nullptr;
    void OnEnable() override {
        if (g_journal != nullptr) g_journal->push_back("waker.OnEnable");
        if (other != nullptr) other->SetActive(true);
        // Changes the list of children while the walk over that same list is still running.
        if (leaver != nullptr) leaver->SetParent(newHome);
    }
};

TEST_F(SceneTest, WakingATreeHearsHooksThatWakeOtherTreesAndMoveChildrenAway) {
    GameObject& root = scene.CreateObject("root");
    GameObject& first = scene.CreateObject("first", &root);
    GameObject& leaver = scene.CreateObject("leaver", &root);
    GameObject& last = scene.CreateObject("last", &root);
    GameObject& other = scene.CreateObject("other");
    GameObject& otherChild = scene.CreateObject("otherChild", &other);
    GameObject& asleep = scene.CreateObject("asleep");
    Waker& waker = first.AddComponent<Waker>();
    waker.other = &other;
    waker.leaver = &leaver;
    waker.newHome = &asleep;
    leaver.AddComponent<Journal>().tag = "leaver";
    last.AddComponent<Journal>().tag = "last";
    otherChild.AddComponent<Journal>().tag = "otherChild";
    root.SetActive(false);
    other.SetActive(false);
    asleep.SetActive(false);
    scene.Begin();
    journal.clear();

    // The children stand as first, leaver, last. Once the leaver goes, last moves from index 2 to
    // 1, so a walk that simply counted on would miss it.
    root.SetActive(true);
    // The other tree wakes whole inside the first child's hook; the child moved into a sleeping
    // tree hears nothing; the walk goes on to the last child.
    const std::vector<std::string> expected = {"waker.OnEnable", "otherChild.Awake", "otherChild.OnEnable",
                                               "last.Awake", "last.OnEnable"};
    EXPECT_EQ(journal, expected);
    // Its own flag was never switched off; the inactive new parent keeps it asleep.
    EXPECT_FALSE(leaver.activeInHierarchy());
    EXPECT_TRUE(last.activeInHierarchy());
}

TEST_F(SceneTest, DelayedDestroyTakesTheEarliestTime) {
    GameObject& object = scene.CreateObject("shot");
    scene.Begin();
    scene.Destroy(object, 3.0f);
    // The shorter delay replaces the 3 s already set, and the 1 s asked for next must not push it
    // back.
    scene.Destroy(object, 0.5f);
    scene.Destroy(object, 1.0f);
    // 27 frames are 0.45 s, just short of the 0.5 s delay; the 6 after them make 0.55 s, just past
    // it.
    for (int i = 0; i < 27; ++i) runtime.Frame(kFrame);
    EXPECT_NE(scene.Find("shot"), nullptr);
    for (int i = 0; i < 6; ++i) runtime.Frame(kFrame);
    EXPECT_EQ(scene.Find("shot"), nullptr);
}

}  // namespace
