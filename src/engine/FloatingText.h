#pragma once
namespace engine {
class FloatingTextSystem {
public:
    void Step(float dt);
};
}  // namespace engine
