// Where the pixels of a flat view look in an equirectangular picture: the
// camera basis and the direction-to-picture rule that the host and the
// device renderers share.
#pragma once

#include <cstdint>
#include <optional>

#include "SV/VRDrawContext.h"

namespace SV {

struct Vector3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A position in the picture, in pixels from its top-left corner with pixel
// centres at whole numbers (column u, row v).
struct PicturePosition {
    double u = 0.0;
    double v = 0.0;
};

// The camera looks along +z with x to the right and y up before it turns:
// pitch about x, then yaw about y. Longitude is atan2(x, z) and latitude
// atan2(y, hypot(x, z)) of a direction, both in radians.
struct ViewProjection {
    // The (unnormalised) direction through the centre of view pixel (0, 0),
    // and what one column to the right and one row down add to it.
    Vector3 corner;
    Vector3 columnStep;
    Vector3 rowStep;
    // u = longitude · columnsPerRadian + columnAtCentre,
    // v = rowAtCentre − latitude · rowsPerRadian.
    double columnsPerRadian = 0.0;
    double columnAtCentre = 0.0;
    double rowsPerRadian = 0.0;
    double rowAtCentre = 0.0;
    // Directions farther from the picture's centre than these (radians)
    // are outside it.
    double halfLongitudeSpan = 0.0;
    double halfLatitudeSpan = 0.0;
    // A whole-sphere picture wraps around its left and right edges; other
    // pictures repeat their edge pixels.
    bool wraps = false;
};

// True when context can be rendered: a field of view in (0, 180) and
// positive spans.
bool IsRenderableView(const VRDrawContext& context);

// The projection of a viewWidth × viewHeight view of a pictureWidth ×
// pictureHeight picture; context must be renderable.
ViewProjection MakeViewProjection(const VRDrawContext& context, std::int32_t viewWidth,
                                  std::int32_t viewHeight, std::int32_t pictureWidth,
                                  std::int32_t pictureHeight);

// The direction through the centre of view pixel (x, y), y from the top.
Vector3 DirectionThrough(const ViewProjection& projection, std::int32_t x, std::int32_t y);

// Where direction meets the picture; empty outside it.
std::optional<PicturePosition> PicturePositionOf(const ViewProjection& projection,
                                                 const Vector3& direction);

}  // namespace SV
