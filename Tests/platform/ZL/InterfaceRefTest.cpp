// Component objects: interface identifiers, counted references and the allocator.
#include <cstring>

#include <gtest/gtest.h>

#include "ZL/Allocator.h"
#include "ZL/InterfaceRef.h"
#include "ZL/ZLUnknown.h"

namespace {

// Tests counted component objects through a small class with two interfaces, Square, which records
// its queries and its destruction. InterfaceRef owns one reference for each non-empty instance,
// and converting to another interface goes through QueryInterface on the object. A query answers
// with a bare pointer and leaves the count alone, so the reference is added by the InterfaceRef
// that takes the answer. The tests follow that count through copy, move, conversion, adoption and
// detaching, down to the release that destroys the object.
struct IShape : ZLUnknown {
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xDEA26E8D, 0x5FA0, 0x471C, {0xA2, 0x4F, 0x0F, 0x70, 0xF4, 0x90, 0x9B, 0xBC}};
    virtual int Corners() = 0;
};

struct IColoured : ZLUnknown {
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x8E8A0A7A, 0x6D3B, 0x4EBB, {0x97, 0xA0, 0x6B, 0x7E, 0xA8, 0x29, 0xB7, 0xA1}};
    virtual int Colour() = 0;
};

struct IMissing : ZLUnknown {
    static constexpr ZL::ZLGUID kInterfaceID = {
        0x883541C6, 0x82E5, 0x4CF0, {0xB0, 0x9E, 0x62, 0x26, 0x34, 0x26, 0x18, 0xE1}};
};

// A data member ahead of the interfaces puts the primary interface at an
// offset from the object's start, so a wrong pointer cast shows.
struct Padding {
    double padding[3] = {1, 2, 3};
};

class Square : public Padding,
               public ZL::CountedObject<IShape, IColoured>,
               public ZL::Allocated<Square> {
public:
    static constexpr ZL::ZLGUID kInterfaceID = {
        0xD564FA27, 0x6EA0, 0x4FB8, {0xA3, 0xF2, 0x62, 0xB9, 0x34, 0x1B, 0x4F, 0x87}};
    // The class identifier answers the primary interface.
    using QueryPointerType = IShape;

    // The flag is optional. When given, it must outlive the object, because the destructor writes
    // through it.
    explicit Square(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
    ~Square() override {
        if (mDestroyed) *mDestroyed = true;
    }

    int Corners() override { return 4; }
    int Colour() override { return 0xFF; }

    // Handles the class's own identifier here and leaves the rest to QueryListedInterface. The
    // count is taken before and after, so a query that added a reference would show up in
    // countsChangedByQuery.
    std::int32_t QueryInterface(const ZL::ZLGUID& id, void** out) override {
        const std::int32_t countBefore = ReferenceCount();
        const std::int32_t result = id == kInterfaceID
                                        ? (*out = static_cast<IShape*>(this), ZL::kResultOK)
                                        : QueryListedInterface(id, out);
        countsChangedByQuery += ReferenceCount() - countBefore;
        ++queries;
        return result;
    }

    int queries = 0;
    int countsChangedByQuery = 0;

private:
    bool* mDestroyed;
};

}  // namespace

TEST(ZLGUID, HasTheStandardSixteenByteLayout) {
    constexpr ZL::ZLGUID id = IShape::kInterfaceID;
    // The first three fields are stored lowest byte first, so 0xDEA26E8D becomes 8D 6E A2 DE,
    // while the last eight bytes stay in written order.
    const unsigned char expected[16] = {0x8D, 0x6E, 0xA2, 0xDE, 0xA0, 0x5F, 0x1C, 0x47,
                                        0xA2, 0x4F, 0x0F, 0x70, 0xF4, 0x90, 0x9B, 0xBC};
    EXPECT_EQ(std::memcmp(&id, expected, 16), 0);
    static_assert(IShape::kInterfaceID == IShape::kInterfaceID &&
                  IShape::kInterfaceID != IColoured::kInterfaceID);
    EXPECT_EQ(ZL::kResultNoInterface, static_cast<std::int32_t>(0xA00A0001u));
    EXPECT_LT(ZL::kResultNoInterface, 0);
}

