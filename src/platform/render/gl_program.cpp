/*
 * Turns a pair of shader bodies into a linked GL program. Each stage is compiled by itself behind
 * the version line and the defines, then both are attached and linked. A failure at either step is
 * logged with the driver's message and returned as 0, after the GL objects made on the way are
 * deleted.
 */
#include "platform/render/gl_program.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/render/gl_api.h"

namespace engine {
namespace {

GLuint compile(GLenum stage, const char* body, const char* defines, const std::string& what) {
    const GLuint shader = glCreateShader(stage);
    // GLSL wants the version line ahead of the rest. The newline after the defines lets a caller
    // end them without one.
    const char* sources[5] = {kGlslVersion, "\n", defines, "\n", body};
    glShaderSource(shader, 5, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string info(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, info.data());
    log::write("renderer: the " + what + " shader does not compile: " + info.c_str());
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned int link_program(const char* vertex_body, const char* fragment_body, const char* label,
                          const char* defines) {
    const std::string name(label);
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertex_body, defines, name + " vertex");
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragment_body, defines, name + " fragment");
    // Both stages are compiled before this test, so one run logs the errors of both.
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // An attached shader is only marked here; GL frees it along with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, info.data());
        log::write("renderer: the " + name + " program does not link: " + info.c_str());
        glDeleteProgram(program);
        program = 0;
    }
    return program;
}

}  // namespace engine
