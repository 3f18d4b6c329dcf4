// Finding the OpenCL devices of every platform the ICD loader lists.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"

namespace DK {

// Platforms in the loader's order, devices in each platform's order; each
// gets a context of its own. Empty when there is no loader.
std::vector<boost::shared_ptr<Device>> FindOpenCLDevices();

}  // namespace DK
