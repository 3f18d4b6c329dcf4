// Implements display/OpenGLShader.h.
#include "display/OpenGLShader.h"

namespace LP {
namespace {

// EvaluateShaderBuild looks for this text anywhere in the program log, with matching case.
constexpr const char* kSoftwareFallbackText = "run in software";

// An info log of length 2 or more holds at least one character.
template <typename GetLength, typename GetLog>
std::string ReadInfoLog(GLuint name, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(name, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminator in the length, so 1 means an empty log; a query that sets nothing
    // leaves 0.
    if (length < 2) return {};
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    getLog(name, length, &written, text.data());
    // The written count leaves out the terminator: a log "error" reports length 6, writes 5
    // characters and ends up 5 long.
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

}  // namespace

OpenGLShader::OpenGLShader(const char* source) : OpenGLShader(std::vector<const char*>{source}) {}

OpenGLShader::OpenGLShader(const std::vector<const char*>& sources) {
    // Both names stay 0, which the destructor and CheckStatus take to mean that nothing was built.
    if (!HasProgramEntryPoints()) return;
    mProgram = glCreateProgram();
    mShader = glCreateShader(GL_FRAGMENT_SHADER);
    // The null length array makes GL read each text up to its terminating zero. GL copies the
    // texts, so they need not outlive this call.
    glShaderSource(mShader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(mShader);
    glAttachShader(mProgram, mShader);
    // Linking is requested even if compilation failed; the link then fails too, and CheckStatus
    // reads both outcomes later.
    glLinkProgram(mProgram);
}

OpenGLShader::~OpenGLShader() {
    // A shader still attached is only marked for deletion here and goes away with its program. The
    // zero tests also keep unloaded entry points from being called.
    if (mShader != 0) glDeleteShader(mShader);
    if (mProgram != 0) glDeleteProgram(mProgram);
}

bool OpenGLShader::CheckStatus(std::string* log) const {
    if (mProgram == 0 || mShader == 0) {
        if (log) log->append("OpenGL program entry points are not loaded");
        return false;
    }
    ShaderBuildState state;
    GLint status = GL_FALSE;
    glGetShaderiv(mShader, GL_COMPILE_STATUS, &status);
    state.compiled = status == GL_TRUE;
    // The link status is asked only after a successful compile; otherwise linked keeps its false
    // default.
    if (state.compiled) {
        glGetProgramiv(mProgram, GL_LINK_STATUS, &status);
        state.linked = status == GL_TRUE;
    } else {
        state.shaderLog = ReadInfoLog(mShader, glGetShaderiv, glGetShaderInfoLog);
    }
    state.programLog = ReadInfoLog(mProgram, glGetProgramiv, glGetProgramInfoLog);
    return EvaluateShaderBuild(state, log);
}

bool EvaluateShaderBuild(const ShaderBuildState& state, std::string* log) {
    bool ok = state.compiled && state.linked;
    if (!state.compiled && log) log->append(state.shaderLog);
    if (!state.programLog.empty()) {
        // A program that compiled and linked is still turned down here, since the fallback shows
        // up only in the log text. Other log text, such as warnings, is appended without changing
        // the verdict.
        if (state.programLog.find(kSoftwareFallbackText) != std::string::npos) ok = false;
        if (log) log->append(state.programLog);
    }
    return ok;
}

}  // namespace LP
