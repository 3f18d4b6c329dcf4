// What the display knows about the GL pixel formats it uploads: bytes per
// pixel and the internal format a texture is made with.
#pragma once

#include <GL/glew.h>

#include <cstdint>

namespace LP {

// Bytes per pixel of (format, type): GL_LUMINANCE 1, GL_LUMINANCE_ALPHA 2,
// GL_RGBA or GL_BGRA with 8-bit or packed 32-bit types 4, with
// GL_HALF_FLOAT 8, with GL_FLOAT 16; 0 for anything else.
int BytesPerPixel(GLenum format, GLenum type);

// The internal format textures of (format, type) are made with, chosen so
// that an upload of that data is a plain copy; 0 for an unsupported pair.
GLint InternalFormatFor(GLenum format, GLenum type);

// Row bytes of a buffer the display fills itself: width times bytes per
// pixel, rounded up to a multiple of 64.
std::int64_t PaddedRowBytes(std::int64_t width, int bytesPerPixel);

}  // namespace LP
