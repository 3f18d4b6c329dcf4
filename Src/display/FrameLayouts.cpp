// The lookup, row selection and chroma coordinates of the layout table.
#include "display/FrameLayouts.h"

#include <algorithm>

namespace LP {

const FrameLayout* FindFrameLayout(qrvmediatypes::PixelFormat format) {
    for (const FrameLayout& layout : kFrameLayouts) {
        for (const qrvmediatypes::PixelFormat listed : layout.formats) {
            if (listed == format) return &layout;
        }
    }
    return nullptr;
}

int PlaneCount(const FrameLayout& layout) {
    int count = 0;
    // Planes are numbered from 0, so the highest number plus one is the count. Counting textures
    // would not do: a field picture makes five textures from three planes.
    for (const TextureRule& rule : layout.picture.textures) count = std::max(count, rule.plane + 1);
    return count;
}

int StoredPlaneRows(const FrameLayout& layout, int plane, int height) {
    for (const TextureRule& rule : layout.picture.textures) {
        // The first match is enough because textures made of the same plane share its rows rule. A
        // field picture's chroma plane stores (6 + 3) / 4 * 2 = 4 rows for a height of 6.
        if (rule.plane == plane) return rule.planeRows.Of(height);
    }
    return 0;
}

RowSpan SelectRows(RowSelection selection, int planeRows, int field, StorageOrder order) {
    switch (selection) {
        case RowSelection::kAll:
            return {0, 1, planeRows};
        case RowSelection::kEven:
            return {0, 2, (planeRows + 1) / 2};
        case RowSelection::kOdd:
            return {1, 2, planeRows / 2};
        case RowSelection::kShownField:
            break;
    }
    const int count = (planeRows - field + 1) / 2;
    if (count <= 0) return {0, 2, 0};
    // The field's lowest picture row is the first one stored bottom-up.
    const int lastPictureRow = field + 2 * (count - 1);
    // With five rows stored bottom-up and field 1, count is 2 and the lowest picture row is 3, so
    // the span starts at stored row 5 - 1 - 3 = 1.
    const int first = order == StorageOrder::kTopDown ? field : planeRows - 1 - lastPictureRow;
    return {first, 2, count};
}

std::array<float, 2> ChromaScale(const TextureSet& set, int lumaWidth, int lumaHeight,
                                 int chromaWidth, int chromaHeight) {
    if (set.chromaColumns == 0 || chromaWidth <= 0 || chromaHeight <= 0) return {1.0f, 1.0f};
    // Padding moves this away from 1: luma 2048 wide over chroma 960 wide gives 2048 / (2 * 960),
    // about 1.07.
    return {static_cast<float>(lumaWidth) / static_cast<float>(set.chromaColumns * chromaWidth),
            static_cast<float>(lumaHeight) / static_cast<float>(set.chromaRows * chromaHeight)};
}

}  // namespace LP
