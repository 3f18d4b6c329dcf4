// The GLSL conversion programs of the frame display, the transparency grid
// and the probe. Each is one fragment-shader text, except the 4:2:2 programs:
// their byte-order text followed by k422ConversionProgram.
#pragma once

namespace LP {

// ARGB and XRGB frames uploaded as GL_BGRA.
extern const char* const kARGBProgram;
// VUYA and VUYX frames uploaded as GL_BGRA.
extern const char* const kVUYAProgram;
// ExtractChromaLuma for GL_LUMINANCE_ALPHA textures of UYVY and YUYV frames.
extern const char* const kUYVYChromaLumaProgram;
extern const char* const kYUYVChromaLumaProgram;
// The 4:2:2 resampling and conversion shared by both byte orders.
extern const char* const k422ConversionProgram;
// Planar 4:2:0 frame pictures: luma and both chroma planes.
extern const char* const kPlanarProgram;
// Planar 4:2:0 field pictures: odd rows take chroma from the second field.
extern const char* const kAltFieldPlanarProgram;

}  // namespace LP
