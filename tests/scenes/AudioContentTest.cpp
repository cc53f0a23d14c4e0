/*
 * Builds the main scene through the battle harness, gathers the names of the clips it holds, and
 * looks each one up in the loaded audio content and in the registry of clip lengths. The names
 * come from the scene's audio sources, the three weapons and the two sets of footsteps. They go
 * into a set, so a shared clip is checked once.
 */
#include "scenes/AudioContent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/PlayerController.h"
#include "battle/SoldierController.h"
#include "battle/TurretController.h"
#include "battle/WeaponController.h"
#include "engine/AudioClips.h"
#include "engine/AudioSource.h"
#include "support/BattleHarness.h"

namespace {

TEST(AudioContentTest, EverySoundTheMainSceneCanPlayHasItsLengthRegistered) {
    testing_support::BattleHarness game;
    std::set<std::string> listed;
    for (const AudioClipContent& clip : AudioContent::Load().clips) listed.insert(clip.name);

    std::set<std::string> played;
    for (const engine::AudioSource* source : game.scene().registry().audioSources()) {
        // A source may have no clip yet; its empty name would fail both lookups below.
        if (!source->clip().empty()) played.insert(source->clip());
    }
    PlayerController& player = game.player();
    for (const WeaponController* weapon : {player.weapon, player.soldier->weapon, player.turret->weapon}) {
        played.insert(weapon->audioClips.begin(), weapon->audioClips.end());
    }
    played.insert(player.footStepClips.begin(), player.footStepClips.end());
    played.insert(player.soldier->footStepClips.begin(), player.soldier->footStepClips.end());

    // Without this floor, an empty set would pass the loop without checking anything.
    ASSERT_GE(played.size(), 10u);
    for (const std::string& clip : played) {
        EXPECT_EQ(listed.count(clip), 1u) << clip;
        // The default length is the sign of an unregistered clip, so a clip that really lasts that
        // long fails here too.
        EXPECT_NE(engine::AudioClips::Length(clip), engine::AudioClips::kDefaultLength) << clip;
    }
    EXPECT_GE(engine::AudioClips::Length("bgm_base"), 30.0f);
}

}  // namespace
