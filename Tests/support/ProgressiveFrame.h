// The part of FK::IVideoFrame that the tests' own frames share: always
// progressive, no carried attributes, no similar frames. A frame derives
// from it with the other interfaces it answers and gives its bounds,
// pixel aspect and format.
#pragma once

#include "FK/IVideoFrame.h"
#include "ZL/ZLUnknown.h"
#include "qrvmediatypes/FieldType.h"

namespace lptest {

template <typename... OtherInterfaces>
class ProgressiveFrame : public ZL::CountedObject<FK::IVideoFrame, OtherInterfaces...> {
public:
    qrvmediatypes::FieldType GetFieldType() const override {
        return qrvmediatypes::kFieldType_Progressive;
    }
    // Setting a field type changes nothing.
    void SetFieldType(qrvmediatypes::FieldType) override {}
    FK::CarriedAttribute GetCarriedAttributeA() const override { return 0; }
    void SetCarriedAttributeA(FK::CarriedAttribute) override {}
    FK::CarriedAttribute GetCarriedAttributeB() const override { return 0; }
    void SetCarriedAttributeB(FK::CarriedAttribute) override {}
    // Fails (-1): no frame is made.
    std::int32_t CreateSimilarFrame(ZL::InterfaceRef<FK::IVideoFrame>&) override { return -1; }
};

}  // namespace lptest
