// Implements probe/GPUConfigurationRecord.h.
#include "probe/GPUConfigurationRecord.h"

#include <cstdio>
#include <string>

#include "DK/DeviceKit.h"
#include "probe/CapabilityMask.h"
#include "qrvcore/config/UsageLogger.h"

namespace LP {
namespace {

// Writes the capability mask and the list of compute devices to the usage log under one category.
// The results record is created first and held to the end of the function, so it outlives the
// device records; a mask of 0 stops the run before the devices are listed. Framework and vendor
// numbers become text through tables indexed by their values.
const char* const kCategory = "GPUConfiguration";

// The entries must stay in the numeric order of the library's framework values, because the value
// itself is the index. The vendor table below follows the same rule.
const char* const kFrameworkNames[] = {"CUDA", "OpenCL", "Metal"};
const char* const kVendorNames[] = {"Apple", "AMD", "Intel", "NVIDIA", "Unknown"};
const char* const kUnknownName = "Unknown";

// Count is deduced from the array, so a table can grow without a change here. Index 3 in the three
// framework names, or a negative index, gives "Unknown".
template <std::size_t Count>
const char* TableEntry(const char* const (&table)[Count], int index) {
    return index >= 0 && static_cast<std::size_t>(index) < Count ? table[index] : kUnknownName;
}

const char* BoolText(bool value) {
    return value ? "TRUE" : "FALSE";
}

std::string DoubleText(double value) {
    char text[64];
    // Seventeen significant digits are enough to read the same double back. 3.5 prints as 3.5,
    // while 0.1 prints as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%1.*lg", 17, value);
    return text;
}

void WriteDeviceRecord(qrvcore::config::UsageLogger& logger, const DK::Device& device) {
    const qrvcore::config::UsageRecordPtr record = logger.CreateRecord(kCategory, "gpu_device");
    record->AddValue("name", device.GetName());
    record->AddValue("totalmemorybytes", std::to_string(device.GetTotalMemoryBytes()));
    record->AddValue("framework", TableEntry(kFrameworkNames, device.GetFramework()));
    record->AddValue("vendor", TableEntry(kVendorNames, device.GetVendor()));
    record->AddValue("type", device.IsCPU() ? "CPU" : "GPU");
    record->AddValue("integrated", BoolText(device.IsIntegrated()));
    record->AddValue("computecapability", DoubleText(device.GetComputeCapability()));
    record->AddValue("instructionwidth", std::to_string(device.GetInstructionWidth()));
}

}  // namespace

void WriteGPUConfigurationRecord(std::uint32_t mask) {
    const qrvcore::config::UsageLoggerPtr logger = qrvcore::config::UsageLogger::Get();
    if (!logger) return;
    // Released last, after every device record.
    const qrvcore::config::UsageRecordPtr results =
        logger->CreateRecord(kCategory, "card_probe_results");
    results->AddValue("total_failure", BoolText(mask == 0));
    // Logs the masked value, not 0 or 1: for mask 6, the bit 4 is written as "4" and the bit 1 as
    // "0".
    for (const auto& entry : CapabilityBitNames())
        results->AddValue(entry.name, std::to_string(mask & entry.bit));
    if (mask == 0) return;

    const int count = DK::GetDeviceCount();
    // This is the library's whole device count, whatever the framework. It can exceed the number
    // of device records, since null devices are skipped below.
    logger->LogValue(kCategory, "NumCUDADevices", std::to_string(static_cast<unsigned int>(count)),
                     "");
    for (int index = 0; index < count; ++index) {
        if (const boost::shared_ptr<DK::Device> device = DK::GetDevice(index))
            WriteDeviceRecord(*logger, *device);
    }
}

}  // namespace LP
