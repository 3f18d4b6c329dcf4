// Implements the host rendering of 360-degree views.
#include "SV/RenderVRView.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "PX/PictureView.h"
#include "qrvcore/utility/Rounding.h"
#include "qrvmediatypes/PixelFormats.h"

namespace SV {

namespace {

// Draws the view backwards, from each dst pixel to the source. ViewGeometry turns a pixel into a
// direction, and EquirectangularSampler turns the direction into four blended source bytes or
// reports that the picture does not reach there, in which case the background is written.
// RenderVRViewCPU checks its input before writing, then lets ForEachRowBand spread the rows over
// threads. The threads share the geometry and sampler read-only and write separate rows, so they
// need no lock, and they are joined before the objects they refer to go away.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 360.0;
constexpr int kChannels = 4;
constexpr std::uint8_t kOpaque = 255;

double Radians(double degrees) {
    return degrees * kPi / 180.0;
}

struct Direction {
    double longitude;  // degrees, right of the centre
    double latitude;   // degrees, up
};

// The camera looks along +z with x to the right and y up; pitch turns it
// about x, then yaw about y.
class ViewGeometry {
public:
    // The focal length is in pixels: a view 1920 wide with a 90 degree field has 960 / tan(45°) =
    // 960. The height plays no part in it, so the vertical angle follows from the view's shape.
    ViewGeometry(const VRDrawContext& context, std::int32_t width, std::int32_t height)
        : mHalfWidth(width / 2.0),
          mHalfHeight(height / 2.0),
          mFocal(mHalfWidth / std::tan(Radians(context.fieldOfView) / 2.0)),
          mSinYaw(std::sin(Radians(context.yaw))),
          mCosYaw(std::cos(Radians(context.yaw))),
          mSinPitch(std::sin(Radians(context.pitch))),
          mCosPitch(std::cos(Radians(context.pitch))) {}

    // The direction through the centre of view pixel (x, y), y from the top.
    Direction Through(std::int32_t x, std::int32_t y) const {
        // The half puts the ray through the pixel's centre and keeps the view symmetric: for width
        // 4, cx runs -1.5, -0.5, 0.5, 1.5.
        const double cx = x + 0.5 - mHalfWidth;
        // Rows count downwards but y points up, hence the reversed sign.
        const double cy = mHalfHeight - (y + 0.5);
        const double cz = mFocal;
        // Pitch must come before yaw, or turning sideways would tilt the horizon. For the centre
        // ray (0, 0, f) at pitch 30, py = 0.5f and pz = 0.866f, which gives latitude 30.
        const double py = cy * mCosPitch + cz * mSinPitch;
        const double pz = cz * mCosPitch - cy * mSinPitch;
        // With yaw 90 and no pitch the centre ray becomes wx = f, wz = 0, so its longitude is 90.
        const double wx = cx * mCosYaw + pz * mSinYaw;
        const double wz = pz * mCosYaw - cx * mSinYaw;
        const double longitude = std::atan2(wx, wz) * 180.0 / kPi;
        // The hypotenuse is never negative, so latitude stays within -90..90; atan2 needs only
        // ratios, so the ray is not normalised.
        const double latitude = std::atan2(py, std::hypot(wx, wz)) * 180.0 / kPi;
        return {longitude, latitude};
    }

private:
    double mHalfWidth, mHalfHeight, mFocal;
    double mSinYaw, mCosYaw, mSinPitch, mCosPitch;
};

class EquirectangularSampler {
public:
    EquirectangularSampler(const PX::PictureView& picture, const VRDrawContext& context)
        : mPicture(picture),
          mLongitudeSpan(context.sourceLongitudeSpan),
          mLatitudeSpan(context.sourceLatitudeSpan),
          mWraps(context.sourceLongitudeSpan >= kFullTurn) {}

    // The four bytes seen in the direction; false outside the picture.
    bool Sample(Direction direction, std::uint8_t* out) const {
        // Rejected before out is touched; the caller fills the pixel itself.
        if (std::abs(direction.longitude) > mLongitudeSpan / 2.0 ||
            std::abs(direction.latitude) > mLatitudeSpan / 2.0)
            return false;
        // Pixel centres sit at i + 0.5.
        const double u = (direction.longitude / mLongitudeSpan + 0.5) * mPicture.width - 0.5;
        // Latitude is subtracted because row 0 is the top. With a span of 180 and height 1000,
        // latitude 90 gives v = -0.5, so rows -1 and 0 are blended, and Row clamps both to 0.
        const double v = (0.5 - direction.latitude / mLatitudeSpan) * mPicture.height - 0.5;
        // Floor, not a cast, since u can be negative: -0.5 must give column -1 and fraction 0.5,
        // where truncation would give column 0 and a negative weight.
        const double column = std::floor(u);
        const double row = std::floor(v);
        const double fx = u - column;
        const double fy = v - row;
        const std::int32_t x0 = Column(static_cast<std::int32_t>(column));
        const std::int32_t x1 = Column(static_cast<std::int32_t>(column) + 1);
        const std::int32_t y0 = Row(static_cast<std::int32_t>(row));
        const std::int32_t y1 = Row(static_cast<std::int32_t>(row) + 1);
        for (int c = 0; c < kChannels; ++c) {
            // The weights add up to 1, so the blend stays between the four source values and fits
            // a byte.
            const double top = At(x0, y0)[c] * (1.0 - fx) + At(x1, y0)[c] * fx;
            const double bottom = At(x0, y1)[c] * (1.0 - fx) + At(x1, y1)[c] * fx;
            out[c] = static_cast<std::uint8_t>(
                qrvcore::utility::RoundToNearest(top * (1.0 - fy) + bottom * fy));
        }
        return true;
    }

private:
    std::int32_t Column(std::int32_t x) const {
        // A picture narrower than a full turn has real edges, so its edge column is repeated
        // rather than blended with the opposite side.
        if (!mWraps) return std::clamp(x, 0, mPicture.width - 1);
        // The remainder of a negative number is negative in C++, so the width is added before the
        // second one: for width 4000, -1 becomes 3999 and 4000 becomes 0.
        return ((x % mPicture.width) + mPicture.width) % mPicture.width;
    }
    std::int32_t Row(std::int32_t y) const { return std::clamp(y, 0, mPicture.height - 1); }
    const std::uint8_t* At(std::int32_t x, std::int32_t y) const {
        return mPicture.planes[0].top + y * mPicture.planes[0].stride + x * kChannels;
    }

