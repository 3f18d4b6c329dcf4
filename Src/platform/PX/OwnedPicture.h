// Working pictures of the converter, in memory of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "PX/PictureView.h"

namespace PX {

// A picture in memory of its own: rows kRowAlignment-aligned, zeroed, and
// FK::kBufferSlackBytes of slack after the last plane for libswscale's reads
// past a row's end.
class OwnedPicture {
public:
    // Fails (IsValid false) for sizes below 1.
    OwnedPicture(SampleLayout layout, ColourCoding coding, std::int32_t width, std::int32_t height);

    bool IsValid() const { return mStorage != nullptr; }
    const PictureView& View() const { return mView; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t, Free> mStorage;
    PictureView mView;
};

}  // namespace PX
