/*
 * Checks the finished models of a mesh library: that the visual content's keys resolve to filled
 * meshes, that faces wind outwards, and that sizes, limbs, poses and shading suit the game. Tests
 * look a model up by key through the shared fixture, or walk the models by index when a rule holds
 * for the whole library. The library is built once per suite and only read by the tests, so their
 * order does not matter. Sizes are checked by a second, parameterized suite that inherits the same
 * setup.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "core/GameContent.h"
#include "platform/CharacterMeshes.h"
#include "platform/MeshLibrary.h"
#include "scenes/VisualContent.h"

namespace {

using platform::Limb;
using platform::MeshData;
using platform::MeshLibrary;

class MeshLibraryTest : public ::testing::Test {
protected:
    // The parameterized suite inherits this pair as well and builds a library of its own; clearing
    // the pointer on teardown leaves nothing stale between the two.
    static void SetUpTestSuite() { library_ = new MeshLibrary(); }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    // An unknown key is recorded as a failure and the missing model's mesh is returned instead, so
    // the caller's checks still run and -1 never reaches model(). ASSERT_GE would not compile
    // here, because it returns from a void function.
    static const MeshData& Mesh(const std::string& key) {
        const int index = library_->Find(key);
        EXPECT_GE(index, 0) << key;
        return library_->model(index >= 0 ? index : library_->missingModel()).mesh;
    }
    static MeshLibrary* library_;
};

MeshLibrary* MeshLibraryTest::library_ = nullptr;

TEST_F(MeshLibraryTest, EveryKeyTheContentNamesHasAModel) {
    GameContent::SetDirectory(OUTPOST_CONTENT_DIR);
    const VisualContent looks = VisualContent::Load();
    // A set, since several looks may share one model and each key needs checking once.
    std::set<std::string> keys = {looks.player.key,     looks.turretBase.key, looks.turretHead.key,
                                  looks.targetMarker.key, looks.coin.key,     looks.ground.key, looks.fence.look.key};
    for (const VisualLook& look : looks.adjutants) keys.insert(look.key);
    for (const auto* list : {&looks.zombieCostumes, &looks.bullets, &looks.flashes}) {
        for (const auto& [name, look] : *list) keys.insert(look.key);
    }
    for (const PlacedVisual& prop : looks.surroundings) keys.insert(prop.look.key);
    // Pins the number of distinct keys, so a content change that adds or drops a model has to
    // change this number too.
    EXPECT_EQ(keys.size(), 26u);
    for (const std::string& key : keys) {
        const int index = library_->Find(key);
        ASSERT_GE(index, 0) << key;
        EXPECT_FALSE(library_->model(index).mesh.empty()) << key;
    }
    EXPECT_EQ(library_->Find("no_such_model"), -1);
    EXPECT_FALSE(library_->model(library_->missingModel()).mesh.empty());
}

// Every triangle's stored normal is the one its winding gives: faces culled as back faces are
// the ones turned away, in every model.
TEST_F(MeshLibraryTest, FacesWindCounterClockwiseAroundTheirOutwardNormal) {
    for (int m = 0; m < library_->modelCount(); ++m) {
        const MeshData& mesh = library_->model(m).mesh;
        // Written as i + 2 < size because size() - 2 would wrap round to a huge value for an empty
        // index list.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const auto& a = mesh.vertices[mesh.indices[i]];
            const auto& b = mesh.vertices[mesh.indices[i + 1]];
            const auto& c = mesh.vertices[mesh.indices[i + 2]];
            // The cross product points to the side from which a, b, c run counter-clockwise:
            // (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Its length is twice the triangle's area, so
            // a near-zero one has no direction to normalize and is skipped.
            const glm::vec3 winding = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(winding) < 1e-7f) continue;  // a cone's tip
            // A dot product of 0.99 allows about 8 degrees between the two directions. The first
            // corner's normal stands for the whole face.
            ASSERT_GT(glm::dot(glm::normalize(winding), a.normal), 0.99f)
                << library_->model(m).key << " triangle " << i / 3;
        }
    }
}

// One model's expected extent. An axis given as 0 is not checked, which suits limbs, branches and
// other parts whose reach is free.
struct Size {
    const char* key;
    glm::vec3 size;  // x, y, z extent in model units
    float tolerance;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of Size;
// test listings then show the key in place of raw bytes.
void PrintTo(const Size& c, std::ostream* out) { *out << c.key; }

class MeshSizeTest : public MeshLibraryTest, public ::testing::WithParamInterface<Size> {};

TEST_P(MeshSizeTest, ModelsHaveTheirSizeOnTheField) {
    const Size& c = GetParam();
    const MeshData& mesh = Mesh(c.key);
    const glm::vec3 extent = mesh.max() - mesh.min();
    for (int axis = 0; axis < 3; ++axis) {
        if (c.size[axis] > 0.0f) {
            EXPECT_NEAR(extent[axis], c.size[axis], c.tolerance) << c.key << " axis " << axis;
        }
    }
    // Checked for every entry, whatever its size says: the lowest vertex lies within 0.06 of y =
    // 0, so a model placed at ground height neither floats nor sinks.
    EXPECT_NEAR(mesh.min().y, 0.0f, 0.06f) << c.key << " stands on the ground";
}

INSTANTIATE_TEST_SUITE_P(MeshLibraryTest, MeshSizeTest,
                         ::testing::Values(Size{"player", {0, 1.8f, 0}, 0.08f}, Size{"soldier_rifleman", {0, 1.8f, 0}, 0.08f},
                                           Size{"soldier_medic", {0, 1.8f, 0}, 0.08f},
                                           Size{"soldier_sniper", {0, 1.8f, 0}, 0.08f},
                                           Size{"zombie_worker", {0, 1.8f, 0}, 0.12f},
                                           Size{"zombie_soldier", {0, 1.8f, 0}, 0.12f},
                                           Size{"zombie_patient", {0, 1.8f, 0}, 0.12f},
                                           Size{"ground", {240.0f, 0, 240.0f}, 0.01f},
                                           Size{"base_bunker", {4.3f, 3.0f, 4.0f}, 0.3f},
                                           Size{"base_wall", {4.1f, 2.2f, 0.6f}, 0.1f},
                                           Size{"sandbag", {3.0f, 0.87f, 0}, 0.15f},
                                           Size{"fence", {1.5f, 1.6f, 0}, 0.05f}, Size{"crate", {0.95f, 0.95f, 0.95f}, 0.1f},
                                           Size{"dead_tree", {0, 3.0f, 0}, 0.2f}));

TEST_F(MeshLibraryTest, CharactersAreLimbedAndPosedAtTheirJoints) {
    for (const char* key : {"player", "soldier_rifleman", "soldier_medic", "soldier_sniper", "zombie_worker",
                            "zombie_soldier", "zombie_patient"}) {
        const MeshData& mesh = Mesh(key);
        std::set<int> limbs;
        for (const auto& v : mesh.vertices) {
            // The limb is stored in the vertex as a float, hence the casts here and in the
            // comparison below.
            limbs.insert(static_cast<int>(v.limb));
            // Legs turn at the hips.
            if (v.limb == static_cast<float>(Limb::LegLeft) || v.limb == static_cast<float>(Limb::LegRight)) {
                ASSERT_FLOAT_EQ(v.pivot.y, platform::CharacterMeshes::kHipHeight) << key;
            }
        }
        // True only when the key starts with "zombie", so "zombie_soldier" counts as a zombie and
        // "soldier_medic" does not.
        const bool zombie = std::string(key).rfind("zombie", 0) == 0;
        // The sets must match exactly: limb 7 belongs to the player and the soldiers alone, and no
        // vertex may be left at 0.
        const std::set<int> expected = zombie ? std::set<int>{1, 2, 3, 4, 5, 6} : std::set<int>{1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(limbs, expected) << key;
        const platform::WorldModel& model = library_->model(library_->Find(key));
        EXPECT_LT(model.pose.fall, -1.0f) << key << " falls backwards";
        EXPECT_GT(model.pose.legSwing, 0.0f) << key;
        // Zombies reach out in front; soldiers hold a gun out there.
        EXPECT_GT(mesh.max().z, 0.55f) << key;
        // Comparing the two truths checks both directions: zombies must have a lunge lean and the
        // others must not. Recoil below is the reverse.
        EXPECT_EQ(zombie, model.pose.lungeLean > 0.0f) << key;
        EXPECT_EQ(!zombie, model.pose.recoil > 0.0f) << key;
    }
}

TEST_F(MeshLibraryTest, ShotsAndBarrelsPointAlongPlusZ) {
    for (const char* key : {"bullet_light", "bullet_rifle", "bullet_heavy"}) {
        const glm::vec3 extent = Mesh(key).max() - Mesh(key).min();
        // More than three times as long in z as in x, so a bullet modelled along another axis
        // fails.
        EXPECT_GT(extent.z, 3.0f * extent.x) << key;
    }
    EXPECT_GT(Mesh("bullet_heavy").max().x, Mesh("bullet_light").max().x);
    EXPECT_GT(Mesh("turret_head").max().z, 0.8f);
    EXPECT_GT(Mesh("flash_heavy").max().z, Mesh("flash_small").max().z);
}

TEST_F(MeshLibraryTest, LightsAndTheGroundCastNoShadow) {
    for (int m = 0; m < library_->modelCount(); ++m) {
        const platform::WorldModel& model = library_->model(m);
        // An equality, so it fails both for a lit model without a shadow and for any other shading
        // with one.
        EXPECT_EQ(model.castsShadow, model.shading == platform::ModelShading::Lit) << model.key;
    }
    const platform::WorldModel& flash = library_->model(library_->Find("flash_rifle"));
    EXPECT_EQ(flash.shading, platform::ModelShading::Glow);
    EXPECT_EQ(library_->model(library_->Find("ground")).shading, platform::ModelShading::Ground);
    EXPECT_EQ(library_->model(library_->Find("target_marker")).shading, platform::ModelShading::Unlit);
}

}  // namespace
