/*
 * Draws a WorldSnapshot with instanced OpenGL calls, one for each non-empty batch in each pass its
 * model belongs to. Draw clears the target, matches slots to batches, uploads the instances,
 * renders the shadow map when the light asks for one, then runs the main pass and hands the GL
 * state back. Batches, slots and the per-key statistics share one index, so SyncSlots has to run
 * before anything that reads a slot. The shadow pass leaves its frustum in shadowFrustum_, from
 * which the main pass takes its shadow matrix and bias.
 */
#include "platform/WorldRenderer.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include <glm/gtc/type_ptr.hpp>

#include "engine/Log.h"
#include "platform/CharacterMeshes.h"
#include "platform/Window.h"
#include "platform/WorldShaders.h"

namespace platform {

namespace {

// The dusk light: the sun's colour is the light's, warmed; the sky and the ground give the soft
// fill from above and below.
constexpr glm::vec3 kSunGrade{1.0f, 0.86f, 0.70f};
constexpr glm::vec3 kSkyAmbient{0.42f, 0.42f, 0.50f};
constexpr glm::vec3 kGroundAmbient{0.25f, 0.21f, 0.18f};
constexpr glm::vec3 kLetterbox{0.0f, 0.0f, 0.0f};
// World units from the camera beyond which the fog hides any shadow.
constexpr float kShadowReach = 50.0f;
// World units the shadow lookup is moved toward the sun, against acne on lit faces.
constexpr float kShadowBiasUnits = 0.04f;
// Slope and constant depth offset of the casters in the shadow pass.
constexpr float kShadowSlopeOffset = 1.5f;
constexpr float kShadowConstantOffset = 2.0f;
// Instances a fresh instance buffer holds; it doubles when a batch outgrows it.
constexpr std::size_t kFirstCapacity = 16;

// Position, normal, colour and pivot take 3 floats each and limb takes 1, 13 in all. A field added
// to the struct needs its own attribute in BindSlot.
static_assert(sizeof(MeshVertex) == 13 * sizeof(float), "the vertex layout the attributes describe");
// The world matrix takes 16 floats; tint, limbs and body take 4 each, 28 in all.
static_assert(sizeof(WorldInstance) == 28 * sizeof(float), "the instance layout the attributes describe");

// The winding a transform keeps for faces turned toward the viewer: a pipeline that maps a
// right-handed world to GL's left-handed clip space (determinant below zero) keeps
// counter-clockwise fronts; the game's camera looks down +z and mirrors them.
GLenum FrontFace(const glm::mat4& viewProjection) {
    return glm::determinant(viewProjection) < 0.0f ? GL_CCW : GL_CW;
}

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of the system time cannot make a duration
// negative.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// Uniform locations, one set for each program. Program fills this struct by position, so the order
// of the fields here must match the order of the lookups there; two swapped entries would still
// compile, as they share a type.
struct WorldRenderer::Uniforms {
    GLint viewProjection, shadowMatrix, toLight, lightColor, skyAmbient, groundAmbient, cameraPosition, fog,
        shadowBias, fogColor, shadowMap, limbScale, bodyScale, hipHeight, groundTile, groundTexture,
        hover, time, shadowViewProjection;
};

// A linked shader together with its uniform locations, looked up once here so that drawing a frame
// needs no lookup by name.
struct WorldRenderer::Program {
    Program(const std::string& header, const char* vertex, const char* fragment, const char* name)
        : shader(header, vertex, fragment, name) {
        const ShaderProgram& s = shader;
        uniforms = Uniforms{s.Uniform("uViewProjection"), s.Uniform("uShadowMatrix"), s.Uniform("uToLight"),
                            s.Uniform("uLightColor"),     s.Uniform("uSkyAmbient"),   s.Uniform("uGroundAmbient"),
                            s.Uniform("uCameraPosition"), s.Uniform("uFog"),          s.Uniform("uShadowBias"),
                            s.Uniform("uFogColor"),       s.Uniform("uShadowMap"),
                            s.Uniform("uLimbScale"),      s.Uniform("uBodyScale"),    s.Uniform("uHipHeight"),
                            s.Uniform("uGroundTile"),     s.Uniform("uGroundTexture"), s.Uniform("uHover"),
                            s.Uniform("uTime"),           s.Uniform("uShadowViewProjection")};
    }
    ShaderProgram shader;
    Uniforms uniforms{};
};

// Builds every program up front, then uploads the meshes. The window's OpenGL context must be
// current, here and in each later call.
WorldRenderer::WorldRenderer(Window& window) : window_(window) {
    const std::string header = window.shaderHeader();
    // The order matters: MainPass picks index 0 without shadows and index 1 with them, in both
    // lit_ and ground_.
    const char* variants[] = {WorldShaders::kShadowsOff, WorldShaders::kShadowsOn};
    for (const char* variant : variants) {
        lit_.push_back(std::make_unique<Program>(header + variant, WorldShaders::kLitVertex, WorldShaders::kLitFragment,
                                                 "world lit"));
        ground_.push_back(std::make_unique<Program>(header + variant, WorldShaders::kGroundVertex,
                                                    WorldShaders::kGroundFragment, "world ground"));
    }
    unlit_ = std::make_unique<Program>(header, WorldShaders::kUnlitVertex, WorldShaders::kUnlitFragment, "world unlit");
    glow_ = std::make_unique<Program>(header + WorldShaders::kGlow, WorldShaders::kUnlitVertex,
                                      WorldShaders::kUnlitFragment, "world glow");
    shadow_ = std::make_unique<Program>(header, WorldShaders::kShadowVertex, WorldShaders::kShadowFragment,
                                        "world shadow");
    Upload(library_);
}

// The deletions need a current context, so the window has to outlive the renderer.
WorldRenderer::~WorldRenderer() {
    for (Slot& slot : slots_) {
        glDeleteVertexArrays(1, &slot.vertexArray);
        glDeleteBuffers(1, &slot.instances);
    }
    for (GpuMesh& mesh : meshes_) {
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
}

// Gives each model of the library one vertex and one index buffer that stay unchanged; meshes_ is
// indexed by the library's model number, which is also what a slot stores.
void WorldRenderer::Upload(const MeshLibrary& library) {
    meshes_.resize(static_cast<std::size_t>(library.modelCount()));
    for (int i = 0; i < library.modelCount(); ++i) {
        const MeshData& mesh = library.model(i).mesh;
        GpuMesh& gpu = meshes_[static_cast<std::size_t>(i)];
        glGenBuffers(1, &gpu.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &gpu.indices);
        // The index data goes in through GL_ARRAY_BUFFER because the element array binding is part
        // of a vertex array's state, and no vertex array is set up yet. BindSlot binds the same
        // buffer as the element array later.
        glBindBuffer(GL_ARRAY_BUFFER, gpu.indices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint16_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Points the slot's vertex array at a model's mesh and at the slot's own instance buffer. It can
// run again on a used slot: the new mesh replaces the old one while the instance buffer stays.
void WorldRenderer::BindSlot(Slot& slot, int model) {
    slot.model = model;
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(model)];
    glBindVertexArray(slot.vertexArray);
    // glVertexAttribPointer records whichever GL_ARRAY_BUFFER is bound when it is called. The mesh
    // must therefore be bound for the vertex attributes and the instance buffer for those after
    // them.
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    const auto vertexAttribute = [](int location, int size, std::size_t offset) {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offset));
    };
    vertexAttribute(WorldShaders::kPosition, 3, offsetof(MeshVertex, position));
    vertexAttribute(WorldShaders::kNormal, 3, offsetof(MeshVertex, normal));
    vertexAttribute(WorldShaders::kColor, 3, offsetof(MeshVertex, color));
    vertexAttribute(WorldShaders::kLimb, 1, offsetof(MeshVertex, limb));
    vertexAttribute(WorldShaders::kPivot, 3, offsetof(MeshVertex, pivot));
    glBindBuffer(GL_ARRAY_BUFFER, slot.instances);
    const auto instanceAttribute = [](int location, std::size_t offset) {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), 4, GL_FLOAT, GL_FALSE, sizeof(WorldInstance),
                              reinterpret_cast<const void*>(offset));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex, so
        // all vertices of one copy read the same values.
        glVertexAttribDivisor(static_cast<GLuint>(location), 1);
    };
    // A 4×4 matrix attribute takes four consecutive locations, one per column, at byte offsets 0,
    // 16, 32 and 48 from the start of the matrix.
    for (int column = 0; column < 4; ++column) {
        instanceAttribute(WorldShaders::kWorld + column,
                          offsetof(WorldInstance, world) + static_cast<std::size_t>(column) * sizeof(glm::vec4));
    }
    instanceAttribute(WorldShaders::kTint, offsetof(WorldInstance, tint));
    instanceAttribute(WorldShaders::kLimbs, offsetof(WorldInstance, limbs));
    instanceAttribute(WorldShaders::kBody, offsetof(WorldInstance, body));
    // The vertex array is released so that later buffer bindings cannot change the slot's element
    // array.
    glBindVertexArray(0);
}

// Makes slot i stand for batch i. Slots are added as the batch list grows and kept when it
// shrinks, so their GL objects are reused in later frames.
void WorldRenderer::SyncSlots(const WorldSnapshot& snapshot) {
    const std::vector<WorldBatch>& batches = snapshot.batches();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        if (i == slots_.size()) {
            Slot slot;
            glGenVertexArrays(1, &slot.vertexArray);
            glGenBuffers(1, &slot.instances);
            slots_.push_back(std::move(slot));
            // One statistics entry is added with each slot, which keeps stats_.keys[i] valid
            // wherever slots_[i] is.
            stats_.keys.emplace_back();
        }
        Slot& slot = slots_[i];
        // An unchanged key costs only this comparison. The test of the model lets a slot that has
        // no mesh bound go on even if its key already equals the batch's.
        if (slot.model >= 0 && slot.key == batches[i].key) continue;
        slot.key = batches[i].key;
        stats_.keys[i].key = slot.key;
        int model = library_.Find(slot.key);
        if (model < 0) {
            model = library_.missingModel();
            // The warning comes once per key, however often the key returns or moves to another
            // slot; otherwise a missing model could fill the log.
            if (std::find(warnedKeys_.begin(), warnedKeys_.end(), slot.key) == warnedKeys_.end()) {
                warnedKeys_.push_back(slot.key);
                engine::Log::Warning("world renderer: no model for the visual key \"" + slot.key +
                                     "\"; it is drawn as a magenta box");
            }
        }
        BindSlot(slot, model);
    }
}

