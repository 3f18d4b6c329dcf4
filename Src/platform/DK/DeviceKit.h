// Starting and stopping the device library, and the devices it found.
#pragma once

#include <boost/shared_ptr.hpp>

#include "DK/Device.h"

namespace DK {

// Counted: the first call finds the devices of the frameworks asked for
// (the later calls only count, whatever they ask); each call needs a
// Terminate, and the last Terminate drops the devices, releasing their
// offscreen OpenGL contexts (Device.h) first. atLibraryStart and
// the two host pointers are accepted for the suite's signature and change
// nothing here. Devices stay usable as long as someone holds them.
void Initialize(bool cuda, bool opencl, bool metal, bool atLibraryStart, void* hostContext,
                void* hostData);
// Without a matching Initialize it does nothing.
void Terminate();
// Starts not yet matched by a Terminate.
int GetStartCount();

// All devices found, every framework, in the provider's order.
int GetDeviceCount();
// Empty for an index outside 0 .. count - 1.
boost::shared_ptr<Device> GetDevice(int index);
// The device of the framework (0 CUDA, 1 OpenCL, 2 Metal) to use by
// default: the first initialised GPU that meets all requirements, else the
// first initialised CPU device that does; empty when none does.
boost::shared_ptr<Device> GetPrimaryDevice(int framework);

}  // namespace DK
