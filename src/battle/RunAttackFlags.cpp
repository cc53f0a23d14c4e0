#include "battle/RunAttackFlags.h"

#include <string_view>

#include "engine/Animator.h"

namespace {
constexpr std::string_view kRun = "Run";
constexpr std::string_view kAttack = "Attack";
}  // namespace

void RunAttackFlags::Bind(const engine::Animator& anim) {
    if (controller_.get() == &anim.controller()) return;
    controller_ = anim.sharedController();
    runId_ = anim.BoolId(kRun);
    attackId_ = anim.BoolId(kAttack);
}
