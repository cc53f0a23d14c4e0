#pragma once
namespace engine {
class TweenSystem {
public:
    void Step(float dt);
};
}  // namespace engine
