// The CPU conversion of one picture: sampling tables, then each output row
// read from one or two source rows per texture, on the band pool.
#include "convert/PictureConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "convert/BandPool.h"

namespace LP::convert {
namespace {

// Bands per pool thread: shorter bands even out threads that the rest of
// the machine slows.
constexpr int kBandsPerThread = 2;

// Takes row counted from the picture's top. In a bottom-up plane of height 4, row 0 is stored row
// 3.
const std::uint8_t* RowOf(const TexturePlane& plane, int row) {
    const int stored = plane.bottomUp ? plane.height - 1 - row : row;
    return plane.start + stored * plane.rowBytes;
}

// Tests every output against all four shapes in one pass, then returns the first that held
// throughout. Several can hold at once: a single output of weight 0 fits both copying and
// doubling, and copying wins. Texels 3, 4, 5 at weight 0 are a copy; 0, 2, 4 at weight 0.5, each
// with its right neighbour, are a halving; 0, 0, 1, 1 at weight 0 are a doubling. Needs n of at
// least 1, since it reads first[0].
RowPattern PatternOf(const RowTable& table, int n) {
    bool copy = true, halve = true, twice = true, twiceBlended = true;
    const int base = table.first[0];
    for (int i = 0; i < n; ++i) {
        const int first = table.first[i], second = table.second[i];
        const float weight = table.weight[i];
        copy = copy && weight == 0.0f && first == base + i;
        halve = halve && weight == 0.5f && first == base + 2 * i && second == first + 1;
        twice = twice && weight == 0.0f && first == base + i / 2;
        // An odd output blends with the next source, or repeats the last.
        const bool blended = weight == 0.5f && second == first + 1;
        // With last = 1, firsts 0, 0, 1, 1 and weights 0, 0.5, 0, 0 still count as blended
        // doubling: the final output has no right neighbour, and ResampleRow tells the kernel to
        // repeat it.
        const bool repeated = weight == 0.0f && (i % 2 == 0 || first == table.last);
        twiceBlended =
            twiceBlended && first == base + i / 2 && (i % 2 == 1 ? blended || repeated : repeated);
    }
    if (copy) return RowPattern::kCopy;
    if (halve) return RowPattern::kHalve;
    if (twice) return RowPattern::kDouble;
    if (twiceBlended) return RowPattern::kDoubleBlend;
    return RowPattern::kGeneral;
}

bool IsPlanar(PictureKind kind) {
    return kind == PictureKind::kPlanar420 || kind == PictureKind::kPlanar420Fields;
}

}  // namespace

void BuildRowTable(const AxisSampling& axis, double first, double last, int size, int from, int n,
                   RowTable& table) {
    table.first.resize(n);
    table.second.resize(n);
    table.weight.resize(n);
    table.last = axis.texels - 1;
    for (int i = 0; i < n; ++i) {
        // The coordinate uses the column within the whole output, not within the clip, so a
        // clipped conversion reads the same texels as a full one.
        const Tap tap = SampleAxis(axis, OutputCoordinate(first, last, size, from + i));
        table.first[i] = tap.first;
        table.second[i] = tap.second;
        table.weight[i] = tap.weight;
    }
    table.pattern = n > 0 ? PatternOf(table, n) : RowPattern::kCopy;
    table.base = n > 0 ? table.first[0] : 0;
}

std::array<AxisSampling, 2> HorizontalAxes(const ConversionJob& job) {
    const TexturePlane& main = job.planes[0];
    if (IsPlanar(job.kind) && job.sited.on) {
        // SampleAxis subtracts its offset while the sited form adds one, hence the negated
        // offsetX.
        return {AxisSampling{main.width, double(main.width), 0.5, job.filter},
                AxisSampling{job.planes[1].width, job.sited.scaleX, -job.sited.offsetX,
                             Filter::kLinear, false}};
    }
    if (IsPlanar(job.kind)) {
        const TexturePlane& chroma = job.planes[1];
        // The chroma scale comes from the luma width, not the chroma plane's own. With 5 luma
        // columns and 3 chroma columns it is 2.5, so the centre of column 4 (s = 0.9) reads chroma
        // at 1.75; a scale of 3 would shift it to 2.2.
        return {
            AxisSampling{main.width, double(main.width), 0.5, job.filter},
            AxisSampling{chroma.width, double(main.width) / job.chromaColumns, 0.5, job.filter}};
    }
    if (job.kind == PictureKind::kPacked422) {
        // Read linearly along the row whatever the filter; chroma sits on
        // each pair's first luma.
        const double width = job.pictureWidth;
        // At full size, output i reads chroma at (i + 0.5) / 2 - 0.25 = i / 2: even pixels take
        // their own pair's chroma, odd ones average it with the next pair's.
        return {AxisSampling{job.pictureWidth, width, 0.5, Filter::kLinear},
                AxisSampling{main.width, width / 2, 0.25, Filter::kLinear}};
    }
    const AxisSampling axis{main.width, double(main.width), 0.5, job.filter};
    return {axis, axis};
}

std::array<AxisSampling, 3> VerticalAxes(const ConversionJob& job) {
    const TexturePlane& main = job.planes[0];
    const AxisSampling axis{main.height, double(main.height), 0.5, job.filter};
    if (!IsPlanar(job.kind)) return {axis, axis, axis};
    const TexturePlane& chroma = job.planes[1];
    if (job.sited.on) {
        const auto sited = [&](double offset) {
            return AxisSampling{chroma.height, job.sited.scaleY, -offset, Filter::kLinear, false};
        };
        // Only sited chroma gives the two fields different vertical offsets; the other cases
        // return the same chroma axis twice.
        return {axis, sited(job.sited.offsetY[0]), sited(job.sited.offsetY[1])};
    }
    const AxisSampling rows{chroma.height, double(main.height) / job.chromaRows, 0.5, job.filter};
    return {axis, rows, rows};
}

// Must run before the bands start: they share the tables and axes read-only, and the buffers get
// their sizes here, so converting a row allocates nothing.
void PictureConverter::Prepare(const ConversionJob& job) {
    const int n = job.clipRight - job.clipLeft;
    const std::array<AxisSampling, 2> horizontal = HorizontalAxes(job);
    const std::array<double, 4> shown{job.left, job.right, 0, 0};
    const std::array<int, 8> geometry{
        static_cast<int>(job.kind), job.outputWidth, job.clipLeft, n, 0, 0, 0, 0};
    const auto same = [](const AxisSampling& a, const AxisSampling& b) {
        return a.texels == b.texels && a.scale == b.scale && a.offset == b.offset &&
               a.filter == b.filter && a.steppedWeights == b.steppedWeights;
    };
    // Only inputs of the horizontal tables are compared, and exactly. The size test also forces a
    // build on the first picture, when the tables are still empty.
    if (shown != mShown || geometry != mGeometry || !same(horizontal[0], mHorizontal[0]) ||
        !same(horizontal[1], mHorizontal[1]) || mTables[0].first.size() != std::size_t(n)) {
        for (int i = 0; i < 2; ++i)
            BuildRowTable(horizontal[i], job.left, job.right, job.outputWidth, job.clipLeft, n,
                          mTables[i]);
        mShown = shown;
        mGeometry = geometry;
        mHorizontal = horizontal;
    }
    // Worked out afresh for each picture, so a change of height or vertical siting needs no part
    // in the comparison above.
    mVertical = VerticalAxes(job);
    const BandPool& pool = BandPool::Shared();
    // One scratch per band rather than per thread: bands running at the same time never share a
    // buffer, whichever thread takes them.
    mScratch.resize(static_cast<std::size_t>(pool.Threads() * kBandsPerThread));
    // Room for a whole source row of any texture, luma pairs unpacked.
    const std::size_t sourceTexels =
        static_cast<std::size_t>(std::max(job.planes[0].width * 2, job.pictureWidth) + 1);
    for (Scratch& scratch : mScratch) {
        for (auto& channel : scratch.channels) channel.resize(n);
        scratch.source.resize(sourceTexels);
        for (auto& picked : scratch.picked) picked.resize(sourceTexels);
    }
}

bool PictureConverter::Convert(const ConversionJob& job, std::uint8_t* out,
                               std::int64_t outRowBytes, const std::atomic<bool>* cancel) {
    const int rows = job.clipBottom - job.clipTop;
    if (rows <= 0 || job.clipRight <= job.clipLeft) return true;
    Prepare(job);
    // No more bands than rows, so each band has at least one.
    const int bands = std::min(rows, static_cast<int>(mScratch.size()));
    auto work = [&](int band) {
        // Multiplying before dividing leaves no gap or overlap: 10 rows in 4 bands start at 0, 2,
        // 5 and 7, and the last ends at 10.
        const int from = job.clipTop + rows * band / bands;
        const int to = job.clipTop + rows * (band + 1) / bands;
        Scratch& scratch = mScratch[band];
        scratch.opaque = true;
        for (int row = from; row < to; ++row) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return;
            if (!ConvertRow(job, row, scratch, out + (row - job.clipTop) * outRowBytes))
                scratch.opaque = false;
        }
    };
    BandPool::Shared().Run(bands, work);
    // Run has returned, so no worker still writes these flags. Scratches past bands are skipped
    // because theirs may date from an earlier picture.
    for (int band = 0; band < bands; ++band) {
        if (!mScratch[band].opaque) return false;
    }
    return true;
}

