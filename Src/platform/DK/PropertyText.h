// Reading device properties out of the texts that drivers report.
#pragma once

#include <cstdint>
#include <string>

#include "DK/DeviceTypes.h"

namespace DK {

// The first "major.minor" (or lone "major") number in the text, as a
// double: "OpenCL C 1.2 PoCL" gives 1.2, "3.1+debian" 3.1, "535.104.05"
// 535.104. 0 when the text holds no number.
double ParseVersionNumber(const std::string& text);

// The vendor named by a vendor text (case-insensitive: "NVIDIA", "AMD" or
// "Advanced Micro Devices", "Intel", "Apple"), else by its PCI vendor id
// (0x10DE, 0x1002 or 0x1022, 0x8086, 0x106B); the text wins because CPU
// runtimes report a fixed id whatever the processor. Unknown when neither
// names one; pass 0 when there is no id.
DeviceVendor VendorFromText(const std::string& vendorText, std::uint32_t vendorID);

// The space-separated names of an extension string.
ExtensionSet SplitExtensionNames(const std::string& text);

}  // namespace DK
