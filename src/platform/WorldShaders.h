#pragma once
// The GLSL of the 3D view, written once for desktop OpenGL 3.3 core and OpenGL ES 3.0 (no
// #version line: ShaderProgram puts the window's header in front). Characters are posed in the
// vertex shader from per-instance pose values and per-model pose scales; lighting is worked out
// per vertex (the models are flat-shaded), so the fragment shaders only look up the shadow map
// and mix in the fog. Variants are chosen with #define lines placed after the header.

namespace platform {

class WorldShaders {
public:
    // Vertex attribute locations shared by every program and the renderer's vertex arrays.
    static constexpr int kPosition = 0;
    static constexpr int kNormal = 1;
    static constexpr int kColor = 2;
    static constexpr int kLimb = 3;
    static constexpr int kPivot = 4;
    static constexpr int kWorld = 5;  // four columns: 5 … 8
    static constexpr int kTint = 9;
    static constexpr int kLimbs = 10;
    static constexpr int kBody = 11;

    // Lit models: vertex-colour albedo, sun and hemisphere ambient, shadows and fog.
    static const char* const kLitVertex;
    static const char* const kLitFragment;
    // The ground: a world-space texture instead of vertex colours.
    static const char* const kGroundVertex;
    static const char* const kGroundFragment;
    // Bright models that light nothing and take no light: tracers, the marker, muzzle flashes
    // (GLOW: drawn additively, fading into the fog).
    static const char* const kUnlitVertex;
    static const char* const kUnlitFragment;
    // Depth only, into the shadow map.
    static const char* const kShadowVertex;
    static const char* const kShadowFragment;

    // Define lines for the variants of the lit and ground programs without and with the
    // shadow lookup.
    static const char* const kShadowsOff;
    static const char* const kShadowsOn;
    static const char* const kGlow;
};

}  // namespace platform
