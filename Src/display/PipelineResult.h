// Result codes of the frame pipeline: 32-bit, negative on failure.
#pragma once

#include <cstdint>

namespace LP {

constexpr std::int32_t kPipelineSuccess = 0;
constexpr std::int32_t kPipelineFailure = static_cast<std::int32_t>(0xA00F0001u);
constexpr std::int32_t kPipelineDeviceOutOfMemory = static_cast<std::int32_t>(0xA00F0006u);

}  // namespace LP