bool PictureConverter::ConvertRow(const ConversionJob& job, int row, Scratch& scratch,
                                  std::uint8_t* out) const {
    const int n = job.clipRight - job.clipLeft;
    const double t = OutputCoordinate(job.top, job.bottom, job.outputHeight, row);
    const bool alpha = job.kind == PictureKind::kPacked444 && job.channelBytes[3] >= 0;
    // Channel bytes 2, 1, 0, 3 mean the source already stores B, G, R, A in output order, so with
    // no colour step and no horizontal resampling the row can be copied as it is.
    const bool copiesTexels = job.kind == PictureKind::kPacked444 && job.colour.identity &&
                              job.channelBytes == std::array<int, 4>{2, 1, 0, 3} &&
                              mTables[0].pattern == RowPattern::kCopy;
    if (copiesTexels) {
        const Tap tap = SampleAxis(mVertical[0], t);
        // Decided row by row: with linear filtering a row that falls between two source rows still
        // has to be blended below.
        if (tap.weight == 0.0f) {
            std::memcpy(out, RowOf(job.planes[0], tap.first) + 4 * mTables[0].base,
                        4 * static_cast<std::size_t>(n));
            return IsOpaque(out, n);
        }
    }
    if (IsPlanar(job.kind)) {
        PlanarRow(job, t, scratch);
    } else {
        PackedRow(job, t, scratch);
    }
    StoreBGRA(scratch.channels[0].data(), scratch.channels[1].data(), scratch.channels[2].data(),
              alpha ? scratch.channels[3].data() : nullptr, job.colour, n, out);
    // Without an alpha channel StoreBGRA writes 255 itself, so the scan is needed only for real
    // alpha.
    return !alpha || IsOpaque(out, n);
}

