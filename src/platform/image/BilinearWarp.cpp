#include "platform/image/BilinearWarp.h"

#include "platform/image/PictureBuffer.h"

#include <cstdint>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nembor::image::detail {

#if defined(__x86_64__)
namespace {

// The source pixels, with the sizes in the integers the sampling works in.
struct Source {
    const std::uint8_t* bits = nullptr;
    int stride = 0; // bytes
    int width = 0;
    int height = 0;
};

// One destination row's mapping: the source position of the pixel whose x is xs is
// (ax·xs + bx, ay·xs + by) / (aw·xs + bw), in 1/32 of a source pixel (the division is left out
// when `affine`).
struct Row {
    float ax, bx, ay, by, aw, bw;
    bool affine;
};

// A position in 1/32 of a pixel, rounded to the nearest (ties to even) as the vector conversion
// does; out of range, or not a number, it is the lowest integer, which lies past every edge.
inline int fixedPosition(float v) {
    return _mm_cvtss_si32(_mm_set_ss(v));
}

inline std::uint32_t pixelAt(const Source& s, int x, int y) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    std::uint32_t p;
    __builtin_memcpy(&p, s.bits + std::ptrdiff_t(y) * s.stride + std::ptrdiff_t(x) * 4, 4);
    return p;
}

// The source sampled at (X, Y), in 1/32 of a pixel, its neighbours past the edges transparent:
// each channel is (top·(32 − fy) + bottom·fy + 512) >> 10 with top and bottom the rows'
// neighbours weighed by 32 − fx and fx, as the vector path computes it.
inline std::uint32_t sample(const Source& s, int X, int Y) {
    const int ix = X >> 5, iy = Y >> 5;
    if (ix < -1 || iy < -1 || ix >= s.width || iy >= s.height) return 0;
    const int fx = X & 31, fy = Y & 31;
    const std::uint32_t p00 = pixelAt(s, ix, iy), p01 = pixelAt(s, ix + 1, iy);
    const std::uint32_t p10 = pixelAt(s, ix, iy + 1), p11 = pixelAt(s, ix + 1, iy + 1);
    std::uint32_t out = 0;
    for (int c = 0; c < 32; c += 8) {
        const int top = int((p00 >> c) & 255) * (32 - fx) + int((p01 >> c) & 255) * fx;
        const int bottom = int((p10 >> c) & 255) * (32 - fx) + int((p11 >> c) & 255) * fx;
        out |= std::uint32_t((top * (32 - fy) + bottom * fy + 512) >> 10) << c;
    }
    return out;
}

// The channels of two pixels (one in each half) from their rows' values, paired top and bottom in
// 16 bits, and the pixels' weights (32 − fy, fy) picked from `wy`.
__attribute__((target("avx2"))) inline __m256i blendRows(__m256i pairs, __m256i wy, __m256i pick) {
    const __m256i v = _mm256_madd_epi16(pairs, _mm256_permutevar8x32_epi32(wy, pick));
    return _mm256_srli_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(512)), 10);
}

// The eight bytes (two neighbouring pixels) at each of four offsets from `row`.
__attribute__((target("avx2"))) inline __m256i fourPairs(const std::uint8_t* row, const int* at) {
    const __m128i a = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[0]))),
                     reinterpret_cast<const double*>(row + at[1])));
    const __m128i b = _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[2]))),
                     reinterpret_cast<const double*>(row + at[3])));
    return _mm256_set_m128i(b, a);
}

