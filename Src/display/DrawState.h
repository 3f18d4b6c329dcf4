// The textures bound for drawing one layer, in texture-unit order.
#pragma once

#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "DK/OpenCL.h"
#include "ZL/Param.h"
#include "display/PoolObjects.h"

namespace LP {

struct TextureSet;

class DrawState {
public:
    // Reads useCLEventSync from the current context's extensions and the
    // debug database.
    DrawState();
    // Releases the events, unbinds the textures the uploads left on every
    // unit in use (ending on unit 0) and gives them back to their pools.
    ~DrawState();
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;

    // Entry i is bound to GL_TEXTURE0 + i.
    std::vector<boost::shared_ptr<Texture>> textures;
    // Entry i: the texels of texture i that hold its picture, from its
    // first texel (a padded texture holds more).
    std::vector<ZL::ParamRect<CRect>> pictures;
    // One slot per texture while useCLEventSync holds; null for host
    // uploads. The device conversions that fill a slot release its event.
    std::vector<cl_event> events;
    // The context lists "GL_ARB_cl_event" and "LP.disable_GL_ARB_cl_event"
    // is not "true".
    bool useCLEventSync = false;
    // The rules a host frame's textures were made by, in unit order; null
    // for device frames.
    const TextureSet* textureSet = nullptr;
};

// Test seam: where DrawState reads the context's extension list, for
// contexts this machine lacks; an empty query restores the current
// context's GL_EXTENSIONS.
void SetGLExtensionsQuery(boost::function<const char*()> query);

}  // namespace LP
