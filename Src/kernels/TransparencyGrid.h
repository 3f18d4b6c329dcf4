// The device program "TransparencyGrid": the checkerboard under frames
// with alpha.
#pragma once

#include <vector>

namespace LP {
namespace kernels {

constexpr const char* kTransparencyGridName = "TransparencyGrid";
constexpr const char* kKernel_TransparencyGrid = "TransparencyGridKernel";

// The pieces of the preprocessed source, support texts first.
const std::vector<const char*>& TransparencyGridSource();

}  // namespace kernels
}  // namespace LP
