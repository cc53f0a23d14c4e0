/*
 * Holds the GLSL text of the world's shader programs as string constants, pieced together from
 * four macros for the inputs, the pose, the light and the shadow lookup. Vertex stages place each
 * instance with its own matrix and work out light and fog, and fragment stages blend the
 * interpolated results. The lit and shadow programs share one Pose function, so a shadow follows
 * the limbs of the figure that casts it. The macros are undefined at the end and can't be used
 * outside this file.
 */
#include "platform/WorldShaders.h"

namespace platform {

// The per-vertex and per-instance inputs every model program reads, and the pose: legs swing
// from the hips, arms (and the gun, without the swing) turn at the shoulders and kick back at a
// shot, the chest breathes, the upper body leans at the hips, the whole body bobs and falls
// backwards about the feet. Limb numbers follow platform::Limb.
#define OUTPOST_WORLD_INPUTS                                                                        \
    "layout(location = 0) in vec3 aPosition;\n"                                                     \
    "layout(location = 1) in vec3 aNormal;\n"                                                       \
    "layout(location = 2) in vec3 aColor;\n"                                                        \
    "layout(location = 3) in float aLimb;\n"                                                        \
    "layout(location = 4) in vec3 aPivot;\n"                                                        \
    "layout(location = 5) in vec4 iWorld0;\n"                                                       \
    "layout(location = 6) in vec4 iWorld1;\n"                                                       \
    "layout(location = 7) in vec4 iWorld2;\n"                                                       \
    "layout(location = 8) in vec4 iWorld3;\n"                                                       \
    "layout(location = 9) in vec4 iTint;\n"                                                         \
    "layout(location = 10) in vec4 iLimbs;\n"                                                       \
    "layout(location = 11) in vec4 iBody;\n"                                                        \
    "mat4 InstanceWorld() { return mat4(iWorld0, iWorld1, iWorld2, iWorld3); }\n"                   \
    "vec3 WorldNormal(mat4 world, vec3 n) {\n"                                                      \
    "    vec3 scale2 = vec3(dot(world[0].xyz, world[0].xyz), dot(world[1].xyz, world[1].xyz),\n"  \
    "                       dot(world[2].xyz, world[2].xyz));\n"                                    \
    "    return normalize(mat3(world) * (n / scale2));\n"                                           \
    "}\n"

// The order of steps matters. Limbs 5 and 6 only swing, so they miss the breath and the lean; limb
// 0 takes just the bob and the fall. Arms turn at their pivot before the lean carries them along
// with the chest. The lying lift follows the fall's turn, so it stays vertical. With iLimbs.x 0.5,
// uLimbScale.y 0.8, full recoil and no lunge or fall, limb 3 turns by -0.4 - 0.2 = -0.6 radians,
// while limb 7, which has no swing, turns by -0.2. Negative angles lift whatever points along +z.
#define OUTPOST_WORLD_POSE                                                                          \
    "uniform vec4 uLimbScale;\n" /* leg swing, arm swing, recoil, lunge lean */                     \
    "uniform vec4 uBodyScale;\n" /* lunge reach, fall, breath, bob */                               \
    "uniform float uHipHeight;\n"                                                                   \
    "const float kRecoilPitch = 0.2;\n" /* radians the arms lift at a full kick */                  \
    "const float kLyingLift = 0.12;\n"  /* units a fallen body rises to lie on its back */          \
    "const float kBreathLift = 0.2;\n"  /* units the shoulders rise per unit of chest swell */      \
    "const float kFallArmDrop = 1.2;\n" /* radians the arms sink toward the body in a fall */      \
    "vec3 TurnX(vec3 v, float a) {\n"                                                               \
    "    float c = cos(a);\n"                                                                       \
    "    float s = sin(a);\n"                                                                       \
    "    return vec3(v.x, v.y * c - v.z * s, v.y * s + v.z * c);\n"                                 \
    "}\n"                                                                                           \
    "void Pose(inout vec3 p, inout vec3 n) {\n"                                                     \
    "    int limb = int(aLimb + 0.5);\n"                                                            \
    "    if (limb == 5 || limb == 6) {\n"                                                           \
    "        float a = (limb == 5 ? 1.0 : -1.0) * iLimbs.x * uLimbScale.x;\n"                       \
    "        p = aPivot + TurnX(p - aPivot, a);\n"                                                  \
    "        n = TurnX(n, a);\n"                                                                    \
    "    } else if (limb >= 1) {\n"                                                                 \
    "        if (limb >= 3) {\n"                                                                    \
    "            float swing = limb == 7 ? 0.0 : (limb == 3 ? -1.0 : 1.0) * iLimbs.x * uLimbScale.y;\n" \
    "            float a = swing + iLimbs.z * uBodyScale.x - iLimbs.y * kRecoilPitch + iBody.x * kFallArmDrop;\n" \
    "            p = aPivot + TurnX(p - aPivot, a);\n"                                              \
    "            n = TurnX(n, a);\n"                                                                \
    "            p.z -= iLimbs.y * uLimbScale.z;\n"                                                 \
    "        }\n"                                                                                   \
    "        float breath = iLimbs.w * uBodyScale.z;\n"                                             \
    "        if (limb == 1) p.xz *= 1.0 + breath; else p.y += breath * kBreathLift;\n"             \
    "        vec3 hip = vec3(0.0, uHipHeight, 0.0);\n"                                              \
    "        float lean = iLimbs.z * uLimbScale.w;\n"                                               \
    "        p = hip + TurnX(p - hip, lean);\n"                                                     \
    "        n = TurnX(n, lean);\n"                                                                 \
    "    }\n"                                                                                       \
    "    p.y += iBody.y * uBodyScale.w;\n"                                                          \
    "    float fall = iBody.x * uBodyScale.y;\n"                                                    \
    "    p = TurnX(p, fall);\n"                                                                     \
    "    n = TurnX(n, fall);\n"                                                                     \
    "    p.y += iBody.x * kLyingLift;\n"                                                            \
    "}\n"

// Sun, sky and fog uniforms shared by the lit programs.
#define OUTPOST_WORLD_LIGHT                                                                         \
    "uniform mat4 uViewProjection;\n"                                                               \
    "uniform mat4 uShadowMatrix;\n"                                                                 \
    "uniform vec3 uToLight;\n"                                                                      \
    "uniform vec3 uLightColor;\n"                                                                   \
    "uniform vec3 uSkyAmbient;\n"                                                                   \
    "uniform vec3 uGroundAmbient;\n"                                                                \
    "uniform vec3 uCameraPosition;\n"                                                               \
    "uniform vec2 uFog;\n" /* start distance, 1 / (end - start) */                                  \
    "uniform float uShadowBias;\n"                                                                  \
    "float FogAt(vec3 world) { return clamp((distance(world, uCameraPosition) - uFog.x) * uFog.y, 0.0, 1.0); }\n"

// Soft shadows come from the map's linear filtering (four compares blended, 2×2 PCF), hard ones
// from nearest filtering: the lookup is one tap either way.
#define OUTPOST_WORLD_SHADOW_LOOKUP                                                                 \
    "#if defined(SHADOWS_ON)\n"                                                                    \
    "uniform highp sampler2DShadow uShadowMap;\n"                                                   \
    "float Sunlit(vec3 coord) { return texture(uShadowMap, coord); }\n"                            \
    "#else\n"                                                                                       \
    "float Sunlit(vec3 coord) { return 1.0; }\n"                                                   \
    "#endif\n"

// Works by leaving SHADOWS_ON undefined: Sunlit then returns 1.0 and no shadow sampler is
// declared, so the program needs no shadow map bound.
const char* const WorldShaders::kShadowsOff = "#define SHADOWS_OFF\n";
// Turns on the depth-compare lookup, so the bound map must be a depth texture with compare mode
// set. The newline at the end is needed, since a directive runs to the end of its line and would
// swallow the source placed after it.
const char* const WorldShaders::kShadowsOn = "#define SHADOWS_ON\n";
// Read only by kUnlitFragment; the vertex stage is the same with or without it.
const char* const WorldShaders::kGlow = "#define GLOW\n";

// WorldNormal divides by each axis's squared scale before applying the matrix: with x scaled by 2,
// n.x is divided by 4 and then doubled, giving the half that an inverse transpose would. No axis
// may have zero scale. The ambient mix runs from the ground colour for a normal facing down,
// through an even blend at wn.y 0, to the sky colour facing up. Taking the bias off the depth
// keeps a lit surface from shadowing itself. There is no divide by w, so uShadowMatrix must be
// affine.
const char* const WorldShaders::kLitVertex = OUTPOST_WORLD_INPUTS OUTPOST_WORLD_POSE OUTPOST_WORLD_LIGHT R"(
out vec3 vAmbient;
out vec3 vDirect;
out vec3 vShadowCoord;
out float vFog;
void main() {
    vec3 p = aPosition;
    vec3 n = aNormal;
    Pose(p, n);
    mat4 world = InstanceWorld();
    vec4 wp = world * vec4(p, 1.0);
    vec3 wn = WorldNormal(world, n);
    vec3 albedo = aColor * iTint.rgb;
    vAmbient = albedo * mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * wn.y);
    vDirect = albedo * uLightColor * max(dot(wn, uToLight), 0.0);
    vShadowCoord = (uShadowMatrix * wp).xyz - vec3(0.0, 0.0, uShadowBias);
    vFog = FogAt(wp.xyz);
    gl_Position = uViewProjection * wp;
}
)";

