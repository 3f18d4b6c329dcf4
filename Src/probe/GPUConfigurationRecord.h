// The usage-log record of the capability mask and the compute devices,
// written once per library start.
#pragma once

#include <cstdint>

namespace LP {

// Writes the "GPUConfiguration" records for mask: one "card_probe_results"
// record and, when mask is not 0, the device count and one "gpu_device"
// record per device of the device library. Nothing when no usage logger is
// installed.
void WriteGPUConfigurationRecord(std::uint32_t mask);

}  // namespace LP
