// Row steps written as plain loops over restrict pointers, compiled for
// the SSE2 baseline and for AVX2 and chosen at load time by the processor.
#include "convert/RowKernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define LP_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LP_VECTOR_CLONES
#endif

namespace LP::convert {
namespace {

LP_VECTOR_CLONES
void Widen(const std::uint8_t* __restrict a, int n, float* __restrict out) {
    for (int i = 0; i < n; ++i) out[i] = a[i];
}

LP_VECTOR_CLONES
void Blend(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, float weight, int n,
           float* __restrict out) {
    for (int i = 0; i < n; ++i) {
        const float first = a[i];
        out[i] = first + weight * (static_cast<float>(b[i]) - first);
    }
}

void Copy(const float* __restrict in, int n, float* __restrict out) {
    std::memcpy(out, in, sizeof(float) * static_cast<std::size_t>(n));
}

LP_VECTOR_CLONES
void Halve(const float* __restrict in, int n, float* __restrict out) {
    for (int i = 0; i < n; ++i) out[i] = 0.5f * (in[2 * i] + in[2 * i + 1]);
}

LP_VECTOR_CLONES
void Double(const float* __restrict in, int n, float* __restrict out) {
    for (int i = 0; i < n / 2; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    if (n % 2) out[n - 1] = in[n / 2];
}

// in[pairs] is read as in[pairs - 1] when it lies past last.
LP_VECTOR_CLONES
void DoubleBlend(const float* __restrict in, int n, bool lastRepeats, float* __restrict out) {
    const int pairs = n / 2;
    const int blended = lastRepeats && n % 2 == 0 ? pairs - 1 : pairs;
    for (int i = 0; i < blended; ++i) {
        out[2 * i] = in[i];
        out[2 * i + 1] = 0.5f * (in[i] + in[i + 1]);
    }
    for (int i = blended; i < pairs; ++i) out[2 * i] = out[2 * i + 1] = in[i];
    if (n % 2) out[n - 1] = in[pairs];
}

LP_VECTOR_CLONES
void Gather(const float* __restrict in, const int* __restrict first, const int* __restrict second,
            const float* __restrict weight, int n, float* __restrict out) {
    for (int i = 0; i < n; ++i) {
        const float a = in[first[i]];
        out[i] = a + weight[i] * (in[second[i]] - a);
    }
}

// Nearest code of v, clamped to 0..255.
inline std::uint32_t Code(float v) {
    // Truncation of v + 0.5 rounds every value that survives the clamp; a
    // signed conversion and integer clamps, which the vector units have.
    const std::int32_t rounded = static_cast<std::int32_t>(v + 0.5f);
    return static_cast<std::uint32_t>(std::min(std::max(rounded, 0), 255));
}

// Channels as they come; opaque (alpha 255) when alpha is null.
LP_VECTOR_CLONES
void StoreCopied(const float* __restrict c0, const float* __restrict c1, const float* __restrict c2,
                 const float* __restrict alpha, int n, std::uint32_t* __restrict out) {
    if (alpha) {
        for (int i = 0; i < n; ++i)
            out[i] = Code(c2[i]) | Code(c1[i]) << 8 | Code(c0[i]) << 16 | Code(alpha[i]) << 24;
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = Code(c2[i]) | Code(c1[i]) << 8 | Code(c0[i]) << 16 | 0xFF000000u;
    }
}

// The transform's weights and offsets, one name each.
struct Weights {
    float o0, o1, o2, r0, r1, r2, g0, g1, g2, b0, b1, b2;
};

// Red, green and blue of one pixel. Chroma at its zero code gives exact
// zeros, so greys stay neutral.
inline std::uint32_t Converted(const Weights& w, float c0, float c1, float c2) {
    const float y = c0 + w.o0, u = c1 + w.o1, v = c2 + w.o2;
    const float red = y * w.r0 + u * w.r1 + v * w.r2;
    const float green = y * w.g0 + u * w.g1 + v * w.g2;
    const float blue = y * w.b0 + u * w.b1 + v * w.b2;
    return Code(blue) | Code(green) << 8 | Code(red) << 16;
}

LP_VECTOR_CLONES
void StoreConverted(const float* __restrict c0, const float* __restrict c1,
                    const float* __restrict c2, const float* __restrict alpha, const Weights w,
                    int n, std::uint32_t* __restrict out) {
    if (alpha) {
        for (int i = 0; i < n; ++i)
            out[i] = Converted(w, c0[i], c1[i], c2[i]) | Code(alpha[i]) << 24;
    } else {
        for (int i = 0; i < n; ++i) out[i] = Converted(w, c0[i], c1[i], c2[i]) | 0xFF000000u;
    }
}

}  // namespace

void BlendRows(const std::uint8_t* a, const std::uint8_t* b, float weight, int n, float* out) {
    if (weight == 0.0f || a == b) {
        Widen(a, n, out);
    } else {
        Blend(a, b, weight, n, out);
    }
}

LP_VECTOR_CLONES
void PickChannel(const std::uint8_t* __restrict in, int stride, int byte, int n,
                 std::uint8_t* __restrict out) {
    in += byte;
    if (stride == 4) {
        for (int i = 0; i < n; ++i) out[i] = in[4 * i];
    } else if (stride == 2) {
        for (int i = 0; i < n; ++i) out[i] = in[2 * i];
    } else {
        for (int i = 0; i < n; ++i) out[i] = in[i * stride];
    }
}

void ResampleRow(const float* in, RowPattern pattern, int base, int last, const int* first,
                 const int* second, const float* weight, int n, float* out) {
    switch (pattern) {
        case RowPattern::kCopy:
            Copy(in + base, n, out);
            return;
        case RowPattern::kHalve:
            Halve(in + base, n, out);
            return;
        case RowPattern::kDouble:
            Double(in + base, n, out);
            return;
        case RowPattern::kDoubleBlend:
            DoubleBlend(in + base, n, base + n / 2 > last, out);
            return;
        case RowPattern::kGeneral:
            Gather(in, first, second, weight, n, out);
            return;
    }
}

void StoreBGRA(const float* c0, const float* c1, const float* c2, const float* alpha,
               const ColourTransform& colour, int n, std::uint8_t* out) {
    // The output rows are 4-byte aligned; the words are stored as bytes
    // B, G, R, A on this little-endian machine.
    auto* words = reinterpret_cast<std::uint32_t*>(out);
    if (colour.identity) {
        StoreCopied(c0, c1, c2, alpha, n, words);
    } else {
        const auto& m = colour.weights;
        const Weights weights{colour.offsets[0], colour.offsets[1], colour.offsets[2], m[0][0],
                              m[0][1],           m[0][2],           m[1][0],           m[1][1],
                              m[1][2],           m[2][0],           m[2][1],           m[2][2]};
        StoreConverted(c0, c1, c2, alpha, weights, n, words);
    }
}

LP_VECTOR_CLONES
bool IsOpaque(const std::uint8_t* __restrict row, int n) {
    std::uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i) {
        std::uint32_t word;
        std::memcpy(&word, row + 4 * i, sizeof word);
        all &= word;
    }
    return all >> 24 == 0xFFu;
}

}  // namespace LP::convert
