// The colour matrices of the YUV conversion programs.
#include "display/ColourMatrix.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "qrvmediatypes/PixelFormatFlags.h"

namespace LP {
namespace {

constexpr std::array<float, 3> kVideoRangeBias = {-0.0625f, -0.5f, -0.5f};
constexpr std::array<float, 3> kFullRangeBias = {0.0f, -0.5f, -0.5f};

// The BT.601 and BT.709 weights with luma scaled by 255/219 and chroma by
// 255/224 in video range, chroma by 255/256 in full range.
constexpr ColourMatrix kBT601Video = {{1.1643835f, 0.0f, 1.5960274f},
                                      {1.1643835f, -0.39176172f, -0.81296873f},
                                      {1.1643835f, 2.0172305f, 0.0f},
                                      kVideoRangeBias};
constexpr ColourMatrix kBT601Full = {{1.0f, 0.0f, 1.3965235f},
                                     {1.0f, -0.34279296f, -0.71134764f},
                                     {1.0f, 1.7650781f, 0.0f},
                                     kFullRangeBias};
constexpr ColourMatrix kBT709Video = {{1.1643835f, 0.0f, 1.7927411f},
                                      {1.1643835f, -0.21324861f, -0.53290933f},
                                      {1.1643835f, 2.1124017f, 0.0f},
                                      kVideoRangeBias};
constexpr ColourMatrix kBT709Full = {{1.0f, 0.0f, 1.5686485f},
                                     {1.0f, -0.18659253f, -0.46629566f},
                                     {1.0f, 1.8483516f, 0.0f},
                                     kFullRangeBias};

// Enough significant digits for a float to read back as the same float.
constexpr int kFloatDigits = 9;

// Written in the classic locale whatever the host's, so the decimal point
// is GLSL's.
std::string FloatLiteral(float value) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(kFloatDigits) << value;
    std::string literal = text.str();
    if (literal.find_first_of(".e") == std::string::npos) literal += ".0";
    return literal;
}

std::string Vec3Constant(const char* name, const std::array<float, 3>& value) {
    return std::string("const vec3 ") + name + " = vec3(" + FloatLiteral(value[0]) + ", " +
           FloatLiteral(value[1]) + ", " + FloatLiteral(value[2]) + ");\n";
}

std::string MatrixText(const ColourMatrix& matrix) {
    return "\n" + Vec3Constant("stdR", matrix.red) + Vec3Constant("stdG", matrix.green) +
           Vec3Constant("stdB", matrix.blue) + Vec3Constant("stdBias", matrix.bias);
}

}  // namespace

const ColourMatrix& GetColourMatrix(bool bt709, bool videoRange) {
    if (bt709) return videoRange ? kBT709Video : kBT709Full;
    return videoRange ? kBT601Video : kBT601Full;
}

const ColourMatrix& GetColourMatrix(qrvmediatypes::PixelFormat format) {
    return GetColourMatrix(qrvmediatypes::IsBT709(format), qrvmediatypes::IsVideoRange(format));
}

const char* GetColourMatrixText(qrvmediatypes::PixelFormat format) {
    // Indexed by (BT.709, video range).
    static const std::string texts[2][2] = {
        {MatrixText(GetColourMatrix(false, false)), MatrixText(GetColourMatrix(false, true))},
        {MatrixText(GetColourMatrix(true, false)), MatrixText(GetColourMatrix(true, true))}};
    return texts[qrvmediatypes::IsBT709(format)][qrvmediatypes::IsVideoRange(format)].c_str();
}

}  // namespace LP