// The pixels of one row from x = first on, `count` of them: eight at a time where all their
// neighbours lie inside the source, one at a time (with the same arithmetic) elsewhere.
__attribute__((target("avx2"))) void warpRow(const Source& s, const Row& r, int first, int count,
                                             std::uint32_t* out) {
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 ax = _mm256_set1_ps(r.ax), bx = _mm256_set1_ps(r.bx);
    const __m256 ay = _mm256_set1_ps(r.ay), by = _mm256_set1_ps(r.by);
    const __m256 aw = _mm256_set1_ps(r.aw), bw = _mm256_set1_ps(r.bw);
    const __m256i lastX = _mm256_set1_epi32(s.width - 1), lastY = _mm256_set1_epi32(s.height - 1);
    const __m256i minusOne = _mm256_set1_epi32(-1);
    const __m256i stride = _mm256_set1_epi32(s.stride);
    const __m256i fraction = _mm256_set1_epi32(31), full = _mm256_set1_epi32(32);
    // Each pixel's two neighbours in a row, channel by channel: b0 b1 g0 g1 r0 r1 a0 a1.
    const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5,
                                           2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i firstFour = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i lastFour = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    const __m256i pick0 = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2),
                  pick1 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i pick4 = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6),
                  pick5 = _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7);
    const std::uint8_t* top = s.bits;
    const std::uint8_t* bottom = s.bits + s.stride;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 xs = _mm256_add_ps(_mm256_set1_ps(float(first + i)), lanes);
        __m256 X = _mm256_add_ps(_mm256_mul_ps(ax, xs), bx);
        __m256 Y = _mm256_add_ps(_mm256_mul_ps(ay, xs), by);
        if (!r.affine) {
            const __m256 W = _mm256_add_ps(_mm256_mul_ps(aw, xs), bw);
            X = _mm256_div_ps(X, W);
            Y = _mm256_div_ps(Y, W);
        }
        const __m256i Xi = _mm256_cvtps_epi32(X), Yi = _mm256_cvtps_epi32(Y);
        const __m256i ix = _mm256_srai_epi32(Xi, 5), iy = _mm256_srai_epi32(Yi, 5);
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(ix, minusOne), _mm256_cmpgt_epi32(lastX, ix)),
            _mm256_and_si256(_mm256_cmpgt_epi32(iy, minusOne), _mm256_cmpgt_epi32(lastY, iy)));
        if (_mm256_movemask_ps(_mm256_castsi256_ps(inside)) != 0xff) {
            alignas(32) int xs8[8], ys8[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(xs8), Xi);
            _mm256_store_si256(reinterpret_cast<__m256i*>(ys8), Yi);
            for (int k = 0; k < 8; ++k)
                out[i + k] = sample(s, xs8[k], ys8[k]);
            continue;
        }
        const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(iy, stride), _mm256_slli_epi32(ix, 2));
        alignas(32) int at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), offsets);
        const __m256i t0 = _mm256_shuffle_epi8(fourPairs(top, at), pairs);
        const __m256i t1 = _mm256_shuffle_epi8(fourPairs(top, at + 4), pairs);
        const __m256i b0 = _mm256_shuffle_epi8(fourPairs(bottom, at), pairs);
        const __m256i b1 = _mm256_shuffle_epi8(fourPairs(bottom, at + 4), pairs);
        // Weights 32 − f and f: bytes for the rows' pairs, 16-bit halves for the two rows.
        const __m256i fx = _mm256_and_si256(Xi, fraction), fy = _mm256_and_si256(Yi, fraction);
        __m256i wx = _mm256_or_si256(_mm256_slli_epi32(fx, 8), _mm256_sub_epi32(full, fx));
        wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        const __m256i wy = _mm256_or_si256(_mm256_slli_epi32(fy, 16), _mm256_sub_epi32(full, fy));
        const __m256i wx0 = _mm256_permutevar8x32_epi32(wx, firstFour);
        const __m256i wx1 = _mm256_permutevar8x32_epi32(wx, lastFour);
        // Rows blended across: pixels 0–3 in T0 and B0 (0, 1 | 2, 3), 4–7 in T1 and B1.
        const __m256i T0 = _mm256_maddubs_epi16(t0, wx0), B0 = _mm256_maddubs_epi16(b0, wx0);
        const __m256i T1 = _mm256_maddubs_epi16(t1, wx1), B1 = _mm256_maddubs_epi16(b1, wx1);
        const __m256i v0 = blendRows(_mm256_unpacklo_epi16(T0, B0), wy, pick0); // pixels 0 | 2
        const __m256i v1 = blendRows(_mm256_unpackhi_epi16(T0, B0), wy, pick1); // pixels 1 | 3
        const __m256i v4 = blendRows(_mm256_unpacklo_epi16(T1, B1), wy, pick4); // pixels 4 | 6
        const __m256i v5 = blendRows(_mm256_unpackhi_epi16(T1, B1), wy, pick5); // pixels 5 | 7
        // 0 1 4 5 | 2 3 6 7, put in order.
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(v0, v1), _mm256_packs_epi32(v4, v5));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    for (; i < count; ++i) {
        const float xs = float(first + i);
        float X = r.ax * xs + r.bx, Y = r.ay * xs + r.by;
        if (!r.affine) {
            const float W = r.aw * xs + r.bw;
            X = X / W;
            Y = Y / W;
        }
        out[i] = sample(s, fixedPosition(X), fixedPosition(Y));
    }
}

} // namespace

bool vectorWarpAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

bool warpInto(const QImage& source, const QTransform& toSource, QPoint origin, QImage& into) {
    if (!vectorWarpAvailable() || source.format() != pictureFormat || into.format() != pictureFormat)
        return false;
    // The gathers address the source with 32-bit offsets.
    if (source.sizeInBytes() >= std::numeric_limits<int>::max() / 2) return false;
    const Source s{source.constBits(), int(source.bytesPerLine()), source.width(), source.height()};
    const QTransform& m = toSource;
    const bool affine = m.m13() == 0 && m.m23() == 0 && m.m33() == 1;
    for (int y = 0; y < into.height(); ++y) {
        const double yd = y + origin.y();
        const Row r{float(m.m11() * 32),
                    float((m.m21() * yd + m.m31()) * 32),
                    float(m.m12() * 32),
                    float((m.m22() * yd + m.m32()) * 32),
                    float(m.m13()),
                    float(m.m23() * yd + m.m33()),
                    affine};
        warpRow(s, r, origin.x(), into.width(), reinterpret_cast<std::uint32_t*>(into.scanLine(y)));
    }
    return true;
}

#else

bool vectorWarpAvailable() {
    return false;
}

bool warpInto(const QImage&, const QTransform&, QPoint, QImage&) {
    return false;
}

#endif

} // namespace nembor::image::detail
