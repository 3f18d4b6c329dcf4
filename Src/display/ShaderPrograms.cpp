/*
 * Supplies the fragment-shader texts that turn raw texture samples into RGB on the GPU. The YUV
 * programs each gather one (Y, U, V) triple per pixel and pass it through the shared ApplyMatrix,
 * so they depend on the stdR, stdG, stdB and stdBias uniforms being set. The 4:2:2 conversion
 * calls ExtractChromaLuma without declaring it, so one of the byte-order texts must come before it
 * in the same shader. The 4:2:2 and planar programs read at 1 - t, which flips the picture
 * vertically, while the ARGB and VUYA programs read at t unchanged.
 */
#include "display/ShaderPrograms.h"

namespace LP {

// The colour matrix of the YUV programs: one (Y, U, V) weight vector per
// output channel and the bias added to (Y, U, V) first.
#define LP_YUV_MATRIX                                                    \
    "uniform vec3 stdR;\n"                                               \
    "uniform vec3 stdG;\n"                                               \
    "uniform vec3 stdB;\n"                                               \
    "uniform vec3 stdBias;\n"                                            \
    "vec3 ApplyMatrix(vec3 yuv) {\n"                                     \
    "    yuv += stdBias;\n"                                              \
    "    return vec3(dot(stdR, yuv), dot(stdG, yuv), dot(stdB, yuv));\n" \
    "}\n"

// LP_YUV_MATRIX is expanded where this macro is used, so both must stay defined until the last
// planar program. It comes first because yuv2rgb calls ApplyMatrix, which GLSL needs declared
// beforehand.
#define LP_PLANAR_COMMON                          \
    LP_YUV_MATRIX                                 \
    "uniform sampler2D videoTexture;\n"           \
    "uniform sampler2D uTexture;\n"               \
    "uniform sampler2D vTexture;\n"               \
    "vec3 yuv2rgb(float y, float u, float v) {\n" \
    "    return ApplyMatrix(vec3(y, u, v));\n"    \
    "}\n"

// Uploaded as GL_BGRA bytes, A, R, G, B land in blue, green, red and alpha; reading .bgra restores
// memory order, and writing .argb puts each value in its own channel.
const char* const kARGBProgram =
    "/*ARGB to BGRA*/\n"
    "uniform sampler2D videoTexture;\n"
    "void main() {\n"
    "    gl_FragColor.argb = texture2D(videoTexture, gl_TexCoord[0].xy).bgra;\n"
    "}\n";

// Bytes V, U, Y, A land in blue, green, red and alpha, so t.rgb is already (Y, U, V) and alpha
// passes through.
const char* const kVUYAProgram = "/*VUYA to BGRA*/\n" LP_YUV_MATRIX
                                 "uniform sampler2D videoTexture;\n"
                                 "void main() {\n"
                                 "    vec4 t = texture2D(videoTexture, gl_TexCoord[0].xy);\n"
                                 "    gl_FragColor = vec4(ApplyMatrix(t.rgb), t.a);\n"
                                 "}\n";

// Returns (chroma, luma). The pair's first byte is luminance, read as r, and its second is alpha;
// here chroma comes first.
const char* const kUYVYChromaLumaProgram =
    "/*UYVY*/\n"
    "vec2 ExtractChromaLuma(vec4 texel) { return texel.ra; }\n";

// Luma is the first byte here, so the swizzle is reversed to keep the (chroma, luma) order.
const char* const kYUYVChromaLumaProgram =
    "/*YUYV*/\n"
    "vec2 ExtractChromaLuma(vec4 texel) { return texel.ar; }\n";

// One texel per byte pair; even columns carry U, odd columns V. p is the
// position in picture texels, whose centres lie at n + 0.5.
const char* const k422ConversionProgram = LP_YUV_MATRIX
    "uniform vec2 textureStep;\n"
    "uniform vec2 normalizedSize;\n"
    "uniform vec2 inverseTextureStep;\n"
    "uniform vec2 inverseNormalizedSize;\n"
    "uniform sampler2D videoTexture;\n"
    "vec2 ChromaLumaAt(float x, float y) {\n"
    "    return ExtractChromaLuma(texture2D(videoTexture, vec2(x, y) * textureStep * "
    "normalizedSize));\n"
    "}\n"
    "void main() {\n"
    "    vec2 inverted = vec2(gl_TexCoord[0].x, 1.0 - gl_TexCoord[0].y);\n"
    "    vec2 p = inverted * normalizedSize * inverseTextureStep * inverseNormalizedSize;\n"
    "    float width = inverseTextureStep.x;\n"
    "    float c = (p.x - 0.5) * 0.5;\n"
    "    float left = floor(c) * 2.0 + 0.5;\n"
    "    float uvBlend = fract(c);\n"
    "    float yBlend = fract(uvBlend * 2.0);\n"
    "    vec2 k0 = ChromaLumaAt(min(left, width - 2.0 + 0.5), p.y);\n"
    "    vec2 k1 = ChromaLumaAt(min(left + 1.0, width - 1.0 + 0.5), p.y);\n"
    "    vec2 k2 = ChromaLumaAt(min(left + 2.0, width - 2.0 + 0.5), p.y);\n"
    "    vec2 k3 = ChromaLumaAt(min(left + 3.0, width - 1.0 + 0.5), p.y);\n"
    "    bool firstHalf = uvBlend < 0.5;\n"
    "    float y = mix(firstHalf ? k0.y : k1.y, firstHalf ? k1.y : k2.y, yBlend);\n"
    "    float u = mix(k0.x, k2.x, uvBlend);\n"
    "    float v = mix(k1.x, k3.x, uvBlend);\n"
    "    gl_FragColor = vec4(ApplyMatrix(vec3(y, u, v)), 1.0);\n"
    "}\n";

// The three planes share one normalised coordinate, so smaller chroma planes need no scaling of
// their own.
const char* const kPlanarProgram = LP_PLANAR_COMMON
    "void main() {\n"
    "    vec2 inverted = vec2(gl_TexCoord[0].x, 1.0 - gl_TexCoord[0].y);\n"
    "    float y = texture2D(videoTexture, inverted).r;\n"
    "    float u = texture2D(uTexture, inverted).r;\n"
    "    float v = texture2D(vTexture, inverted).r;\n"
    "    gl_FragColor = vec4(yuv2rgb(y, u, v), 1.0);\n"
    "}\n";

// Luma comes from one texture for both fields; only chroma switches by row. With
// inverseTextureStep.y as the row count, row 5 has its centre at 5.5: half is 2.75, the fraction
// 0.75 doubles to 1.5 and floors to 1, so odd. Row 4 gives 0.5 and floors to 0.
const char* const kAltFieldPlanarProgram = LP_PLANAR_COMMON
    "uniform vec2 inverseTextureStep;\n"
    "uniform sampler2D uAltFieldTexture;\n"
    "uniform sampler2D vAltFieldTexture;\n"
    "void main() {\n"
    "    vec2 inverted = vec2(gl_TexCoord[0].x, 1.0 - gl_TexCoord[0].y);\n"
    "    bool odd = floor(fract(inverted.y * inverseTextureStep.y * 0.5) * 2.0) != 0.0;\n"
    "    float y = texture2D(videoTexture, inverted).r;\n"
    "    float u = odd ? texture2D(uAltFieldTexture, inverted).r : texture2D(uTexture, "
    "inverted).r;\n"
    "    float v = odd ? texture2D(vAltFieldTexture, inverted).r : texture2D(vTexture, "
    "inverted).r;\n"
    "    gl_FragColor = vec4(yuv2rgb(y, u, v), 1.0);\n"
    "}\n";

#undef LP_PLANAR_COMMON
#undef LP_YUV_MATRIX

}  // namespace LP