    // Held by reference, so the picture must outlive the sampler.
    const PX::PictureView& mPicture;
    double mLongitudeSpan, mLatitudeSpan;
    bool mWraps;
};

bool IsRenderable(qrvmediatypes::PixelFormat format) {
    // The sampler and the background write assume one plane of four bytes a pixel in B, G, R
    // order.
    return format == qrvmediatypes::kPixelFormat_BGRA_4444_8u ||
           format == qrvmediatypes::kPixelFormat_BGRX_4444_8u;
}

bool IsUsable(const VRDrawContext& context) {
    // Written as positive comparisons, so a NaN angle is refused too.
    return context.fieldOfView > 0.0f && context.fieldOfView < 180.0f &&
           context.sourceLongitudeSpan > 0.0f && context.sourceLatitudeSpan > 0.0f;
}

// Runs renderRows(first, end) over bands of rows on a few threads; the
// calling thread takes the first band and any band no thread could be
// started for.
template <typename Function>
void ForEachRowBand(std::int32_t rows, const Function& renderRows) {
    constexpr unsigned kMaxThreads = 8;
    constexpr std::int32_t kMinRowsPerBand = 16;
    // hardware_concurrency may answer 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // On 16 cores 1080 rows give min(8, 67) = 8 bands of 135; 20 rows give one band and start no
    // thread.
    const std::int32_t bands = std::max<std::int32_t>(
        1, std::min<std::int32_t>(std::min(cores, kMaxThreads), rows / kMinRowsPerBand));
    // Rounded up so that no rows are left over: 100 rows in 6 bands are five of 17 and a last one
    // of 15.
    const std::int32_t perBand = (rows + bands - 1) / bands;
    std::vector<std::thread> helpers;
    for (std::int32_t band = 1; band < bands; ++band) {
        const std::int32_t first = band * perBand;
        const std::int32_t end = std::min(rows, first + perBand);
        if (first >= end) continue;
        try {
            helpers.emplace_back([&renderRows, first, end] { renderRows(first, end); });
        } catch (const std::system_error&) {
            renderRows(first, end);  // no thread to be had: this one does the band
        }
    }
    // Done after the helpers have started, so the calling thread works alongside them.
    renderRows(0, std::min(rows, perBand));
    // The helpers refer to renderRows and, through it, to the caller's locals, and destroying an
    // unjoined thread ends the program.
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace

std::int32_t RenderVRViewCPU(const ZL::InterfaceRef<FK::IVideoFrame>& src,
                             const ZL::InterfaceRef<FK::IVideoFrame>& dst,
                             ZL::ParamColor<unsigned long> background,
                             const boost::shared_ptr<VRDrawContext>& context) {
    if (!src || !dst || !context || !IsUsable(*context)) return FK::kResultFailure;
    if (!IsRenderable(src->GetPixelFormat()) || dst->GetPixelFormat() != src->GetPixelFormat())
        return FK::kResultFailure;
    const std::optional<PX::PictureView> from = PX::ViewOfFrame(src);
    const std::optional<PX::PictureView> to = PX::ViewOfFrame(dst);
    if (!from || !to) return FK::kResultFailure;

    const ViewGeometry view(*context, to->width, to->height);
    const EquirectangularSampler sampler(*from, *context);
    const std::uint8_t backgroundBytes[kChannels] = {background.Blue(), background.Green(),
                                                     background.Red(), kOpaque};
    const PX::PictureView& out = *to;
    ForEachRowBand(out.height, [&](std::int32_t first, std::int32_t end) {
        for (std::int32_t y = first; y < end; ++y) {
            std::uint8_t* row = out.planes[0].top + y * out.planes[0].stride;
            for (std::int32_t x = 0; x < out.width; ++x) {
                std::uint8_t* pixel = row + x * kChannels;
                if (!sampler.Sample(view.Through(x, y), pixel))
                    std::copy_n(backgroundBytes, kChannels, pixel);
            }
        }
    });
    return FK::kResultOK;
}

}  // namespace SV
