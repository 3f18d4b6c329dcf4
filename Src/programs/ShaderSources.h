// The texts of one GLSL program, by stage.
#pragma once

#include <vector>

namespace LP {

// The compiler concatenates each stage's texts in order.
struct ShaderSources {
    std::vector<const char*> fragment;
    // Empty for a program drawn with the fixed-function vertex stage.
    std::vector<const char*> vertex;
};

// Same texts (the same pointers) in the same order and stages.
inline bool operator==(const ShaderSources& a, const ShaderSources& b) {
    return a.fragment == b.fragment && a.vertex == b.vertex;
}

}  // namespace LP
