/*
 * Keeps a depth texture and its framebuffer in step with the requested size and filter. Prepare
 * has to succeed before BeginPass is used; it compares the request with the remembered values and
 * touches only what changed.
 */
#include "platform/ShadowMap.h"

namespace platform {

ShadowMap::~ShadowMap() { Release(); }

void ShadowMap::Release() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    framebuffer_ = 0;
    texture_ = 0;
    size_ = 0;
    // Matches neither 0 nor 1, so the next Prepare sets the filters on the new texture.
    smooth_ = -1;
    complete_ = false;
}

bool ShadowMap::Prepare(int size, bool smooth) {
    // The size is remembered even when the framebuffer is refused, so asking again for the same
    // size returns false without another try.
    if (size != size_) {
        Release();
        size_ = size;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
        const GLenum none = GL_NONE;
        // There is no colour attachment; desktop OpenGL 3.3 would call the framebuffer incomplete
        // if a draw buffer still named one.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (static_cast<int>(smooth) != smooth_) {
        smooth_ = smooth ? 1 : 0;
        const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return complete_;
}

// The framebuffer and viewport stay set afterwards, so the caller must set its own for the next
// pass. Depth writes must be on, or the clear does nothing.
void ShadowMap::BeginPass() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, size_, size_);
    glClear(GL_DEPTH_BUFFER_BIT);
}

}  // namespace platform
