// The library's built-in debug-text font: a TXF file (format 1, 256 x 256,
// 81 glyphs) rendered from DejaVu Sans Mono by Tools/make-builtin-font and
// compiled in from BuiltInFont.txf at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace LP {

// The file's bytes, valid for the life of the process.
const std::uint8_t* BuiltInFontData();
std::size_t BuiltInFontSize();

}  // namespace LP
