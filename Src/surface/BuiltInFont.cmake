# Writes OUTPUT, a C++ source defining BuiltInFontData and BuiltInFontSize
# over the bytes of the file INPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from BuiltInFont.txf by BuiltInFont.cmake; do not edit.
#include \"surface/BuiltInFont.h\"

namespace LP {
namespace {

const std::uint8_t kBytes[${byte_count}] = {
    ${bytes}
};

}  // namespace

const std::uint8_t* BuiltInFontData() { return kBytes; }
std::size_t BuiltInFontSize() { return sizeof kBytes; }

}  // namespace LP
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
