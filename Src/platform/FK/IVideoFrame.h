// The video-frame interface: a picture with its geometry and format.
#pragma once

#include <cstdint>

#include "ZL/InterfaceRef.h"
#include "ZL/Param.h"
#include "ZL/ZLUnknown.h"
#include "qrvmediatypes/FieldType.h"
#include "qrvmediatypes/PixelAspectRatio.h"
#include "qrvmediatypes/PixelFormat.h"

namespace FK {

// Status codes of the frame libraries: 0 success, negative failure.
constexpr std::int32_t kResultOK = ZL::kResultOK;
constexpr std::int32_t kResultFailure = static_cast<std::int32_t>(0xA00F0001u);

// A value a frame carries for its producer; frames derived from a frame
// take its values over.
using CarriedAttribute = std::int64_t;

// A picture. Host frames also answer IHostPixelBuffer and
// IPixelBufferLayout (FrameInterfaces.h); device frames IGPUVideoFrame and
// IGPUPixelBuffer. The operations keep this order.
class IVideoFrame : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x3450F980, 0x989B, 0x40DA, {0xA5, 0x22, 0x1A, 0x5D, 0xC9, 0x17, 0xF5, 0xE7}};

    // The picture's rectangle in pixels; its origin need not be (0, 0).
    virtual ZL::ParamRect<CRect> GetBounds() const = 0;
    // Width of a pixel over its height.
    virtual qrvmediatypes::PixelAspectRatio GetPixelAspectRatio() const = 0;
    // The layout of the pixels; fixed for the frame's life.
    virtual qrvmediatypes::PixelFormat GetPixelFormat() const = 0;
    // 0 progressive, 1 upper field first, 2 lower field first.
    virtual qrvmediatypes::FieldType GetFieldType() const = 0;
    // Relabels the fields; the pixels stay as they are.
    virtual void SetFieldType(qrvmediatypes::FieldType fieldType) = 0;
    // The two carried values, 0 on a new frame.
    virtual CarriedAttribute GetCarriedAttributeA() const = 0;
    virtual void SetCarriedAttributeA(CarriedAttribute value) = 0;
    virtual CarriedAttribute GetCarriedAttributeB() const = 0;
    virtual void SetCarriedAttributeB(CarriedAttribute value) = 0;
    // A new frame of the same size, format and residency; its pixels are
    // undefined. Returns a status, negative on failure (outFrame then null).
    virtual std::int32_t CreateSimilarFrame(ZL::InterfaceRef<IVideoFrame>& outFrame) = 0;
};

}  // namespace FK
