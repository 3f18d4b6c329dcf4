// The one owner of the GL state a quad draw uses: the fixed-function
// projection and viewport, the program, the textures and blending. Every
// quad the library draws (frames, the checkerboard, debug text, fills)
// describes its state here, has it set for the draw and restored after it,
// so that no draw depends on what another one left behind.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace LP {

// The texture units a quad may read: one per plane of the widest layout.
constexpr std::size_t kQuadTextureUnits = 3;

// A rectangle of GL pixels, origin at the bottom left of the drawable.
struct GLViewport {
    GLint x = 0;
    GLint y = 0;
    GLsizei width = 0;
    GLsizei height = 0;
};

// A texture a quad reads, bound on the unit of its place in the list.
struct QuadTexture {
    GLuint name = 0;
    // GL_NEAREST or GL_LINEAR for both the minifying and the magnifying
    // filter; 0 keeps the texture's own filters.
    GLint filter = 0;
};

struct QuadDescription {
    // GL units fall one to one on the pixels of an area this wide and tall,
    // origin at its bottom left, mapped onto viewport; the model-view matrix
    // is the identity.
    int projectionWidth = 0;
    int projectionHeight = 0;
    GLViewport viewport;
    // 0 draws with fixed-function texturing.
    GLuint program = 0;
    // At most kQuadTextureUnits, bound to GL_TEXTURE0 + i with 2D texturing
    // on; the units after them draw with 2D texturing off.
    std::vector<QuadTexture> textures;
    // Source alpha over the drawable (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // false draws with blending off.
    bool blend = false;
    // When set, fragments whose alpha is not above it are dropped; unset
    // draws with the alpha test off.
    std::optional<GLfloat> alphaAbove;
};

// Sets a description's state, with texture unit 0 active, for the draws made
// while it lives, on the current context. Destruction puts back what was
// there before: the projection and model-view matrices and the matrix mode,
// the viewport, the program, the active unit, the 2D binding and texturing
// switch of the kQuadTextureUnits units, blending and its function, the alpha test
// and its function, and the current colour (which the draws may set).
class ScopedQuadState {
public:
    explicit ScopedQuadState(const QuadDescription& description);
    ~ScopedQuadState();
    ScopedQuadState(const ScopedQuadState&) = delete;
    ScopedQuadState& operator=(const ScopedQuadState&) = delete;

private:
    struct Unit {
        GLint binding = 0;
        GLboolean texturing = GL_FALSE;
    };

    void Save(const QuadDescription& description);
    void Set(const QuadDescription& description) const;

    GLint mMatrixMode = GL_MODELVIEW;
    GLint mViewport[4] = {};
    GLint mProgram = 0;
    GLint mActiveUnit = GL_TEXTURE0;
    std::array<Unit, kQuadTextureUnits> mUnits;
    GLboolean mBlend = GL_FALSE;
    bool mSetsBlendFunction = false;
    GLint mBlendFunction[4] = {};
    GLboolean mAlphaTest = GL_FALSE;
    bool mSetsAlphaFunction = false;
    GLint mAlphaFunction = GL_ALWAYS;
    GLfloat mAlphaReference = 0.0f;
    GLfloat mColour[4] = {};
};

}  // namespace LP
