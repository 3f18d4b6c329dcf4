// The GLSL pieces the frame programs are made of. A program is a list of
// pieces that the compiler concatenates into one shader per stage; each
// piece names the uniforms it declares. The programs themselves are rows of
// programs/FrameFamilies.h.
//
// Chroma of subsampled frames, and where its samples sit (in luma samples,
// display/ChromaSampling.h holds the positions):
// - packed 4:2:2: a pair's chroma is co-sited with its first luma sample;
//   both 4:2:2 programs interpolate it linearly between pairs at every
//   quality, and clamp reads to the picture at both edges;
// - planar 4:2:0 of the MPEG-2 arrangements: co-sited with the even luma
//   samples horizontally, midway between two luma rows vertically;
// - planar 4:2:0 of the MPEG-4 arrangements: centred between two luma
//   samples in both directions;
// - field pictures: each field is a picture of its own, its chroma rows
//   sited between the field's luma rows, and no field reads the other's;
//   one field of a frame picture shown alone takes its row's chroma row.
// Below kRenderQuality_High the planar programs read chroma with the
// quad's filter at the luma coordinates: nearest at the frame's own size
// and enlarged, so chroma sample i covers luma samples 2i and 2i + 1, and
// linear when reduced. From kRenderQuality_High up the bilinear-chroma
// programs interpolate it at its siting whatever the size, from the four
// nearest samples (the edge samples beyond the plane's edges). Both only
// mix samples, so a flat area keeps its colour.
#pragma once

#include "programs/ConstantList.h"

namespace LP {

// The stage of the program a text belongs to.
enum class ShaderStage { kFragment, kVertex };

// Where a uniform's value comes from when its program draws. Every value
// is computed in one place: display/FrameUniforms.cpp for the frame
// programs, display/CheckerQuad.cpp for the checkerboard.
enum class UniformSource {
    // Names no source: a text that declares a uniform so is a table error.
    kNone,
    // Samplers: the texture unit of the frame's texture that holds the
    // picture (the luma plane of planar frames), and of the chroma planes
    // of the frame or, for field pictures, of the first and second field.
    kPictureTexture,
    kUTexture,
    kVTexture,
    kAltFieldUTexture,
    kAltFieldVTexture,
    // The colour matrix of the frame's standard and range: one (Y, U, V)
    // weight vector per output channel, and the bias added first.
    kMatrixRed,
    kMatrixGreen,
    kMatrixBlue,
    kMatrixBias,
    // Picture geometry: 1 / (width, height), (width, height), the part of
    // the pair texture the picture covers and its reciprocal.
    kTextureStep,
    kInverseTextureStep,
    kNormalizedSize,
    kInverseNormalizedSize,
    // The factor from picture texture coordinates to chroma texture
    // coordinates (display/FrameLayouts.h).
    kChromaScale,
    // The bilinear-chroma programs' map from picture texture coordinates
    // to chroma texel coordinates at the format's siting (scale, and the
    // offsets of frame or first-field rows and of second-field rows), the
    // last chroma sample's centre in texels, and one chroma texel in
    // texture coordinates (display/ChromaSampling.h).
    kChromaSampleScale,
    kChromaSampleOffset,
    kChromaLimit,
    kChromaTexel,
    // The checkerboard's cell offset, cell scale and its two colours.
    kCheckerOffset,
    kCheckerScale,
    kCheckerForeColour,
    kCheckerBackColour,
};
// Every source after kNone is declared by at least one text.
inline constexpr int kUniformSourceCount = static_cast<int>(UniformSource::kCheckerBackColour) + 1;

// One uniform a text declares, by its name in the text, and its source.
struct ShaderUniform {
    const char* name = nullptr;
    UniformSource source = UniformSource::kNone;
};

// One piece of shader text, the uniforms it declares and its stage.
struct ShaderText {
    const char* source;
    ConstantList<ShaderUniform, 6> uniforms;
    ShaderStage stage = ShaderStage::kFragment;
};

// The vertex stage of the YUV programs: the fixed-function transform and
// texture coordinate, and every uniform the fragment stage reads per pixel,
// handed on unchanged as a varying named after it (quadStdR for stdR). All
// four corners of a quad carry the same values, so the fragment stage
// receives exactly the uniforms at every pixel, while llvmpipe reads a
// fragment-stage uniform with a gathered load per block of pixels (over a
// quarter of a 4:2:0 frame's CPU time). This text hands on the colour matrix, the
// uniforms stdR, stdG, stdB and stdBias (one (Y, U, V) weight vector per
// output channel, and the bias added to (Y, U, V) first); each program adds
// one text defining HandOnFormatUniforms for the rest of its uniforms.
inline constexpr ShaderText kYUVVertexText{R"glsl(
uniform vec3 stdR;
uniform vec3 stdG;
uniform vec3 stdB;
uniform vec3 stdBias;
varying vec3 quadStdR;
varying vec3 quadStdG;
varying vec3 quadStdB;
varying vec3 quadStdBias;
void HandOnFormatUniforms();
void main() {
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
    quadStdR = stdR;
    quadStdG = stdG;
    quadStdB = stdB;
    quadStdBias = stdBias;
    HandOnFormatUniforms();
}
)glsl",
                                           {{"stdR", UniformSource::kMatrixRed},
                                            {"stdG", UniformSource::kMatrixGreen},
                                            {"stdB", UniformSource::kMatrixBlue},
                                            {"stdBias", UniformSource::kMatrixBias}},
                                           ShaderStage::kVertex};

