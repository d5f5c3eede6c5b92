#pragma once

namespace engine {

// Builds a shader program from a vertex and a fragment body (the version
// line and `defines` go first); 0, logged under `label`, when it fails.
unsigned int link_program(const char* vertex, const char* fragment, const char* label,
                          const char* defines = "");

}  // namespace engine
