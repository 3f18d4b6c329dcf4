// PngFile: the PNG encoder, on libpng.
#include "PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace play {
namespace {

constexpr int kRgbBytes = 3;
constexpr int kBitDepth = 8;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string WritePng(const std::string& path, const RgbImage& image) {
    // The row pointers below rely on this exact size: a 2 by 2 picture needs 12 bytes. Widening to
    // size_t first keeps the product from overflowing int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * kRgbBytes)
        return "the picture has no pixels";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return path + ": " + std::strerror(errno);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // info is null when either structure could not be created; the destroy call accepts a null
    // png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "libpng could not start";
    }
    // libpng reports a failure in any later call by jumping back here, where setjmp then returns
    // nonzero. Both structures are freed here, and the file closes itself on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return path + ": cannot write the PNG";
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, kBitDepth, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < image.height; ++row)
        png_write_row(
            png, image.pixels.data() + static_cast<std::size_t>(row) * image.width * kRgbBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show here; FileCloser
    // drops the result of fclose.
    if (std::fflush(file.get()) != 0) return path + ": " + std::strerror(errno);
    return {};
}

}  // namespace play