void PictureConverter::PlaneRow(const TexturePlane& plane, const Tap& tap, const RowTable& table,
                                int n, Scratch& scratch, float* output) const {
    const std::uint8_t* first = RowOf(plane, tap.first);
    const std::uint8_t* second = RowOf(plane, tap.second);
    // A straight copy needs no resampling, so just the n visible texels are blended, directly into
    // output. Adding base to a byte pointer relies on one-byte texels.
    if (table.pattern == RowPattern::kCopy) {
        BlendRows(first + table.base, second + table.base, tap.weight, n, output);
        return;
    }
    // The whole row is blended because the table's indices count from texel 0 of the plane, not
    // from the clip.
    BlendRows(first, second, tap.weight, plane.width, scratch.source.data());
    ResampleRow(scratch.source.data(), table.pattern, table.base, table.last, table.first.data(),
                table.second.data(), table.weight.data(), n, output);
}

void PictureConverter::PlanarRow(const ConversionJob& job, double t, Scratch& scratch) const {
    const int n = job.clipRight - job.clipLeft;
    const TexturePlane& luma = job.planes[0];
    PlaneRow(luma, SampleAxis(mVertical[0], t), mTables[0], n, scratch, scratch.channels[0].data());
    int u = 1;
    if (job.kind == PictureKind::kPlanar420Fields) {
        // The picture row's field chooses the chroma planes.
        const int lumaRow =
            std::clamp(static_cast<int>(std::floor(t * luma.height)), 0, luma.height - 1);
        // Even picture rows use planes 1 and 2, odd ones planes 3 and 4: with 480 luma rows, t =
        // 5.5 / 480 falls in row 5 and picks plane 3.
        u = lumaRow % 2 == 0 ? 1 : 3;
    }
    const Tap chroma = SampleAxis(mVertical[u == 1 ? 1 : 2], t);
    PlaneRow(job.planes[u], chroma, mTables[1], n, scratch, scratch.channels[1].data());
    PlaneRow(job.planes[u + 1], chroma, mTables[1], n, scratch, scratch.channels[2].data());
}

