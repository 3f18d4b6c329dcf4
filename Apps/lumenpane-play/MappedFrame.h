// Host frames whose pixels lie in a file mapping, read where they are.
#pragma once

#include <cstddef>
#include <memory>

#include <Lumenpane/platform/FK/IVideoFrame.h>

#include "FileMapping.h"

namespace play {

// A progressive, square-pixel host frame of the format and size whose
// pixels are the mapping's bytes from offset, laid out as the format's host
// layout says (the caller checks that they are, and that offset is
// kRowAlignment-aligned). It keeps the mapping for as long as it lives and
// answers IHostPixelBuffer, IPixelBufferLayout and, as the bytes after the
// picture are readable (the next picture's or the mapping's slack),
// IPaddedHostPixelBuffer. Its pixels may be written; that changes the
// mapping, not the file. Null for a format that is not a host format.
ZL::InterfaceRef<FK::IVideoFrame> MakeMappedFrame(std::shared_ptr<const FileMapping> mapping,
                                                  std::size_t offset,
                                                  qrvmediatypes::PixelFormat format, int width,
                                                  int height);

}  // namespace play
