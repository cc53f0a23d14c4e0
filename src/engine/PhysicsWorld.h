#pragma once
#include <vector>
namespace engine {
class Scene;
class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene) : scene_(&scene) {}
    void Step(float dt);
private:
    Scene* scene_;
};
}  // namespace engine
