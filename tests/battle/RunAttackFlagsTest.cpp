/*
 * Checks that RunAttackFlags addresses the run and attack flags of the animator it was last bound
 * to. Both tests keep the order its users need: Bind first, then SetBool through run() and
 * attack(). The results are read back by name, independently of the stored places.
 */
#include <gtest/gtest.h>

#include <memory>

#include "battle/RunAttackFlags.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/Log.h"

namespace {

std::shared_ptr<const engine::AnimatorController> Flags(bool runFirst) {
    engine::AnimatorControllerDefinition definition(runFirst ? "run first" : "attack first");
    if (runFirst) {
        definition.AddBool("Run").AddBool("Attack");
    } else {
        // The extra float moves the flags: "Run" is added first in the other layout and third
        // here. A place kept from the other controller would miss it.
        definition.AddFloat("AttackSpeed").AddBool("Attack").AddBool("Run");
    }
    return std::make_shared<const engine::AnimatorController>(std::move(definition));
}

// A character handed an animator of another controller sets that controller's flags, not the
// places the first one had them in.
TEST(RunAttackFlagsTest, FollowsTheAnimatorItIsBoundTo) {
    engine::Animator first(Flags(true));
    engine::Animator second(Flags(false));
    RunAttackFlags flags;
    // Going back to the first animator shows that rebinding works in both directions.
    for (engine::Animator* anim : {&first, &second, &first}) {
        flags.Bind(*anim);
        anim->SetBool(flags.run(), true);
        anim->SetBool(flags.attack(), false);
        EXPECT_TRUE(anim->GetBool("Run"));
        EXPECT_FALSE(anim->GetBool("Attack"));
        anim->SetBool(flags.attack(), true);
        anim->SetBool(flags.run(), false);
        EXPECT_FALSE(anim->GetBool("Run"));
        EXPECT_TRUE(anim->GetBool("Attack"));
    }
}

TEST(RunAttackFlagsTest, AControllerWithoutTheFlagsIsToldOnceAndLeftAlone) {
    engine::Animator bare(std::make_shared<const engine::AnimatorController>(engine::AnimatorControllerDefinition("bare")));
    engine::LogCapture capture;
    RunAttackFlags flags;
    // A message on each Bind would give six entries after three rounds.
    for (int frame = 0; frame < 3; ++frame) {
        flags.Bind(bare);
        bare.SetBool(flags.run(), true);
        bare.SetBool(flags.attack(), true);
    }
    EXPECT_EQ(capture.entries().size(), 2u);  // one line for each missing flag
}

}  // namespace
