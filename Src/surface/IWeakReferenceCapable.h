// An object that others may refer to without keeping it alive.
#pragma once

#include "ZL/ReferenceBroker.h"
#include "ZL/ZLUnknown.h"

class IWeakReferenceCapable : public ZLUnknown {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xF30494F3, 0xAFD0, 0x4490, {0x94, 0xB8, 0x0E, 0xD6, 0x67, 0x05, 0x26, 0xFF}};

    // A handle that outlives the object: locking it gives a strong
    // reference while the object lives and nothing afterwards.
    virtual ZL::ReferenceBrokerHandle GetReferenceBroker() = 0;
};
