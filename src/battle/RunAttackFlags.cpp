/*
 * Stores the controller together with both ids, so Bind can later tell by pointer whether they
 * still apply.
 */
#include "battle/RunAttackFlags.h"

#include <string_view>

namespace {
constexpr std::string_view kRun = "Run";
constexpr std::string_view kAttack = "Attack";
}  // namespace

void RunAttackFlags::LookUp(const engine::Animator& anim) {
    controller_ = anim.sharedController();
    runId_ = anim.BoolId(kRun);
    attackId_ = anim.BoolId(kAttack);
}