// The formats whose fragment stage reads no uniform but the colour matrix.
inline constexpr ShaderText kNoFormatUniformsText{R"glsl(
void HandOnFormatUniforms() {}
)glsl",
                                                  {},
                                                  ShaderStage::kVertex};

// The colour matrix applied in the fragment stage of the YUV programs.
inline constexpr ShaderText kColourMatrixText{R"glsl(
varying vec3 quadStdR;
varying vec3 quadStdG;
varying vec3 quadStdB;
varying vec3 quadStdBias;
vec3 ApplyMatrix(vec3 yuv) {
    yuv += quadStdBias;
    return vec3(dot(quadStdR, yuv), dot(quadStdG, yuv), dot(quadStdB, yuv));
}
)glsl",
                                              {}};

// Where the 4:2:2 and planar programs read the picture. Those frames are
// stored top row first, and their first row lands at texture coordinate
// t = 0, which the quad draws at the bottom; reading at 1 - t puts the
// picture's first row at the top. Packed 4:4:4 frames are stored bottom row
// first and are read at t as it comes.
inline constexpr ShaderText kPictureCoordinatesText{R"glsl(
vec2 PictureCoordinates() {
    return vec2(gl_TexCoord[0].x, 1.0 - gl_TexCoord[0].y);
}
)glsl",
                                                    {}};

// BGRA and BGRX frames, whose GL_BGRA texels are the pixels: the texel as
// it is. A program that only reads its texture lets llvmpipe copy the
// texels of a 1:1 quad instead of running a fragment program.
inline constexpr ShaderText kBGRAText{R"glsl(/*BGRA*/
uniform sampler2D videoTexture;
void main() {
    gl_FragColor = texture2D(videoTexture, gl_TexCoord[0].xy);
}
)glsl",
                                      {{"videoTexture", UniformSource::kPictureTexture}}};

// ARGB and XRGB frames uploaded as GL_BGRA: byte 0 becomes alpha.
inline constexpr ShaderText kARGBText{R"glsl(/*ARGB to BGRA*/
uniform sampler2D videoTexture;
void main() {
    gl_FragColor.argb = texture2D(videoTexture, gl_TexCoord[0].xy).bgra;
}
)glsl",
                                      {{"videoTexture", UniformSource::kPictureTexture}}};

// VUYA and VUYX frames uploaded as GL_BGRA: texel red is Y, green U, blue V.
// Followed by kColourMatrixText, which defines ApplyMatrix.
inline constexpr ShaderText kVUYAText{R"glsl(/*VUYA to BGRA*/
uniform sampler2D videoTexture;
vec3 ApplyMatrix(vec3 yuv);
void main() {
    vec4 t = texture2D(videoTexture, gl_TexCoord[0].xy);
    gl_FragColor = vec4(ApplyMatrix(t.rgb), t.a);
}
)glsl",
                                      {{"videoTexture", UniformSource::kPictureTexture}}};