// Only the direct part is multiplied by Sunlit, so a shadowed surface keeps its ambient light
// instead of turning black. Fog is mixed in last and covers lit and shadowed parts alike. With fog
// from 24 to 62 units, a vertex 43 units away gets (43 - 24) / 38 = 0.5, an even blend with the
// fog colour.
const char* const WorldShaders::kLitFragment = OUTPOST_WORLD_SHADOW_LOOKUP R"(
uniform vec3 uFogColor;
in vec3 vAmbient;
in vec3 vDirect;
in vec3 vShadowCoord;
in float vFog;
out vec4 outColor;
void main() {
    vec3 color = vAmbient + vDirect * Sunlit(vShadowCoord);
    outColor = vec4(mix(color, uFogColor, vFog), 1.0);
}
)";

// Takes the ground as level: the sun term uses uToLight.y, the dot product with a straight-up
// normal, and the ambient is pure sky, so aNormal and the pose inputs have no effect. Texture
// coordinates come from the world position, which keeps the pattern in place however the mesh is
// moved or scaled. With a tile of 4, x = 10 gives u = 2.5, so the texture has to repeat, and the
// tile must not be zero. The patch factor stays between 0.84 and 1.0 and is interpolated between
// vertices, so its detail depends on how finely the mesh is divided.
const char* const WorldShaders::kGroundVertex = OUTPOST_WORLD_INPUTS OUTPOST_WORLD_LIGHT R"(
uniform float uGroundTile;  // world units one repeat of the texture covers
out vec2 vUv;
out vec3 vLight;            // ambient plus sun, before the shadow
out vec3 vSun;
out vec3 vShadowCoord;
out float vFog;
void main() {
    mat4 world = InstanceWorld();
    vec4 wp = world * vec4(aPosition, 1.0);
    vUv = wp.xz / uGroundTile;
    // Broad patches of lighter and darker earth, laid out in world space like the texture.
    float patches = 0.92 + 0.08 * sin(wp.x * 0.071 + 1.7 * sin(wp.z * 0.053)) * sin(wp.z * 0.067 + 0.9);
    vec3 tint = aColor * iTint.rgb * patches;
    vLight = tint * uSkyAmbient;
    vSun = tint * uLightColor * max(uToLight.y, 0.0);
    vShadowCoord = (uShadowMatrix * wp).xyz - vec3(0.0, 0.0, uShadowBias);
    vFog = FogAt(wp.xyz);
    gl_Position = uViewProjection * wp;
}
)";

