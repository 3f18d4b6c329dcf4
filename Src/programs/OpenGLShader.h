// A GLSL program: one fragment shader, and one vertex shader when the
// program has vertex texts (otherwise vertices and texture coordinates come
// from the fixed-function stage), linked into one program. The GL names are
// deleted with the object, which must happen while a context sharing them
// is current.
#pragma once

#include <GL/glew.h>

#include <string>

#include "ZL/Allocator.h"
#include "programs/ShaderSources.h"

namespace LP {

class OpenGLShader : public ZL::Allocated<OpenGLShader> {
public:
    // Compile and link with the calling thread's current context; the
    // result is only examined by CheckStatus. Without loaded program entry
    // points nothing is built (and CheckStatus is false).
    explicit OpenGLShader(const char* source);
    explicit OpenGLShader(const ShaderSources& sources);
    ~OpenGLShader();
    OpenGLShader(const OpenGLShader&) = delete;
    OpenGLShader& operator=(const OpenGLShader&) = delete;

    // True when the shaders compiled and the program linked to run in
    // hardware. The compile and link logs are appended to log when given.
    bool CheckStatus(std::string* log = nullptr) const;

    GLuint GetProgram() const { return mProgram; }

private:
    GLuint mProgram = 0;
    GLuint mShader = 0;
    GLuint mVertexShader = 0;
};

// What the GL reported about one program, logs without their terminator.
struct ShaderBuildState {
    bool compiled = false;
    bool linked = false;
    std::string shaderLog;
    std::string programLog;
};

// The verdict of CheckStatus for a reported state: a program whose link log
// says it will "run in software" counts as failed.
bool EvaluateShaderBuild(const ShaderBuildState& state, std::string* log);

}  // namespace LP
