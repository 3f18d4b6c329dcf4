// Row steps written as plain loops over restrict pointers, compiled for
// the SSE2 baseline and for AVX2 and chosen at load time by the processor.
#include "convert/RowKernels.h"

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
void Gather(const float* __restrict in, const int* __restrict first, const int* __restrict second,
            const float* __restrict weight, int n, float* __restrict out) {
    for (int i = 0; i < n; ++i) {
        const float a = in[first[i]];
        out[i] = a + weight[i] * (in[second[i]] - a);
    }
}

// Nearest code of v, clamped to 0..255.
inline std::uint32_t Code(float v) {
    v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    return static_cast<std::uint32_t>(v + 0.5f);
}

LP_VECTOR_CLONES
void StoreCopied(const float* __restrict c0, const float* __restrict c1, const float* __restrict c2,
                 const float* __restrict alpha, int n, std::uint32_t* __restrict out) {
    for (int i = 0; i < n; ++i) {
        const std::uint32_t a = alpha ? Code(alpha[i]) : 255u;
        out[i] = Code(c2[i]) | Code(c1[i]) << 8 | Code(c0[i]) << 16 | a << 24;
    }
}

LP_VECTOR_CLONES
void StoreConverted(const float* __restrict c0, const float* __restrict c1,
                    const float* __restrict c2, const float* __restrict alpha,
                    const ColourTransform& colour, int n, std::uint32_t* __restrict out) {
    const auto& w = colour.weights;
    const float o0 = colour.offsets[0], o1 = colour.offsets[1], o2 = colour.offsets[2];
    const float r0 = w[0][0], r1 = w[0][1], r2 = w[0][2];
    const float g0 = w[1][0], g1 = w[1][1], g2 = w[1][2];
    const float b0 = w[2][0], b1 = w[2][1], b2 = w[2][2];
    for (int i = 0; i < n; ++i) {
        // Chroma at its zero code gives exact zeros, so greys stay neutral.
        const float y = c0[i] + o0, u = c1[i] + o1, v = c2[i] + o2;
        const float red = y * r0 + u * r1 + v * r2;
        const float green = y * g0 + u * g1 + v * g2;
        const float blue = y * b0 + u * b1 + v * b2;
        const std::uint32_t a = alpha ? Code(alpha[i]) : 255u;
        out[i] = Code(blue) | Code(green) << 8 | Code(red) << 16 | a << 24;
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

void ResampleRow(const float* in, RowPattern pattern, int base, const int* first, const int* second,
                 const float* weight, int n, float* out) {
    switch (pattern) {
        case RowPattern::kCopy:
            Copy(in + base, n, out);
            return;
        case RowPattern::kHalve:
            Halve(in + base, n, out);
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
        StoreConverted(c0, c1, c2, alpha, colour, n, words);
    }
}

}  // namespace LP::convert
