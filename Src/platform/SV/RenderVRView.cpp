// Implements the host rendering of 360-degree views.
#include "SV/RenderVRView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "PX/PictureView.h"
#include "SV/ViewProjection.h"
#include "qrvcore/utility/Rounding.h"
#include "qrvmediatypes/PixelFormats.h"

namespace SV {

namespace {

// Bytes a pixel, and also the step from one pixel to the next in a row.
constexpr int kChannels = 4;
constexpr std::uint8_t kOpaque = 255;

// The bilinear mean of the four pixels around a picture position.
class EquirectangularSampler {
public:
    EquirectangularSampler(const PX::PictureView& picture, bool wraps)
        : mPicture(picture), mWraps(wraps) {}

    // Whole-number positions fall exactly on a pixel. For u = 2.25, columns 2 and 3 are mixed with
    // weights 0.75 and 0.25; rows are mixed likewise.
    void Sample(PicturePosition position, std::uint8_t* out) const {
        // floor, not a plain cast, keeps the fractions in 0..1 left of the first column: -0.25
        // gives column -1 and fx 0.75, where a cast would give column 0 and fx -0.25.
        const double column = std::floor(position.u);
        const double row = std::floor(position.v);
        const double fx = position.u - column;
        const double fy = position.v - row;
        const std::int32_t x0 = Column(static_cast<std::int32_t>(column));
        const std::int32_t x1 = Column(static_cast<std::int32_t>(column) + 1);
        const std::int32_t y0 = Row(static_cast<std::int32_t>(row));
        const std::int32_t y1 = Row(static_cast<std::int32_t>(row) + 1);
        // The fourth byte is interpolated like the colours. The weights sum to 1, so the result
        // stays within 0..255 and the cast loses nothing.
        for (int c = 0; c < kChannels; ++c) {
            const double top = At(x0, y0)[c] * (1.0 - fx) + At(x1, y0)[c] * fx;
            const double bottom = At(x0, y1)[c] * (1.0 - fx) + At(x1, y1)[c] * fx;
            out[c] = static_cast<std::uint8_t>(
                qrvcore::utility::RoundToNearest(top * (1.0 - fy) + bottom * fy));
        }
    }

private:
    std::int32_t Column(std::int32_t x) const {
        if (!mWraps) return std::clamp(x, 0, mPicture.width - 1);
        // The remainder of a negative number is negative in C++, hence the added width. With width
        // 4096, column -1 becomes 4095 and column 4096 becomes 0, which joins the picture's left
        // and right edges.
        return ((x % mPicture.width) + mPicture.width) % mPicture.width;
    }
    // Rows do not wrap: beyond the top or bottom the edge row is repeated.
    std::int32_t Row(std::int32_t y) const { return std::clamp(y, 0, mPicture.height - 1); }
    // Does no range check; x and y must have been through Column and Row.
    const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
        return mPicture.planes[0].top + y * mPicture.planes[0].stride + x * kChannels;
    }

    // Copies the plane pointers and sizes, not the pixels, which must outlive the sampler.
    const PX::PictureView mPicture;
    const bool mWraps;
};

using Bytes = std::array<std::uint8_t, kChannels>;

// Renders rows first to end of view. Everything it reads is its own copy,
// on the stack of the thread that runs it: the threads share no cache line
// that another one writes.
void RenderRows(const ViewProjection projection, const PX::PictureView picture,
                const PX::PictureView view, const Bytes background, std::int32_t first,
                std::int32_t end) {
    const EquirectangularSampler sampler(picture, projection.wraps);
    for (std::int32_t y = first; y < end; ++y) {
        std::uint8_t* row = view.planes[0].top + y * view.planes[0].stride;
        for (std::int32_t x = 0; x < view.width; ++x) {
            std::uint8_t* pixel = row + x * kChannels;
            const std::optional<PicturePosition> position =
                PicturePositionOf(projection, DirectionThrough(projection, x, y));
            // No position means the direction misses the picture, so the pixel gets the
            // background.
            if (position)
                sampler.Sample(*position, pixel);
            else
                std::copy(background.begin(), background.end(), pixel);
        }
    }
}

// Both formats keep four bytes a pixel in a single plane, which the sampler and RenderRows rely on
// by using planes[0] alone.
bool IsRenderable(qrvmediatypes::PixelFormat format) {
    return format == qrvmediatypes::kPixelFormat_BGRA_4444_8u ||
           format == qrvmediatypes::kPixelFormat_BGRX_4444_8u;
}

// Runs renderRows(first, end) over bands of rows on a few threads; the
// calling thread takes the first band and any band no thread could be
// started for.
template <typename Function>
void ForEachRowBand(std::int32_t rows, const Function& renderRows) {
    constexpr unsigned kMaxThreads = 8;
    constexpr std::int32_t kMinRowsPerBand = 16;
    // hardware_concurrency may return 0 when the count is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // With 8 cores, 1080 rows give 8 bands of 135. 100 rows give 100 / 16 = 6 bands of 17, the
    // last with 15. Fewer than 16 rows give one band and no helper thread.
    const std::int32_t bands = std::max<std::int32_t>(
        1, std::min<std::int32_t>(std::min(cores, kMaxThreads), rows / kMinRowsPerBand));
    // Rounded up, so that the bands together reach the last row.
    const std::int32_t perBand = (rows + bands - 1) / bands;
    std::vector<std::thread> helpers;
    for (std::int32_t band = 1; band < bands; ++band) {
        const std::int32_t first = band * perBand;
        const std::int32_t end = std::min(rows, first + perBand);
        if (first >= end) continue;
        try {
            // The bounds are copied because they change with each band; renderRows is only
            // referenced, which holds because the helpers are joined before this function returns.
            helpers.emplace_back([&renderRows, first, end] { renderRows(first, end); });
        } catch (const std::system_error&) {
            renderRows(first, end);  // no thread to be had: this one does the band
        }
    }
    renderRows(0, std::min(rows, perBand));
    // Destroying a thread that was not joined would end the program.
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

std::int32_t RenderVRViewCPU(const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context) {
    if (!src || !dst || !context || !IsRenderableView(*context)) return FK::kResultFailure;
    // Samples are mixed byte by byte without conversion, so both frames must have the same format.
    if (!IsRenderable(src->GetPixelFormat()) || dst->GetPixelFormat() != src->GetPixelFormat())
        return FK::kResultFailure;
    const std::optional<PX::PictureView> from = PX::ViewOfFrame(src);
    const std::optional<PX::PictureView> to = PX::ViewOfFrame(dst);
    if (!from || !to) return FK::kResultFailure;

    const ViewProjection projection =
        MakeViewProjection(*context, to->width, to->height, from->width, from->height);
    // In the byte order of a BGRA pixel, as RenderRows copies them unchanged.
    const Bytes backgroundBytes = {background.Blue(), background.Green(), background.Red(),
                                   kOpaque};
    // The bands write separate rows of the view, so they need no lock.
    ForEachRowBand(to->height, [&](std::int32_t first, std::int32_t end) {
        RenderRows(projection, *from, *to, backgroundBytes, first, end);
    });
    return FK::kResultOK;
}

}  // namespace SV
