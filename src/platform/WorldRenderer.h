#pragma once
// Draws a WorldSnapshot with OpenGL: the sun's shadow pass (when the main light casts
// shadows), then the lit models, the textured ground, the unlit tracers and marker and the
// glowing muzzle flashes, one instanced draw per model and pass, with distance fog so the
// field has no edge. Meshes and the ground texture are uploaded once; instance data goes into
// buffers that only grow. It clears the whole drawable to black and the viewport to the fog
// colour, draws nothing more while the camera is off, and leaves the GL state a 2D renderer
// expects. It reads the snapshot only, never the scene.

#include <memory>
#include <string>
#include <vector>

#include <glad/gl.h>
#include <glm/glm.hpp>

#include "platform/GroundTexture.h"
#include "platform/MeshLibrary.h"
#include "platform/ShaderProgram.h"
#include "platform/ShadowFrustum.h"
#include "platform/ShadowMap.h"
#include "platform/Viewport.h"
#include "platform/WorldDrawStats.h"
#include "platform/WorldSnapshot.h"

namespace platform {

class Window;

class WorldRenderer {
public:
    // The look of the field at dusk: fog (and the viewport's clear colour) and where it starts
    // and ends, in world units from the camera.
    static constexpr glm::vec3 kFogColor{0.47f, 0.42f, 0.44f};
    static constexpr float kFogStart = 24.0f;
    static constexpr float kFogEnd = 62.0f;

    // Needs the window's context current; compiles every program and uploads every model.
    explicit WorldRenderer(Window& window);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    void Draw(const WorldSnapshot& snapshot, const Viewport& viewport);

    const WorldDrawStats& stats() const { return stats_; }
    // Waits for each pass to finish and records its time in the stats: for benches only, as it
    // stalls the pipeline between passes.
    void SetPassTiming(bool on) { passTiming_ = on; }
    const MeshLibrary& library() const { return library_; }
    const GroundTexture& groundTexture() const { return groundTexture_; }
    // The shadow box of the last frame drawn with shadows.
    const ShadowFrustum& shadowFrustum() const { return shadowFrustum_; }

private:
    struct Uniforms;
    struct Program;
    struct GpuMesh {
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
    };
    // One snapshot batch's vertex array and instance buffer.
    struct Slot {
        std::string key;
        int model = -1;
        GLuint vertexArray = 0;
        GLuint instances = 0;
        std::size_t capacity = 0;  // instances the buffer holds
    };
    enum class Pass { Shadow, Lit, Ground, Unlit, Glow };

    void Upload(const MeshLibrary& library);
    void SyncSlots(const WorldSnapshot& snapshot);
    void BindSlot(Slot& slot, int model);
    void UploadInstances(const WorldSnapshot& snapshot);
    void ShadowPass(const WorldSnapshot& snapshot);
    void MainPass(const WorldSnapshot& snapshot, const Viewport& viewport, bool shadows);
    void DrawModels(const WorldSnapshot& snapshot, const Program& program, Pass pass);
    void SetSceneUniforms(const WorldSnapshot& snapshot, const Program& program, bool shadows) const;
    bool Belongs(const WorldModel& model, Pass pass) const;

    Window& window_;
    MeshLibrary library_;
    std::vector<GpuMesh> meshes_;
    std::vector<Slot> slots_;
    std::vector<std::string> warnedKeys_;
    std::vector<std::unique_ptr<Program>> lit_;     // without and with shadows
    std::vector<std::unique_ptr<Program>> ground_;  // without and with shadows
    std::unique_ptr<Program> unlit_;
    std::unique_ptr<Program> glow_;
    std::unique_ptr<Program> shadow_;
    GroundTexture groundTexture_;
    ShadowMap shadowMap_;
    ShadowFrustum shadowFrustum_;
    WorldDrawStats stats_;
    GLint framebuffer_ = 0;  // the target found at the start of Draw
    bool passTiming_ = false;
};

}  // namespace platform
