// Implements the camera basis and direction rule of 360-degree views.
#include "SV/ViewProjection.h"

#include <cmath>

namespace SV {

namespace {

// Turns a view's angles and sizes into a camera basis, and directions into picture positions.
// MakeViewProjection does the trigonometry once per view, so that DirectionThrough needs only
// additions and scalings per pixel. PicturePositionOf then converts such a direction to longitude
// and latitude and maps these linearly to pixels. The device kernel repeats these last two steps,
// so a change to either must be made there as well.
constexpr double kPi = 3.14159265358979323846;
constexpr double kStraightAngle = 180.0;

double Radians(double degrees) {
    return degrees * kPi / kStraightAngle;
}

Vector3 Scaled(const Vector3& v, double k) {
    return {v.x * k, v.y * k, v.z * k};
}

Vector3 Sum(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace

bool IsRenderableView(const VRDrawContext& context) {
    // NaN fails each of these comparisons, so a context with a NaN field of view or span is
    // refused too.
    return context.fieldOfView > 0.0f && context.fieldOfView < kStraightAngle &&
           context.sourceLongitudeSpan > 0.0f && context.sourceLatitudeSpan > 0.0f;
}

ViewProjection MakeViewProjection(const VRDrawContext& context, std::int32_t viewWidth,
                                  std::int32_t viewHeight, std::int32_t pictureWidth,
                                  std::int32_t pictureHeight) {
    const double sinYaw = std::sin(Radians(context.yaw)), cosYaw = std::cos(Radians(context.yaw));
    const double sinPitch = std::sin(Radians(context.pitch));
    const double cosPitch = std::cos(Radians(context.pitch));
    // The three axes are perpendicular unit vectors. With yaw 90 and pitch 0, forward is (1, 0, 0)
    // and right is (0, 0, -1).
    const Vector3 right{cosYaw, 0.0, -sinYaw};
    const Vector3 up{-sinPitch * sinYaw, cosPitch, -sinPitch * cosYaw};
    const Vector3 forward{cosPitch * sinYaw, sinPitch, cosPitch * cosYaw};

    const double halfWidth = viewWidth / 2.0, halfHeight = viewHeight / 2.0;
    // The distance to the image plane in view pixels, which lets one pixel step equal one unit
    // vector: 200 columns at 90 degrees give 100 / tan(45°) = 100.
    const double focal = halfWidth / std::tan(Radians(context.fieldOfView) / 2.0);
    const double longitudeSpan = Radians(context.sourceLongitudeSpan);
    const double latitudeSpan = Radians(context.sourceLatitudeSpan);

    ViewProjection projection;
    // The half pixel aims at the centre of pixel (0, 0), not its outer corner: for a 200 × 100
    // view it lies 99.5 left and 49.5 up.
    projection.corner = Sum(Sum(Scaled(right, 0.5 - halfWidth), Scaled(up, halfHeight - 0.5)),
                            Scaled(forward, focal));
    projection.columnStep = right;
    projection.rowStep = Scaled(up, -1.0);
    projection.columnsPerRadian = pictureWidth / longitudeSpan;
    // Pixel centres are whole numbers, so the middle of a 4-column picture is 1.5. On a whole
    // sphere, longitude -π then maps to -0.5, halfway between the wrapped column 3 and column 0.
    projection.columnAtCentre = pictureWidth / 2.0 - 0.5;
    projection.rowsPerRadian = pictureHeight / latitudeSpan;
    projection.rowAtCentre = pictureHeight / 2.0 - 0.5;
    projection.halfLongitudeSpan = longitudeSpan / 2.0;
    projection.halfLatitudeSpan = latitudeSpan / 2.0;
    projection.wraps = context.sourceLongitudeSpan >= 2.0f * kStraightAngle;
    return projection;
}

Vector3 DirectionThrough(const ViewProjection& projection, std::int32_t x, std::int32_t y) {
    return Sum(projection.corner,
               Sum(Scaled(projection.columnStep, x), Scaled(projection.rowStep, y)));
}

std::optional<PicturePosition> PicturePositionOf(const ViewProjection& projection,
                                                 const Vector3& direction) {
    const double longitude = std::atan2(direction.x, direction.z);
    // Direction length cancels out in both angles, so no normalising is needed.
    const double latitude = std::atan2(direction.y, std::hypot(direction.x, direction.z));
    if (std::abs(longitude) > projection.halfLongitudeSpan ||
        std::abs(latitude) > projection.halfLatitudeSpan)
        return std::nullopt;
    // Latitude is subtracted because it grows upwards while rows grow downwards.
    return PicturePosition{longitude * projection.columnsPerRadian + projection.columnAtCentre,
                           projection.rowAtCentre - latitude * projection.rowsPerRadian};
}

}  // namespace SV