// Copies the instances of each batch into its slot's buffer. Run it after SyncSlots, which makes
// sure that a slot exists for each batch.
void WorldRenderer::UploadInstances(const WorldSnapshot& snapshot) {
    const std::vector<WorldBatch>& batches = snapshot.batches();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const std::vector<WorldInstance>& instances = batches[i].instances;
        // An empty batch leaves the buffer's old contents in place; DrawModels skips such a batch,
        // so they are not drawn.
        if (instances.empty()) continue;
        Slot& slot = slots_[i];
        glBindBuffer(GL_ARRAY_BUFFER, slot.instances);
        if (instances.size() > slot.capacity) {
            // Capacity counts instances, not bytes, and doubles so that a slowly growing batch
            // seldom reallocates: 40 instances in a buffer for 16 go through 32 to 64.
            slot.capacity = std::max(kFirstCapacity, slot.capacity);
            while (slot.capacity < instances.size()) slot.capacity *= 2;
            // New storage under the same buffer name keeps the attribute pointers of the vertex
            // array valid, so the slot needs no new BindSlot.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(slot.capacity * sizeof(WorldInstance)), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances.size() * sizeof(WorldInstance)),
                        instances.data());
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Shadow casting is independent of shading: a lit model that casts is drawn in both the shadow
// pass and the lit pass. The other passes each take one kind of shading.
bool WorldRenderer::Belongs(const WorldModel& model, Pass pass) const {
    switch (pass) {
        case Pass::Shadow: return model.castsShadow;
        case Pass::Lit: return model.shading == ModelShading::Lit;
        case Pass::Ground: return model.shading == ModelShading::Ground;
        case Pass::Unlit: return model.shading == ModelShading::Unlit;
        case Pass::Glow: return model.shading == ModelShading::Glow;
    }
    return false;
}

// Draws the batches whose model belongs to the pass. The program must already be in use, because
// glUniform calls act on the current program and not on the one passed in.
void WorldRenderer::DrawModels(const WorldSnapshot& snapshot, const Program& program, Pass pass) {
    const Uniforms& u = program.uniforms;
    const std::vector<WorldBatch>& batches = snapshot.batches();
    for (std::size_t i = 0; i < batches.size(); ++i) {
        const auto count = static_cast<GLsizei>(batches[i].instances.size());
        if (count == 0) continue;
        const Slot& slot = slots_[i];
        const WorldModel& model = library_.model(slot.model);
        if (!Belongs(model, pass)) continue;
        const PoseScale& pose = model.pose;
        // Pose and hover belong to the model, so they are set once per batch; what differs between
        // copies comes from the instance attributes.
        glUniform4f(u.limbScale, pose.legSwing, pose.armSwing, pose.recoil, pose.lungeLean);
        glUniform4f(u.bodyScale, pose.lungeReach, pose.fall, pose.breath, pose.bob);
        glUniform2f(u.hover, model.hover.spin, model.hover.height);
        glBindVertexArray(slot.vertexArray);
        // The null pointer is an offset of zero into the index buffer held by the vertex array.
        // Indices are 16 bits wide, so a mesh can address at most 65536 vertices.
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[static_cast<std::size_t>(slot.model)].indexCount,
                                GL_UNSIGNED_SHORT, nullptr, count);
        ++stats_.drawCalls;
        WorldKeyStats& keyStats = stats_.keys[i];
        ++keyStats.drawCalls;
        // Instances count only outside the shadow pass, so a caster is not counted twice: ten
        // copies of a lit caster give two draw calls but ten instances.
        if (pass == Pass::Shadow) {
            ++stats_.shadowDrawCalls;
        } else {
            keyStats.instances += count;
            stats_.instances += count;
        }
    }
}

