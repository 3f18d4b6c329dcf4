// Loads the CUDA driver library at run time and resolves its entry points
// into the process-wide CudaDriverTable.
#pragma once

#include <string>

#include "DK/CudaDriverTable.h"

namespace LP {

// The driver library's file name.
extern const char* const kCudaDriverLibraryName;

// The process-wide table that LoadCudaDriver fills; slots stay null until
// resolved and are never cleared.
const DK::CudaDriverTable& GetCudaDriverTable();

// Opens the driver library (kept loaded for the life of the process), calls
// cuInit(flags) and resolves the entry points that the driver's version and
// apiVersion (1000 * major + 10 * minor) call for. Results: 0; 999 when the
// library cannot be opened or a required entry point is missing (the slots
// after it stay null); otherwise the failing result of cuInit or
// cuDriverGetVersion.
DK::CUresult LoadCudaDriver(unsigned int flags, int apiVersion);

// LoadCudaDriver with the library and the table to fill given.
DK::CUresult LoadCudaDriverFrom(const std::string& libraryFileName, unsigned int flags,
                                int apiVersion, DK::CudaDriverTable& table);

}  // namespace LP