// The byte orders of packed 4:2:2 frames in GL_BGRA textures, one texel per
// pixel pair (blue the pair's first byte, green its second, red its third,
// alpha its fourth): the pair's samples as (U, first Y, V, second Y).
inline constexpr ShaderText kUYVYByteOrderText{R"glsl(/*UYVY*/
vec4 PairSamples(vec4 texel) { return texel.bgra; }
)glsl",
                                               {}};
inline constexpr ShaderText kYUYVByteOrderText{R"glsl(/*YUYV*/
vec4 PairSamples(vec4 texel) { return texel.gbar; }
)glsl",
                                               {}};

// The 4:2:2 resampling and conversion shared by both byte orders. p is the
// position in picture pixels, whose centres lie at n + 0.5, clamped to the
// first and last pixel centres so that an enlarged picture's edges repeat
// its edge pixels; a position between two luma samples reads the pair it
// lies in and the next, so two texels give both lumas and both chroma
// samples. The next pair of the last one is the last pair itself (an odd
// width's last pair holds one pixel). Texture coordinates are in units of
// half a pair, as the uniforms give them.
inline constexpr ShaderText k422ConversionText{
    R"glsl(
varying vec2 quadTextureStep;
varying vec2 quadNormalizedSize;
varying vec2 quadInverseTextureStep;
varying vec2 quadInverseNormalizedSize;
uniform sampler2D videoTexture;
vec4 PairAt(float pair, float y) {
    vec2 centre = vec2(pair * 2.0 + 1.0, y);
    return PairSamples(texture2D(videoTexture, centre * quadTextureStep * quadNormalizedSize));
}
void main() {
    vec2 p = clamp(PictureCoordinates() * quadNormalizedSize * quadInverseTextureStep *
                       quadInverseNormalizedSize,
                   vec2(0.5), quadInverseTextureStep - 0.5);
    float lastPair = floor((quadInverseTextureStep.x - 1.0) * 0.5);
    float c = (p.x - 0.5) * 0.5;
    float pair = floor(c);
    float uvBlend = c - pair;
    float yBlend = fract(uvBlend * 2.0);
    vec4 a = PairAt(pair, p.y);
    vec4 b = PairAt(min(pair + 1.0, lastPair), p.y);
    bool firstHalf = uvBlend < 0.5;
    float y = mix(firstHalf ? a.y : a.w, firstHalf ? a.w : b.y, yBlend);
    vec2 uv = mix(a.xz, b.xz, uvBlend);
    gl_FragColor = vec4(ApplyMatrix(vec3(y, uv)), 1.0);
}
)glsl",
    {{"videoTexture", UniformSource::kPictureTexture}}};

// The uniforms of k422ConversionText, handed on.
inline constexpr ShaderText k422ConversionVertexText{
    R"glsl(
uniform vec2 textureStep;
uniform vec2 normalizedSize;
uniform vec2 inverseTextureStep;
uniform vec2 inverseNormalizedSize;
varying vec2 quadTextureStep;
varying vec2 quadNormalizedSize;
varying vec2 quadInverseTextureStep;
varying vec2 quadInverseNormalizedSize;
void HandOnFormatUniforms() {
    quadTextureStep = textureStep;
    quadNormalizedSize = normalizedSize;
    quadInverseTextureStep = inverseTextureStep;
    quadInverseNormalizedSize = inverseNormalizedSize;
}
)glsl",
    {{"textureStep", UniformSource::kTextureStep},
     {"normalizedSize", UniformSource::kNormalizedSize},
     {"inverseTextureStep", UniformSource::kInverseTextureStep},
     {"inverseNormalizedSize", UniformSource::kInverseNormalizedSize}},
    ShaderStage::kVertex};