// Fits the light's frustum to the part of the view within kShadowReach and draws the casters into
// the shadow map. It changes the render state, which MainPass then sets again for itself.
void WorldRenderer::ShadowPass(const WorldSnapshot& snapshot) {
    const WorldLight& light = snapshot.light();
    shadowFrustum_ = ShadowFrustum::Fit(snapshot.view(), snapshot.projection(), light.direction, kShadowReach,
                                        light.shadowMapSize);
    shadowMap_.BeginPass();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glFrontFace(FrontFace(shadowFrustum_.viewProjection()));
    // Only the faces turned away from the sun go into the map, so lit faces never shadow themselves.
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowSlopeOffset, kShadowConstantOffset);
    shadow_->shader.Use();
    glUniformMatrix4fv(shadow_->uniforms.shadowViewProjection, 1, GL_FALSE,
                       glm::value_ptr(shadowFrustum_.viewProjection()));
    glUniform1f(shadow_->uniforms.hipHeight, CharacterMeshes::kHipHeight);
    DrawModels(snapshot, *shadow_, Pass::Shadow);
    // Left on, the offset would also shift the depths of the main pass.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    stats_.shadowPass = true;
    stats_.shadowMapSize = shadowMap_.size();
}

// Sets what stays the same for a whole frame. Uniform values belong to one program, so this runs
// once for each program, after its Use and before its DrawModels.
void WorldRenderer::SetSceneUniforms(const WorldSnapshot& snapshot, const Program& program, bool shadows) const {
    const Uniforms& u = program.uniforms;
    const WorldLight& light = snapshot.light();
    const glm::mat4 viewProjection = snapshot.projection() * snapshot.view();
    glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowFrustum_.textureMatrix()));
    // The light's direction points the way the light travels; the shader gets the opposite vector,
    // from the surface to the light.
    const glm::vec3 toLight = -light.direction;
    glUniform3fv(u.toLight, 1, glm::value_ptr(toLight));
    const glm::vec3 sun = light.color * light.intensity * kSunGrade;
    glUniform3fv(u.lightColor, 1, glm::value_ptr(sun));
    glUniform3fv(u.skyAmbient, 1, glm::value_ptr(kSkyAmbient));
    glUniform3fv(u.groundAmbient, 1, glm::value_ptr(kGroundAmbient));
    const glm::vec3 eye = snapshot.cameraPosition();
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(eye));
    // The second value is one over the length of the fog's ramp, so kFogEnd must differ from
    // kFogStart. A ramp from 30 to 50, for example, would give 1 / 20 = 0.05.
    glUniform2f(u.fog, kFogStart, 1.0f / (kFogEnd - kFogStart));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(kFogColor));
    glUniform1f(u.hipHeight, CharacterMeshes::kHipHeight);
    glUniform1f(u.groundTile, GroundTexture::kWorldTile);
    // The sampler numbers are texture units and must agree with MainPass: the ground on unit 0,
    // the shadow map on unit 1.
    glUniform1i(u.groundTexture, 0);
    glUniform1f(u.time, snapshot.time());
    if (shadows) {
        glUniform1i(u.shadowMap, 1);
        // Dividing by the frustum's depth range turns world units into the map's 0 to 1 depth.
        // With a range of 80 the bias is 0.04 / 80 = 0.0005, and it stays the same distance in the
        // world when the frustum changes.
        glUniform1f(u.shadowBias, kShadowBiasUnits / shadowFrustum_.depthRange());
    }
}

