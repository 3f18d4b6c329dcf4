// The cost of one 1920 x 1080 plane upload with glTexSubImage2D by pixel
// layout and texture storage: llvmpipe copies plainly only when the storage
// keeps the data's byte order, so each candidate storage is measured.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "surface/GLEntryPoints.h"
#include "surface/OpenGLContext.h"
#include "system/XConnection.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// bytesPerPixel must agree with format at one byte per component: it sizes the buffer that
// glTexSubImage2D reads, and too small a value would make GL read past its end. BGRA gives 1920 *
// 1080 * 4 = 8,294,400 bytes.
void Upload(benchmark::State& state, GLint internalFormat, GLenum format, int bytesPerPixel) {
    // Declared before the context, so it is destroyed after it.
    lpsys::XConnectionUse connection;
    LP::InitializeGLEntryPoints();
    LP::OpenGLContext context(0, 0, nullptr, 0);
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * bytesPerPixel, 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The null pointer allocates storage without filling it, so the timed calls replace contents
    // and never reallocate.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, kWidth, kHeight, 0, format, GL_UNSIGNED_BYTE,
                 nullptr);
    // Rows in pixels have no padding. The default alignment of 4 would also fit 1920-pixel rows,
    // but not, say, 1918 one-byte pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, format, GL_UNSIGNED_BYTE,
                        pixels.data());
        // Waits for the upload to complete; otherwise an iteration could time only its submission.
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()));
    glDeleteTextures(1, &texture);
}

BENCHMARK_CAPTURE(Upload, luminance_into_L8, GL_LUMINANCE8, GL_LUMINANCE, 1)->UseRealTime();
BENCHMARK_CAPTURE(Upload, luminance_into_unsized, GL_LUMINANCE, GL_LUMINANCE, 1)->UseRealTime();
BENCHMARK_CAPTURE(Upload, red_into_R8, GL_R8, GL_RED, 1)->UseRealTime();
BENCHMARK_CAPTURE(Upload, luminance_alpha_into_L8A8, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, 2)
    ->UseRealTime();
BENCHMARK_CAPTURE(Upload, luminance_alpha_into_unsized, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, 2)
    ->UseRealTime();
BENCHMARK_CAPTURE(Upload, rg_into_RG8, GL_RG8, GL_RG, 2)->UseRealTime();
BENCHMARK_CAPTURE(Upload, bgra_into_unsized, GL_RGBA, GL_BGRA, 4)->UseRealTime();
BENCHMARK_CAPTURE(Upload, bgra_into_RGBA8, GL_RGBA8, GL_BGRA, 4)->UseRealTime();

}  // namespace