// The 4:2:2 conversion of a frame shown at its own size: each pixel centre
// is a luma sample, so luma needs no blend, and chroma is the pair's own
// (even columns) or the mean of the pair's and the next pair's (odd
// columns), the last pair standing in for its own next. The same samples as
// k422ConversionText at those positions, with less work per pixel.
inline constexpr ShaderText k422UnscaledText{
    R"glsl(
varying vec2 quadNormalizedSize;
varying vec2 quadInverseTextureStep;
uniform sampler2D videoTexture;
void main() {
    vec2 p = PictureCoordinates();
    float halves = p.x * quadInverseTextureStep.x * 0.5;
    float pair = floor(halves);
    bool odd = halves - pair >= 0.5;
    float next = min(pair + 1.0, floor((quadInverseTextureStep.x - 1.0) * 0.5));
    // One pair in texture coordinates, and the row.
    float pairWidth = quadNormalizedSize.x * 2.0 / quadInverseTextureStep.x;
    float row = p.y * quadNormalizedSize.y;
    vec4 a = PairSamples(texture2D(videoTexture, vec2((pair + 0.5) * pairWidth, row)));
    vec4 b = PairSamples(texture2D(videoTexture, vec2((next + 0.5) * pairWidth, row)));
    float y = odd ? a.w : a.y;
    vec2 uv = odd ? (a.xz + b.xz) * 0.5 : a.xz;
    gl_FragColor = vec4(ApplyMatrix(vec3(y, uv)), 1.0);
}
)glsl",
    {{"videoTexture", UniformSource::kPictureTexture}}};

// The uniforms of k422UnscaledText, handed on.
inline constexpr ShaderText k422UnscaledVertexText{
    R"glsl(
uniform vec2 normalizedSize;
uniform vec2 inverseTextureStep;
varying vec2 quadNormalizedSize;
varying vec2 quadInverseTextureStep;
void HandOnFormatUniforms() {
    quadNormalizedSize = normalizedSize;
    quadInverseTextureStep = inverseTextureStep;
}
)glsl",
    {{"normalizedSize", UniformSource::kNormalizedSize},
     {"inverseTextureStep", UniformSource::kInverseTextureStep}},
    ShaderStage::kVertex};

// The three planes of a planar 4:2:0 picture.
inline constexpr ShaderText kPlanesText{R"glsl(
uniform sampler2D videoTexture;
uniform sampler2D uTexture;
uniform sampler2D vTexture;
)glsl",
                                        {{"videoTexture", UniformSource::kPictureTexture},
                                         {"uTexture", UniformSource::kUTexture},
                                         {"vTexture", UniformSource::kVTexture}}};

// Where the planar programs read chroma: the picture coordinates of
// kPictureCoordinatesText times chromaScale, which puts chroma sample i
// over picture samples 2i and 2i + 1 (of its field's rows, for field
// pictures) at every size, odd ones included. Computed per corner, so the
// fragment stage reads the interpolated coordinates as they are.
inline constexpr ShaderText kChromaCoordinatesVertexText{
    R"glsl(
uniform vec2 chromaScale;
varying vec2 chromaCoordinates;
void HandOnChromaCoordinates() {
    chromaCoordinates = vec2(gl_MultiTexCoord0.x, 1.0 - gl_MultiTexCoord0.y) * chromaScale;
}
)glsl",
    {{"chromaScale", UniformSource::kChromaScale}},
    ShaderStage::kVertex};

// The uniforms of kPlanarText, handed on.
inline constexpr ShaderText kPlanarVertexText{R"glsl(
void HandOnChromaCoordinates();
void HandOnFormatUniforms() {
    HandOnChromaCoordinates();
}
)glsl",
                                              {},
                                              ShaderStage::kVertex};

// Planar 4:2:0 frame pictures.
inline constexpr ShaderText kPlanarText{R"glsl(
varying vec2 chromaCoordinates;
void main() {
    vec2 p = PictureCoordinates();
    float y = texture2D(videoTexture, p).r;
    float u = texture2D(uTexture, chromaCoordinates).r;
    float v = texture2D(vTexture, chromaCoordinates).r;
    gl_FragColor = vec4(ApplyMatrix(vec3(y, u, v)), 1.0);
}
)glsl",
                                        {}};