// Draws the visible picture into the framebuffer that Draw found bound: lit models, ground, unlit
// shapes, then glow. The glow comes last because it adds to the colours already there and writes
// no depth.
void WorldRenderer::MainPass(const WorldSnapshot& snapshot, const Viewport& viewport, bool shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The mirroring is worked out again from the camera's matrices, since the shadow pass set the
    // front face for the light's.
    glFrontFace(FrontFace(snapshot.projection() * snapshot.view()));

    const std::size_t variant = shadows ? 1 : 0;
    if (shadows) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowMap_.texture());
    }
    // Unit 0 is active from here on, so the ground texture lands on the unit its sampler names and
    // the shadow map on unit 1 stays bound.
    glActiveTexture(GL_TEXTURE0);
    groundTexture_.SetTextureLimit(snapshot.textureLimit());
    glBindTexture(GL_TEXTURE_2D, groundTexture_.id());

    // Models first, so the ground's large fill is mostly hidden by the depth test.
    const Program& lit = *lit_[variant];
    lit.shader.Use();
    SetSceneUniforms(snapshot, lit, shadows);
    DrawModels(snapshot, lit, Pass::Lit);
    const Program& ground = *ground_[variant];
    ground.shader.Use();
    SetSceneUniforms(snapshot, ground, shadows);
    DrawModels(snapshot, ground, Pass::Ground);

    // Tracers, flashes and the marker are thin or open shapes seen from every side.
    glDisable(GL_CULL_FACE);
    unlit_->shader.Use();
    // Unlit and glow programs come in one variant without shadows, so the shadow uniforms are left
    // out even in a frame that has a shadow map.
    SetSceneUniforms(snapshot, *unlit_, false);
    DrawModels(snapshot, *unlit_, Pass::Unlit);
    glow_->shader.Use();
    SetSceneUniforms(snapshot, *glow_, false);
    glEnable(GL_BLEND);
    // Source and destination are added in full, 0.5 over 0.3 giving 0.8, so overlapping glows need
    // no sorting.
    glBlendFunc(GL_ONE, GL_ONE);
    // The depth test stays on, so solid models still hide a glow, but without depth writes one
    // glow cannot hide another behind it.
    glDepthMask(GL_FALSE);
    DrawModels(snapshot, *glow_, Pass::Glow);
    glDepthMask(GL_TRUE);
}

