#pragma once

// The one place that knows which OpenGL the program is built on: OpenGL 3.3
// core with GLSL 3.30 on the desktop, WebGL 2 (OpenGL ES 3.0) with GLSL ES
// 3.00 in the browser. Shader bodies keep to what both have (precision
// qualifiers included), so only their version line differs.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es";
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
#endif

}  // namespace engine