// Planar 4:2:0 field pictures: odd picture rows take their chroma from the
// second field's planes. When one field is shown, both pairs of samplers
// name that field's planes.
inline constexpr ShaderText kAltFieldPlanarText{
    R"glsl(
varying vec2 quadInverseTextureStep;
varying vec2 chromaCoordinates;
uniform sampler2D uAltFieldTexture;
uniform sampler2D vAltFieldTexture;
void main() {
    vec2 p = PictureCoordinates();
    bool odd = floor(fract(p.y * quadInverseTextureStep.y * 0.5) * 2.0) != 0.0;
    float y = texture2D(videoTexture, p).r;
    vec2 c = chromaCoordinates;
    float u = odd ? texture2D(uAltFieldTexture, c).r : texture2D(uTexture, c).r;
    float v = odd ? texture2D(vAltFieldTexture, c).r : texture2D(vTexture, c).r;
    gl_FragColor = vec4(ApplyMatrix(vec3(y, u, v)), 1.0);
}
)glsl",
    {{"uAltFieldTexture", UniformSource::kAltFieldUTexture},
     {"vAltFieldTexture", UniformSource::kAltFieldVTexture}}};

// The uniforms of kAltFieldPlanarText, handed on.
inline constexpr ShaderText kAltFieldPlanarVertexText{
    R"glsl(
uniform vec2 inverseTextureStep;
varying vec2 quadInverseTextureStep;
void HandOnChromaCoordinates();
void HandOnFormatUniforms() {
    quadInverseTextureStep = inverseTextureStep;
    HandOnChromaCoordinates();
}
)glsl",
    {{"inverseTextureStep", UniformSource::kInverseTextureStep}},
    ShaderStage::kVertex};

// The uniforms of the bilinear-chroma programs, handed on: the picture
// coordinates of kPictureCoordinatesText mapped to chroma texel
// coordinates, per vertex, since the map is affine; the last sample's
// centre; one texel in texture coordinates. Frame pictures use the first
// two components of quadChroma.
inline constexpr ShaderText kBilinearChromaVertexText{
    R"glsl(
uniform vec2 chromaSampleScale;
uniform vec3 chromaSampleOffset;
uniform vec2 chromaLimit;
uniform vec2 chromaTexel;
varying vec3 quadChroma;
varying vec2 quadChromaLimit;
varying vec2 quadChromaTexel;
void HandOnChroma() {
    vec2 picture = vec2(gl_MultiTexCoord0.x, 1.0 - gl_MultiTexCoord0.y);
    quadChroma = vec3(picture * chromaSampleScale + chromaSampleOffset.xy,
                      picture.y * chromaSampleScale.y + chromaSampleOffset.z);
    quadChromaLimit = chromaLimit;
    quadChromaTexel = chromaTexel;
}
)glsl",
    {{"chromaSampleScale", UniformSource::kChromaSampleScale},
     {"chromaSampleOffset", UniformSource::kChromaSampleOffset},
     {"chromaLimit", UniformSource::kChromaLimit},
     {"chromaTexel", UniformSource::kChromaTexel}},
    ShaderStage::kVertex};

// The format uniforms of the bilinear-chroma frame pictures.
inline constexpr ShaderText kBilinearChromaFrameVertexText{R"glsl(
void HandOnChroma();
void HandOnFormatUniforms() {
    HandOnChroma();
}
)glsl",
                                                           {},
                                                           ShaderStage::kVertex};

// The format uniforms of the bilinear-chroma field pictures.
inline constexpr ShaderText kBilinearChromaFieldVertexText{
    R"glsl(
uniform vec2 inverseTextureStep;
varying vec2 quadInverseTextureStep;
void HandOnChroma();
void HandOnFormatUniforms() {
    quadInverseTextureStep = inverseTextureStep;
    HandOnChroma();
}
)glsl",
    {{"inverseTextureStep", UniformSource::kInverseTextureStep}},
    ShaderStage::kVertex};

