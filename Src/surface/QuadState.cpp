// Setting and restoring a quad draw's GL state.
#include "surface/QuadState.h"

namespace LP {
namespace {

// The constructor copies the current GL state into members and then sets what one quad draw needs;
// the destructor writes the copy back. Save must come before Set, which overwrites what Save
// reads. The matrices are not copied but pushed in Set and popped in the destructor, so pushes
// made in between must be balanced. Both ends need the same GL context current.
void SetEnabled(GLenum capability, GLboolean enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

GLenum UnitOf(std::size_t index) {
    return GL_TEXTURE0 + static_cast<GLenum>(index);
}

}  // namespace

ScopedQuadState::ScopedQuadState(const QuadDescription& description) {
    Save(description);
    Set(description);
}

void ScopedQuadState::Save(const QuadDescription& description) {
    glGetIntegerv(GL_MATRIX_MODE, &mMatrixMode);
    glGetIntegerv(GL_VIEWPORT, mViewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &mProgram);
    // Read before the loop below, which changes the active unit; binding and enable flag belong to
    // a unit and are read with that unit active.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &mActiveUnit);
    glGetFloatv(GL_CURRENT_COLOR, mColour);
    for (std::size_t i = 0; i < mUnits.size(); ++i) {
        glActiveTexture(UnitOf(i));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &mUnits[i].binding);
        mUnits[i].texturing = glIsEnabled(GL_TEXTURE_2D);
    }
    mBlend = glIsEnabled(GL_BLEND);
    // Set changes the blend factors only when the description asks for blending, so only then are
    // they saved and restored; the alpha function follows the same rule.
    mSetsBlendFunction = description.blend;
    if (mSetsBlendFunction) {
        glGetIntegerv(GL_BLEND_SRC_RGB, &mBlendFunction[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &mBlendFunction[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &mBlendFunction[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &mBlendFunction[3]);
    }
    mAlphaTest = glIsEnabled(GL_ALPHA_TEST);
    mSetsAlphaFunction = description.alphaAbove.has_value();
    if (mSetsAlphaFunction) {
        glGetIntegerv(GL_ALPHA_TEST_FUNC, &mAlphaFunction);
        glGetFloatv(GL_ALPHA_TEST_REF, &mAlphaReference);
    }
}

void ScopedQuadState::Set(const QuadDescription& description) const {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The origin is at the bottom left: with a projectionWidth of 1920, x at 0, 960 and 1920 lands
    // at -1, 0 and 1.
    glOrtho(0, description.projectionWidth, 0, description.projectionHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLViewport& viewport = description.viewport;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    for (std::size_t i = kQuadTextureUnits; i-- > 0;) {
        glActiveTexture(UnitOf(i));
        if (i >= description.textures.size()) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        const QuadTexture& texture = description.textures[i];
        glBindTexture(GL_TEXTURE_2D, texture.name);
        glEnable(GL_TEXTURE_2D);
        // A filter of 0 keeps the texture's own; another value is written into the texture object
        // and stays there after the destructor.
        if (texture.filter != 0) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, texture.filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, texture.filter);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(description.program);
    SetEnabled(GL_BLEND, description.blend);
    if (description.blend) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetEnabled(GL_ALPHA_TEST, description.alphaAbove.has_value());
    // GL_GREATER is strict: with alphaAbove at 0.5, a fragment of exactly 0.5 is dropped.
    if (description.alphaAbove) glAlphaFunc(GL_GREATER, *description.alphaAbove);
}

ScopedQuadState::~ScopedQuadState() {
    if (mSetsAlphaFunction) glAlphaFunc(static_cast<GLenum>(mAlphaFunction), mAlphaReference);
    SetEnabled(GL_ALPHA_TEST, mAlphaTest);
    if (mSetsBlendFunction)
        glBlendFuncSeparate(mBlendFunction[0], mBlendFunction[1], mBlendFunction[2],
                            mBlendFunction[3]);
    SetEnabled(GL_BLEND, mBlend);
    glUseProgram(static_cast<GLuint>(mProgram));
    for (std::size_t i = mUnits.size(); i-- > 0;) {
        glActiveTexture(UnitOf(i));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mUnits[i].binding));
        SetEnabled(GL_TEXTURE_2D, mUnits[i].texturing);
    }
    glActiveTexture(static_cast<GLenum>(mActiveUnit));
    glColor4fv(mColour);
    glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
    // Each pop acts on the stack the matrix mode selects, so the caller's mode goes back last.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mMatrixMode));
}

}  // namespace LP
