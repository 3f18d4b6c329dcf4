// Where a planar 4:2:0 frame stores the chroma of a picture sample, from
// the structure of 4:2:0 subsampling, independently of the display: each
// chroma sample covers two picture columns and two picture rows, rows of
// the whole frame in a frame picture and rows of its own field in a field
// picture, whose chroma plane holds the two fields' rows alternately (the
// upper field's first). Chroma is taken nearest, as a frame shown at its
// own size samples it.
#pragma once

namespace lptest {

struct ChromaSite {
    int column;
    // The row of the chroma plane as stored.
    int planeRow;
};

// The chroma of picture sample (x, y), counted from the top left.
inline ChromaSite NearestChroma(int x, int y, bool fieldPicture) {
    if (!fieldPicture) return {x / 2, y / 2};
    const int field = y % 2, rowInField = y / 2;
    return {x / 2, 2 * (rowInField / 2) + field};
}

}  // namespace lptest