// Bilinear interpolation of chroma at texel coordinate c, clamped to the
// plane's first and last sample centres, from the four nearest texels
// read at their centres and mixed in floating point: a filtered read of
// an 8-bit texture comes back rounded to 8 bits, which the colour matrix
// would magnify to two steps.
inline constexpr ShaderText kBilinearChromaText{R"glsl(
varying vec2 quadChromaLimit;
varying vec2 quadChromaTexel;
vec2 ChromaAt(sampler2D u, sampler2D v, vec2 c) {
    vec2 position = clamp(c, vec2(0.5), quadChromaLimit) - 0.5;
    vec2 base = floor(position);
    vec2 blend = position - base;
    vec2 t0 = (base + 0.5) * quadChromaTexel;
    vec2 t1 = t0 + quadChromaTexel;
    vec2 c00 = vec2(texture2D(u, t0).r, texture2D(v, t0).r);
    vec2 c10 = vec2(texture2D(u, vec2(t1.x, t0.y)).r, texture2D(v, vec2(t1.x, t0.y)).r);
    vec2 c01 = vec2(texture2D(u, vec2(t0.x, t1.y)).r, texture2D(v, vec2(t0.x, t1.y)).r);
    vec2 c11 = vec2(texture2D(u, t1).r, texture2D(v, t1).r);
    return mix(mix(c00, c10, blend.x), mix(c01, c11, blend.x), blend.y);
}
)glsl",
                                                {}};

// Planar 4:2:0 frame pictures with chroma interpolated at its siting.
inline constexpr ShaderText kBilinearChromaPlanarText{R"glsl(
varying vec3 quadChroma;
vec2 ChromaAt(sampler2D u, sampler2D v, vec2 c);
void main() {
    vec2 p = PictureCoordinates();
    float y = texture2D(videoTexture, p).r;
    gl_FragColor = vec4(ApplyMatrix(vec3(y, ChromaAt(uTexture, vTexture, quadChroma.xy))), 1.0);
}
)glsl",
                                                      {}};

// Planar 4:2:0 field pictures with chroma interpolated at its siting within
// each field: odd picture rows belong to the second field.
inline constexpr ShaderText kBilinearChromaAltFieldPlanarText{
    R"glsl(
varying vec2 quadInverseTextureStep;
varying vec3 quadChroma;
uniform sampler2D uAltFieldTexture;
uniform sampler2D vAltFieldTexture;
vec2 ChromaAt(sampler2D u, sampler2D v, vec2 c);
void main() {
    vec2 p = PictureCoordinates();
    bool odd = floor(fract(p.y * quadInverseTextureStep.y * 0.5) * 2.0) != 0.0;
    float y = texture2D(videoTexture, p).r;
    vec2 uv = odd ? ChromaAt(uAltFieldTexture, vAltFieldTexture, quadChroma.xz)
                  : ChromaAt(uTexture, vTexture, quadChroma.xy);
    gl_FragColor = vec4(ApplyMatrix(vec3(y, uv)), 1.0);
}
)glsl",
    {{"uAltFieldTexture", UniformSource::kAltFieldUTexture},
     {"vAltFieldTexture", UniformSource::kAltFieldVTexture}}};

// The transparency checkerboard: cells of 1 / inScale pixels, shifted by
// inOffset so that a cell boundary falls on the painted rectangle's edges;
// inForeColor where the cell's column and row are both even or both odd.
inline constexpr ShaderText kCheckerText{R"glsl(/*Checkerboard*/
uniform vec2 inOffset;
uniform vec2 inScale;
uniform vec4 inForeColor;
uniform vec4 inBackColor;
void main() {
    vec2 block = floor((gl_FragCoord.xy + inOffset) * inScale);
    vec2 even = block - 2.0 * floor(block * 0.5);
    gl_FragColor = even.x == even.y ? inForeColor : inBackColor;
}
)glsl",
                                         {{"inOffset", UniformSource::kCheckerOffset},
                                          {"inScale", UniformSource::kCheckerScale},
                                          {"inForeColor", UniformSource::kCheckerForeColour},
                                          {"inBackColor", UniformSource::kCheckerBackColour}}};

}  // namespace LP