TEST(CountedObject, QueryInterfaceAnswersListedInterfacesWithoutTouchingTheCount) {
    ZL::InterfaceRef<IShape> shape(new Square);
    auto* square = static_cast<Square*>(shape.get());
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(square->QueryInterface(IColoured::kInterfaceID, &out), ZL::kResultOK);
    EXPECT_EQ(out, static_cast<IColoured*>(square));
    EXPECT_EQ(square->QueryInterface(ZLUnknown::kInterfaceID, &out), ZL::kResultOK);
    EXPECT_EQ(out, square->GetUnknown());
    // The pointer still holds the answer of the query above, so the null seen next was written by
    // the failing query.
    EXPECT_EQ(square->QueryInterface(IMissing::kInterfaceID, &out), ZL::kResultNoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(square->ReferenceCount(), 1);
    EXPECT_EQ(square->countsChangedByQuery, 0);
}

TEST(InterfaceRef, CopyAddsDestructionDropsLastReleaseDestroys) {
    bool destroyed = false;
    {
        ZL::InterfaceRef<IShape> first(new Square(&destroyed));
        auto* square = static_cast<Square*>(first.get());
        EXPECT_EQ(square->ReferenceCount(), 1);
        {
            ZL::InterfaceRef<IShape> copy = first;
            EXPECT_EQ(square->ReferenceCount(), 2);
            EXPECT_TRUE(copy == first);
            // Moving hands over the reference that copy held, so the count stays at 2 and copy is
            // left empty.
            ZL::InterfaceRef<IShape> moved = std::move(copy);
            EXPECT_EQ(square->ReferenceCount(), 2);
            EXPECT_FALSE(copy);
        }
        EXPECT_EQ(square->ReferenceCount(), 1);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(InterfaceRef, ConversionHandsTheAddedReferenceToTheResultOrDropsIt) {
    ZL::InterfaceRef<IShape> shape(new Square);
    auto* square = static_cast<Square*>(shape.get());

    ZL::InterfaceRef<IColoured> coloured(shape);
    ASSERT_TRUE(coloured);
    EXPECT_EQ(coloured->Colour(), 0xFF);
    EXPECT_EQ(square->ReferenceCount(), 2);

    // The source is valid but the object does not list this interface, so the result is empty and
    // the count stays at 2 for shape and coloured.
    ZL::InterfaceRef<IMissing> missing(coloured);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_EQ(square->ReferenceCount(), 2) << "a failed conversion must not keep a reference";

    ZL::InterfaceRef<IShape> empty;
    EXPECT_FALSE(ZL::InterfaceRef<IColoured>(empty));
    // The two queries are the successful conversion and the failed one. Converting the empty
    // reference has no object to ask.
    EXPECT_EQ(square->queries, 2);
    EXPECT_EQ(square->countsChangedByQuery, 0);
}

TEST(InterfaceRef, ClassIdentifierLeadsBackToTheImplementingObject) {
    ZL::InterfaceRef<IShape> shape(new Square);
    Square* square = static_cast<Square*>(shape.get());
    ZL::InterfaceRef<IColoured> coloured(shape);

    ZL::InterfaceRef<Square> back(coloured);
    EXPECT_EQ(back.get(), square);
    // One reference each for shape, coloured and back.
    EXPECT_EQ(square->ReferenceCount(), 3);

    ZL::InterfaceRef<ZLUnknown> root = shape;  // up the hierarchy, no query
    EXPECT_EQ(root.get(), square->GetUnknown());
    // Square inherits ZLUnknown once through each interface. Both routes to the root must give the
    // same pointer, since that pointer serves as the object's identity.
    ZL::InterfaceRef<ZLUnknown> queriedRoot(back);  // ambiguous base: by query
    EXPECT_EQ(queriedRoot.get(), square->GetUnknown());
}

TEST(InterfaceRef, DereferencingNullRaisesNullInterfaceException) {
    ZL::InterfaceRef<IShape> empty;
    try {
        empty->Corners();
        FAIL() << "no exception";
    } catch (const ZL::NullInterfaceException& error) {
        EXPECT_STREQ(error.what(), "A NULL interface pointer has been dereferenced.");
    }
    EXPECT_THROW(empty.Required(), ZL::Exception);
    EXPECT_THROW(*empty, ZL::NullInterfaceException);
}

TEST(InterfaceRef, AdoptAndDetachMoveAReferenceWithoutCounting) {
    ZL::InterfaceRef<IShape> shape(new Square);
    auto* square = static_cast<Square*>(shape.get());
    // Makes the extra reference that Adopt takes over below. Without it, adopted would release the
    // reference that shape still relies on.
    square->AddRef();
    {
        auto adopted = ZL::InterfaceRef<IShape>::Adopt(shape.get());
        EXPECT_EQ(square->ReferenceCount(), 2);
    }
    EXPECT_EQ(square->ReferenceCount(), 1);
    // Detach empties shape without releasing, so the caller now owns the remaining reference and
    // must call Release to destroy the object.
    IShape* raw = shape.Detach();
    EXPECT_FALSE(shape);
    EXPECT_EQ(square->ReferenceCount(), 1);
    raw->Release();
}

TEST(Allocated, ComponentObjectsGoThroughTheAllocator) {
    // Compared as a difference, since other blocks may already be outstanding when this test
    // starts.
    const std::size_t before = ZL::Allocator::OutstandingBlocks();
    {
        ZL::InterfaceRef<IShape> shape(new Square);
        EXPECT_EQ(ZL::Allocator::OutstandingBlocks(), before + 1);
    }
    EXPECT_EQ(ZL::Allocator::OutstandingBlocks(), before);
}
