/*
 * Compiles two shaders, links them and keeps only the program. A compile or link failure deletes
 * the objects made so far and then throws, so a constructed object holds a linked program. The
 * OpenGL context must be current when it is made and when it is destroyed.
 */
#include "platform/ShaderProgram.h"

#include <vector>

namespace platform {

namespace {

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the closing null. At least one byte is kept, so an absent log
    // reads as an empty string.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

GLuint Compile(GLenum type, std::string_view header, std::string_view body, std::string_view name) {
    const GLuint shader = glCreateShader(type);
    const char* parts[] = {header.data(), body.data()};
    // Explicit lengths let the views be pieces of a larger string with no closing null.
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(body.size())};
    glShaderSource(shader, 2, parts, lengths);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        // The log belongs to the shader, so it is copied before the delete.
        const std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        throw ShaderError(std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                          " shader: " + log);
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view header, std::string_view vertexSource, std::string_view fragmentSource,
                             std::string_view name) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, header, vertexSource, name);
    GLuint fragment = 0;
    try {
        fragment = Compile(GL_FRAGMENT_SHADER, header, fragmentSource, name);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders are only marked here; OpenGL frees them when the program goes.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        // The destructor does not run when the constructor throws, so the program is deleted here.
        glDeleteProgram(program_);
        throw ShaderError(std::string(name) + " program: " + log.data());
    }
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(program_); }

}  // namespace platform
