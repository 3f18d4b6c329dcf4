// Bytes per pixel and internal formats of the uploaded GL formats.
#include "display/TextureFormats.h"

namespace LP {
namespace {

// Sorts a GL format and type pair into its bytes per pixel and its internal format, and pads the
// row size of buffers. Both lookups settle the luminance formats before they look at the type, and
// both answer 0 for a pair they don't list, so UploadTexture tests the byte count before it
// divides by it.
constexpr std::int64_t kRowAlignment = 64;

bool IsFourChannel(GLenum format) {
    return format == GL_RGBA || format == GL_BGRA;
}

bool IsFourByteType(GLenum type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_INT_8_8_8_8_REV ||
           type == GL_UNSIGNED_INT_10_10_10_2;
}

}  // namespace

int BytesPerPixel(GLenum format, GLenum type) {
    if (format == GL_LUMINANCE) return 1;
    if (format == GL_LUMINANCE_ALPHA) return 2;
    if (!IsFourChannel(format)) return 0;
    if (IsFourByteType(type)) return 4;
    if (type == GL_HALF_FLOAT) return 8;
    if (type == GL_FLOAT) return 16;
    return 0;
}

GLint InternalFormatFor(GLenum format, GLenum type) {
    if (format == GL_LUMINANCE) return GL_LUMINANCE8;
    if (format == GL_LUMINANCE_ALPHA) return GL_LUMINANCE8_ALPHA8;
    if (!IsFourChannel(format)) return 0;
    switch (type) {
        case GL_UNSIGNED_BYTE:
            // Unsized: the driver keeps the bytes in the order they come.
            return GL_RGBA;
        case GL_FLOAT:
            return GL_RGBA32F;
        case GL_HALF_FLOAT:
            return GL_RGBA16F;
        case GL_UNSIGNED_INT_10_10_10_2:
            return GL_RGB10_A2;
        default:
            return 0;
    }
}

std::int64_t PaddedRowBytes(std::int64_t width, int bytesPerPixel) {
    const std::int64_t bytes = width * bytesPerPixel;
    // Adding 63 before the integer division rounds up: 100 pixels of 4 bytes are 400, and 463 / 64
    // gives 7 blocks, 448 bytes; 384 stays 384.
    return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

}  // namespace LP
