// Implements programs/OpenGLShader.h.
#include "programs/OpenGLShader.h"

#include <vector>

namespace LP {
namespace {

// Builds a GLSL program from source texts and decides whether it is usable. The constructor
// compiles and links without looking at the result; CheckStatus later collects the statuses and
// logs into a ShaderBuildState, and EvaluateShaderBuild judges that state without calling GL. A
// driver can link a program and still report in its log that it will run in software, which counts
// as failure here.
constexpr const char* kSoftwareFallbackText = "run in software";

// An info log of length 2 or more holds at least one character.
template <typename GetLength, typename GetLog>
std::string ReadInfoLog(GLuint name, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(name, GL_INFO_LOG_LENGTH, &length);
    if (length < 2) return {};
    // GL's log length counts the terminating null but the written count does not: a length of 12
    // gives a 12-byte buffer, cut to 11 characters.
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    getLog(name, length, &written, text.data());
    text.resize(static_cast<size_t>(written));
    return text;
}

// The program entry points stay null until they are loaded; a build without
// them fails instead of calling through a null pointer.
bool HasProgramEntryPoints() {
    return glCreateProgram && glCreateShader && glShaderSource && glCompileShader &&
           glAttachShader && glLinkProgram && glGetShaderiv && glGetProgramiv &&
           glGetShaderInfoLog && glGetProgramInfoLog && glDeleteShader && glDeleteProgram;
}

// A shader of the stage made from the texts and attached to program; its
// name, for the compile status and the deletion.
GLuint CompileAndAttach(GLuint program, GLenum stage, const std::vector<const char*>& texts) {
    const GLuint shader = glCreateShader(stage);
    // The null length array tells GL that each text is null-terminated; GL joins the texts in
    // order into one source.
    glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    return shader;
}

}  // namespace

OpenGLShader::OpenGLShader(const char* source) : OpenGLShader(ShaderSources{{source}, {}}) {}

OpenGLShader::OpenGLShader(const ShaderSources& sources) {
    // Returning here creates no GL objects, and CheckStatus then reports the missing entry points.
    if (!HasProgramEntryPoints()) return;
    mProgram = glCreateProgram();
    mShader = CompileAndAttach(mProgram, GL_FRAGMENT_SHADER, sources.fragment);
    if (!sources.vertex.empty())
        mVertexShader = CompileAndAttach(mProgram, GL_VERTEX_SHADER, sources.vertex);
    glLinkProgram(mProgram);
}

OpenGLShader::~OpenGLShader() {
    // GL only marks an attached shader for deletion and frees it once the program is gone. The
    // zero tests also avoid calling entry points that were never loaded.
    if (mShader != 0) glDeleteShader(mShader);
    if (mVertexShader != 0) glDeleteShader(mVertexShader);
    if (mProgram != 0) glDeleteProgram(mProgram);
}

bool OpenGLShader::CheckStatus(std::string* log) const {
    if (mProgram == 0 || mShader == 0) {
        if (log) log->append("OpenGL program entry points are not loaded");
        return false;
    }
    ShaderBuildState state;
    state.compiled = true;
    for (const GLuint shader : {mShader, mVertexShader}) {
        if (shader == 0) continue;
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        if (status == GL_TRUE) continue;
        state.compiled = false;
        state.shaderLog += ReadInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    }
    // The link status is asked for only when every stage compiled, since a program with a failed
    // stage cannot link.
    if (state.compiled) {
        GLint status = GL_FALSE;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &status);
        state.linked = status == GL_TRUE;
    }
    state.programLog = ReadInfoLog(mProgram, glGetProgramiv, glGetProgramInfoLog);
    return EvaluateShaderBuild(state, log);
}

bool EvaluateShaderBuild(const ShaderBuildState& state, std::string* log) {
    bool ok = state.compiled && state.linked;
    if (!state.compiled && log) log->append(state.shaderLog);
    if (!state.programLog.empty()) {
        // The program log is searched even after a successful link, and it is appended to log
        // whether or not the build passed.
        if (state.programLog.find(kSoftwareFallbackText) != std::string::npos) ok = false;
        if (log) log->append(state.programLog);
    }
    return ok;
}

}  // namespace LP
