#pragma once
// One linked OpenGL program from a vertex and a fragment source written once for both desktop
// OpenGL 3.3 core and OpenGL ES 3.0: the sources carry no #version line, the window's header
// is put in front. Compile or link errors throw a ShaderError with the driver's log.

#include <stdexcept>
#include <string>
#include <string_view>

#include <glad/gl.h>

namespace platform {

struct ShaderError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ShaderProgram {
public:
    ShaderProgram(std::string_view header, std::string_view vertexSource, std::string_view fragmentSource,
                  std::string_view name);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint id() const { return program_; }
    void Use() const { glUseProgram(program_); }
    // -1 when the program has no such uniform (the driver may drop unused ones).
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

}  // namespace platform