// Renders one frame and refills the statistics. The framebuffer bound on entry is the target, and
// its binding, the viewport and the blend state are put back at the end.
void WorldRenderer::Draw(const WorldSnapshot& snapshot, const Viewport& viewport) {
    stats_.drawCalls = 0;
    stats_.shadowDrawCalls = 0;
    stats_.instances = 0;
    stats_.shadowPass = false;
    stats_.shadowMapSize = 0;
    stats_.shadowPassMs = 0.0;
    stats_.mainPassMs = 0.0;
    // Entries are zeroed and not removed, because SyncSlots relies on there being one for each
    // slot.
    for (WorldKeyStats& entry : stats_.keys) {
        entry.drawCalls = 0;
        entry.instances = 0;
    }

    GLint previousViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, previousViewport);
    // The shadow pass draws elsewhere, so the caller's target is remembered here for MainPass and
    // for the end of the frame.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    GLint blendSource = GL_ONE;
    GLint blendDestination = GL_ZERO;
    GLint blendSourceAlpha = GL_ONE;
    GLint blendDestinationAlpha = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSourceAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDestinationAlpha);

    // The bars outside the viewport are black; the viewport starts as the fog.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // When the viewport covers the whole drawable there are no bars, and the extra clear is saved.
    const bool whole = viewport.x == 0 && viewport.y == 0 && viewport.width == window_.drawableWidth() &&
                       viewport.height == window_.drawableHeight();
    if (!whole) {
        glClearColor(kLetterbox.r, kLetterbox.g, kLetterbox.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // glViewport does not limit glClear; only the scissor box keeps the fog colour out of the
        // bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    }
    glClearColor(kFogColor.r, kFogColor.g, kFogColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // With the camera off, the cleared background is the whole picture and the counters stay at
    // zero.
    if (snapshot.cameraOn()) {
        SyncSlots(snapshot);
        UploadInstances(snapshot);
        const WorldLight& light = snapshot.light();
        // Prepare comes last, so the shadow map is touched only when the light really casts
        // shadows. If it returns false, the frame is drawn with the programs that have no shadows.
        const bool shadows = snapshot.hasLight() && light.shadows != engine::LightShadows::None &&
                             light.intensity > 0.0f &&
                             shadowMap_.Prepare(light.shadowMapSize, light.shadows == engine::LightShadows::Soft);
        // GL runs commands later than they are issued. Waiting here keeps earlier work out of the
        // measurement; the wait stalls the processor, so it happens only while timing is on.
        if (passTiming_) glFinish();
        Clock::time_point start = Clock::now();
        if (shadows) {
            ShadowPass(snapshot);
            if (passTiming_) {
                glFinish();
                stats_.shadowPassMs = MillisecondsSince(start);
                // The clock starts anew, so the main pass is measured without the shadow pass.
                start = Clock::now();
            }
        }
        MainPass(snapshot, viewport, shadows);
        if (passTiming_) {
            glFinish();
            stats_.mainPassMs = MillisecondsSince(start);
        }
    }

    // What a 2D renderer expects to find.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    // Blending returns to what the caller had, since the glow pass turned it on with its own
    // factors. Depth test, culling and winding get fixed values instead, so a caller that needs
    // others must set them again.
    if (blend == GL_TRUE) {
        glEnable(GL_BLEND);
    } else {
        glDisable(GL_BLEND);
    }
    glBlendFuncSeparate(static_cast<GLenum>(blendSource), static_cast<GLenum>(blendDestination),
                        static_cast<GLenum>(blendSourceAlpha), static_cast<GLenum>(blendDestinationAlpha));
    // Both units are emptied and unit 0 is left active, so later code that binds a texture without
    // choosing a unit gets unit 0.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
}

}  // namespace platform
