#pragma once
// The sun's shadow map: a square 16-bit depth texture with its own framebuffer, compared in
// the shader (GL_COMPARE_REF_TO_TEXTURE), clamped at the edges. It is made at the size the
// main light asks for and remade only when that size changes; linear filtering gives soft
// shadows their smooth edge, nearest filtering the hard ones a single sharp tap. It draws
// nothing itself: the world renderer draws the casters into it.

#include <glad/gl.h>

namespace platform {

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    // Makes the texture `size` texels on a side (nothing when it already is) and sets its
    // filtering; false when the driver refuses the framebuffer.
    bool Prepare(int size, bool smooth);
    // Binds the framebuffer, sets the viewport to the whole map and clears its depth.
    void BeginPass() const;

    GLuint texture() const { return texture_; }
    int size() const { return size_; }

private:
    void Release();

    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    int size_ = 0;
    int smooth_ = -1;
    bool complete_ = false;
};

}  // namespace platform
