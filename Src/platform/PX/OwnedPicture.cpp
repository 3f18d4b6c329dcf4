// Implements the converter's working pictures.
#include "PX/OwnedPicture.h"

#include <cstdlib>
#include <cstring>

#include "FK/HostFrameLayout.h"

namespace PX {

namespace {

// Allocates a working picture as one zeroed block and points a PictureView into it. The
// constructor walks the planes twice: first to size each one and note its offset, then, once the
// block exists, to set the row pointers. Subsampled sizes round up, so 5 samples over a divisor of
// 2 give 3.
std::int32_t DivideUp(std::int32_t value, std::int32_t divisor) {
    return (value + divisor - 1) / divisor;
}

}  // namespace

void OwnedPicture::Free::operator()(std::uint8_t* bytes) const {
    std::free(bytes);
}

OwnedPicture::OwnedPicture(SampleLayout layout, ColourCoding coding, std::int32_t width,
                           std::int32_t height) {
    if (width < 1 || height < 1) return;
    const PlaneShapes& info = ShapesOf(layout);
    mView.layout = layout;
    mView.coding = coding;
    mView.width = width;
    mView.height = height;
    mView.planeCount = info.planeCount;
    std::size_t total = 0;
    std::size_t offsets[4] = {};
    for (int p = 0; p < info.planeCount; ++p) {
        PlaneView& plane = mView.planes[p];
        plane.usedBytes = DivideUp(width, info.widthDivisor[p]) * info.bytesPerSample[p];
        plane.stride = FK::AlignRowBytes(plane.usedBytes);
        plane.rows = DivideUp(height, info.heightDivisor[p]);
        offsets[p] = total;
        // Strides are multiples of kRowAlignment, so the next plane starts aligned and the total
        // stays a multiple, as aligned_alloc requires.
        total += static_cast<std::size_t>(plane.stride) * plane.rows;
    }
    // Slack after the planes for libswscale's reads past a row's end.
    total += FK::kBufferSlackBytes;
    mStorage.reset(static_cast<std::uint8_t*>(std::aligned_alloc(FK::kRowAlignment, total)));
    // mView already holds the layout and size here, so callers must check IsValid before using
    // View.
    if (!mStorage) return;
    std::memset(mStorage.get(), 0, total);
    // These pointers lead into mStorage, so a copy of the view is usable only while this object
    // lives.
    for (int p = 0; p < info.planeCount; ++p) mView.planes[p].top = mStorage.get() + offsets[p];
}

}  // namespace PX