// The texture is multiplied in here because vLight and vSun carry only the tinted light. The
// shadow scales vSun alone, leaving the ambient in place. With SHADOWS_ON the program has two
// samplers of different types, which must be set to different texture units or the draw fails.
const char* const WorldShaders::kGroundFragment = OUTPOST_WORLD_SHADOW_LOOKUP R"(
uniform sampler2D uGroundTexture;
uniform vec3 uFogColor;
in vec2 vUv;
in vec3 vLight;
in vec3 vSun;
in vec3 vShadowCoord;
in float vFog;
out vec4 outColor;
void main() {
    vec3 albedo = texture(uGroundTexture, vUv).rgb;
    vec3 color = albedo * (vLight + vSun * Sunlit(vShadowCoord));
    outColor = vec4(mix(color, uFogColor, vFog), 1.0);
}
)";

// Turns and bobs the model in its own space before the instance matrix, so the instance's scale
// also scales the bob. Adding the instance's x and z to the phase keeps models at different spots
// from moving in step. With uHover (2, 0.1), half a second turns the model by 1 radian, and the
// bob stays within 0.1 units either way; a zero uHover leaves it still. The fog formula is written
// out because the light macro, which holds FogAt, isn't included.
const char* const WorldShaders::kUnlitVertex = OUTPOST_WORLD_INPUTS R"(
uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
uniform vec2 uFog;
uniform vec2 uHover;  // radians per second about the vertical, units up and down
uniform float uTime;
const float kBobRate = 3.0;  // radians per second of the hover's bob
out vec3 vColor;
out float vFog;
void main() {
    mat4 world = InstanceWorld();
    float turn = uTime * uHover.x;
    float c = cos(turn);
    float s = sin(turn);
    vec3 p = vec3(aPosition.x * c + aPosition.z * s, aPosition.y, -aPosition.x * s + aPosition.z * c);
    p.y += sin(uTime * kBobRate + world[3].x + world[3].z) * uHover.y;
    vec4 wp = world * vec4(p, 1.0);
    vColor = aColor * iTint.rgb;
    vFog = clamp((distance(wp.xyz, uCameraPosition) - uFog.x) * uFog.y, 0.0, 1.0);
    gl_Position = uViewProjection * wp;
}
)";

