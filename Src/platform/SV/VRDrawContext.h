// How a 360-degree picture is looked at.
#pragma once

namespace SV {

// The view into an equirectangular picture. Angles in degrees. The
// picture's centre is longitude 0, latitude 0; longitude grows to the
// right, latitude upwards.
struct VRDrawContext {
    // Where the view's centre looks: yaw turns it right, pitch up.
    float yaw = 0.0f;
    float pitch = 0.0f;
    // The horizontal angle the view spans, above 0 and below 180; the
    // vertical one follows from the view's shape (square pixels).
    float fieldOfView = 90.0f;
    // The angles the picture covers around its centre: 360 × 180 for the
    // whole sphere, 180 × 180 for a half sphere. Directions outside them
    // show the background.
    float sourceLongitudeSpan = 360.0f;
    float sourceLatitudeSpan = 180.0f;
};

}  // namespace SV
