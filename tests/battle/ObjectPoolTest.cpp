/*
 * Fills an object pool from a hidden template and follows its members as they move between three
 * lists. The fixture owns those lists and passes them to the pool, so a test can compare them
 * directly after Fill, Take and GiveBack. SetUp starts the scene and fills the pool with three
 * members before a test body runs.
 */
#include "battle/ObjectPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Runtime.h"

namespace {

using engine::GameObject;

class Member : public engine::Cloneable<Member, engine::Behaviour> {};
class Keeper : public engine::Cloneable<Keeper, engine::Behaviour> {};

// A pool object a little off the origin, and a template that sits half a unit above it.
class ObjectPoolTest : public ::testing::Test {
protected:
    engine::Runtime runtime;
    engine::Scene& scene = runtime.CreateScene("pool");
    GameObject& holder = scene.CreateObject("pool");
    Keeper& owner = holder.AddComponent<Keeper>();
    GameObject& original = scene.CreateObject("template");
    std::vector<Member*> all, ready, inUse;
    // Declared after the lists because members are constructed in declaration order, and the pool
    // is built from them.
    ObjectPool<Member> pool{all, ready, inUse};

    void SetUp() override {
        holder.transform().SetPosition({2.0f, 0.0f, 0.0f});
        original.transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        original.AddComponent<Member>();
        original.SetActive(false);
        scene.Begin();
        pool.Fill(owner, original, 3);
    }
};

TEST_F(ObjectPoolTest, FillsHiddenClonesUnderThePoolKeepingTheTemplatesPlacement) {
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(ready, all);
    EXPECT_TRUE(inUse.empty());
    for (const Member* member : all) {
        EXPECT_FALSE(member->gameObject().activeSelf());
        EXPECT_EQ(member->transform().parent(), &holder.transform());
        // The holder's (2, 0, 0) plus the template's local (0, 0.5, 0) gives (2, 0.5, 0): a clone
        // keeps the local offset, not the world position.
        EXPECT_EQ(member->transform().position(), glm::vec3(2.0f, 0.5f, 0.0f));
    }
}

TEST_F(ObjectPoolTest, TakesFromTheFrontAndAMemberGivenBackTwiceIsFreeOnce) {
    Member* first = pool.Take();
    Member* second = pool.Take();
    EXPECT_EQ(first, all[0]);
    EXPECT_EQ(second, all[1]);
    EXPECT_EQ(inUse, (std::vector<Member*>{all[0], all[1]}));

    pool.GiveBack(*first);
    // A second entry in the ready list would let two later Takes hand out the same member.
    pool.GiveBack(*first);
    EXPECT_EQ(ready, (std::vector<Member*>{all[2], all[0]}));
    EXPECT_EQ(inUse, std::vector<Member*>{all[1]});

    // A member taken out of the in-use list by its owner (a zombie's death) still comes back.
    inUse.clear();
    pool.GiveBack(*second);
    EXPECT_EQ(ready, (std::vector<Member*>{all[2], all[0], all[1]}));

    EXPECT_EQ(pool.Take(), all[2]);
    EXPECT_EQ(pool.Take(), all[0]);
    EXPECT_EQ(pool.Take(), all[1]);
    EXPECT_EQ(pool.Take(), nullptr);
}

}  // namespace