void PictureConverter::PackedRow(const ConversionJob& job, double t, Scratch& scratch) const {
    const int n = job.clipRight - job.clipLeft;
    const TexturePlane& plane = job.planes[0];
    const Tap tap = SampleAxis(mVertical[0], t);
    // When false, the second picked buffer is not filled and may hold an earlier row, so the loop
    // below passes the first buffer twice instead.
    const bool twoRows = tap.weight != 0.0f && tap.first != tap.second;
    const std::uint8_t* rows[2] = {RowOf(plane, tap.first), RowOf(plane, tap.second)};
    // Channel k's picked texels: picked[k] from the first row, picked[4 + k]
    // from the second.
    struct Channel {
        int stride, byte, texels, table;
    };
    std::array<Channel, 4> channels{};
    int count = 0;
    if (job.kind == PictureKind::kPacked422) {
        const int pairs = plane.width;
        // Both lumas of a pair are read as one run with stride 2 from the lower byte: bytes 1 and
        // 3 give 1, 3, 5, 7 and so on. This needs the two to lie two bytes apart.
        const int firstLuma = std::min(job.channelBytes[0], job.channelBytes[2]);
        channels[0] = {2, firstLuma, 2 * pairs, 0};
        channels[1] = {4, job.channelBytes[1], pairs, 1};
        channels[2] = {4, job.channelBytes[3], pairs, 1};
        count = 3;
    } else {
        count = job.channelBytes[3] >= 0 ? 4 : 3;
        for (int k = 0; k < count; ++k) channels[k] = {4, job.channelBytes[k], plane.width, 0};
    }
    for (int k = 0; k < count; ++k) {
        const Channel& c = channels[k];
        std::uint8_t* first = scratch.picked[k].data();
        std::uint8_t* second = scratch.picked[4 + k].data();
        PickChannel(rows[0], c.stride, c.byte, c.texels, first);
        if (twoRows) PickChannel(rows[1], c.stride, c.byte, c.texels, second);
        // scratch.source is shared by all channels, so each must be resampled before the next is
        // blended.
        BlendRows(first, twoRows ? second : first, tap.weight, c.texels, scratch.source.data());
        const RowTable& table = mTables[c.table];
        ResampleRow(scratch.source.data(), table.pattern, table.base, table.last,
                    table.first.data(), table.second.data(), table.weight.data(), n,
                    scratch.channels[k].data());
    }
}

}  // namespace LP::convert