// Additive drawing adds the colour to what is already there, so a glow has to fade to black: at
// vFog 0.75 a quarter is left, and at 1.0 it adds nothing. Mixing toward the fog colour would add
// that colour on top of a background that already has it.
const char* const WorldShaders::kUnlitFragment = R"(
uniform vec3 uFogColor;
in vec3 vColor;
in float vFog;
out vec4 outColor;
void main() {
#if defined(GLOW)
    outColor = vec4(vColor * (1.0 - vFog), 1.0);
#else
    outColor = vec4(mix(vColor, uFogColor, vFog), 1.0);
#endif
}
)";

// Needs the same uLimbScale, uBodyScale and uHipHeight as the lit program for the same model, or
// the shadow parts from the figure. The normal is passed only because Pose takes one. No bias is
// applied here; the lit and ground vertex stages take it off at lookup.
const char* const WorldShaders::kShadowVertex = OUTPOST_WORLD_INPUTS OUTPOST_WORLD_POSE R"(
uniform mat4 uShadowViewProjection;
void main() {
    vec3 p = aPosition;
    vec3 n = aNormal;
    Pose(p, n);
    gl_Position = uShadowViewProjection * (InstanceWorld() * vec4(p, 1.0));
}
)";

// Depth is written without any fragment code, so main stays empty, but OpenGL ES still requires a
// fragment stage to link the program.
const char* const WorldShaders::kShadowFragment = R"(
void main() {}
)";

#undef OUTPOST_WORLD_INPUTS
#undef OUTPOST_WORLD_POSE
#undef OUTPOST_WORLD_LIGHT
#undef OUTPOST_WORLD_SHADOW_LOOKUP

}  // namespace platform
