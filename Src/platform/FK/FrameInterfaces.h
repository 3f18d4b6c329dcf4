// Further interfaces a video frame may answer, by residency and ability.
#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "ZL/ZLUnknown.h"

namespace DK {
class Device;
}

namespace FK {

// A frame resident on a GPU compute device.
class IGPUVideoFrame : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x13E1FF4A, 0x84BA, 0x4B45, {0x9C, 0xB7, 0x4F, 0x65, 0x80, 0x44, 0xED, 0x8A}};

    virtual boost::shared_ptr<DK::Device> GetDevice() const = 0;
};

// The device memory of a GPU frame: an OpenCL buffer (cl_mem) or a CUDA
// device address, by the device's framework.
class IGPUPixelBuffer : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x689AC22C, 0x6831, 0x4C8D, {0xB1, 0xFD, 0x0D, 0x65, 0x4D, 0xC9, 0x65, 0xBB}};

    virtual void* GetDevicePointer() const = 0;
};

// The distance in bytes from one stored pixel row to the next (of the Y
// plane for planar frames); positive, at least one row of samples.
class IPixelBufferLayout : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x282D21CF, 0xD8DA, 0x4E4F, {0x82, 0xBE, 0x6E, 0x9C, 0x17, 0x6C, 0xA7, 0x96}};

    virtual std::int32_t GetRowBytes() const = 0;
};

// The pixels of a frame in host memory: the first stored row, which is the
// bottom picture row for packed 4:4:4 formats (stored bottom-up) and the
// top row for every other format (HostFrameLayout.h gives the layouts).
// Writable for as long as the frame lives.
class IHostPixelBuffer : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x58D1D4D6, 0xE9FB, 0x4FE0, {0xA8, 0xBC, 0x3A, 0x3C, 0x76, 0x34, 0xEB, 0x3B}};

    virtual void* GetPixels() const = 0;
};

// Two test kernels run on a GPU frame; each returns a status, negative on
// failure.
class IGPUFrameKernels : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xA1489635, 0x6B6B, 0x47A6, {0x8F, 0xB6, 0x57, 0x6F, 0x3E, 0x25, 0xBE, 0x56}};

    virtual std::int32_t RunKernelA() = 0;
    virtual std::int32_t RunKernelB() = 0;
};

// Marks a GPU frame that may be drawn on a device other than its own.
class ICrossDeviceFrame : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xE19F8626, 0x36AC, 0x4B2B, {0xBE, 0x67, 0x04, 0x51, 0xF6, 0x71, 0xA0, 0xEF}};
};

// Marks host pixels whose buffer goes on for kBufferSlackBytes
// (HostFrameLayout.h) after the layout's last byte, so that vector code may
// read a little past the end of a row. Frames without it are copied before
// such code reads them.
class IPaddedHostPixelBuffer : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x4FD6B385, 0x12BB, 0x43C7, {0xAA, 0xD9, 0xC7, 0x9D, 0xCA, 0xA9, 0xA1, 0xFB}};
};

}  // namespace FK
