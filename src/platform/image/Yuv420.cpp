#include "platform/image/Yuv420.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nembor::image {

namespace {

// The weights of luma and of the two chroma planes; the chroma weights apply to the sum of a 2 x 2
// block, whose mean each chroma sample takes.
struct Weights {
    int yr, yg, yb;
    int ur, ug, ub;
    int vr, vg, vb;
};

Weights weights(bool bt709) {
    const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
    const double luma = 219.0 / 255 * 65536, chroma = 224.0 / 255 * 65536 / 4;
    const auto fixed = [](double v) { return int(std::lround(v)); };
    return {fixed(kr * luma),
            fixed(kg * luma),
            fixed(kb * luma),
            fixed(-kr / (2 * (1 - kb)) * chroma),
            fixed(-kg / (2 * (1 - kb)) * chroma),
            fixed(0.5 * chroma),
            fixed(0.5 * chroma),
            fixed(-kg / (2 * (1 - kr)) * chroma),
            fixed(-kb / (2 * (1 - kr)) * chroma)};
}

constexpr int lumaBase = (16 << 16) + (1 << 15), chromaBase = (128 << 16) + (1 << 15);

// Back to RGB: luma less its offset and chroma less 128 are widened by 2^6 and weighed by rounding
// 16-bit products (a · b + 2^14) >> 15, as the vector instruction pmulhrsw does, so that every term
// is in 1/32 steps of a channel value. Luma's weight holds 255/219 (limited range) in 2^14 steps,
// red's and green's chroma weights theirs in 2^14 steps, blue's (above 2 in limited range) in 2^13
// steps, taken twice.
struct Inverse {
    int lumaOffset, luma;
    int red, greenCb, greenCr, blue;
};

Inverse inverse(const YuvColours& c) {
    const double kg = 1 - c.kr - c.kb;
    const double lumaScale = c.fullRange ? 1 : 255.0 / 219, chromaScale = c.fullRange ? 1 : 255.0 / 224;
    const auto fixed = [](double v, int bits) { return int(std::lround(v * (1 << bits))); };
    return {c.fullRange ? 0 : 16,
            fixed(lumaScale, 14),
            fixed(2 * (1 - c.kr) * chromaScale, 14),
            fixed(2 * c.kb * (1 - c.kb) / kg * chromaScale, 14),
            fixed(2 * c.kr * (1 - c.kr) / kg * chromaScale, 14),
            fixed((1 - c.kb) * chromaScale, 14)};
}

inline int product(int a, int b) {
    return (a * b + (1 << 14)) >> 15;
}

inline std::uint8_t channel(int sum) {
    return std::uint8_t(std::clamp((sum + 16) >> 5, 0, 255));
}

void fromRowPlain(const Inverse& k, const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr,
                  int from, int count, std::uint8_t* out) {
    for (int i = from; i < count; ++i) {
        const int y = product((luma[i] - k.lumaOffset) << 6, k.luma);
        const int u = (cb[i / 2] - 128) << 6, v = (cr[i / 2] - 128) << 6;
        std::uint8_t* pixel = out + 4 * i;
        pixel[0] = channel(y + 2 * product(u, k.blue));
        pixel[1] = channel(y - product(u, k.greenCb) - product(v, k.greenCr));
        pixel[2] = channel(y + product(v, k.red));
        pixel[3] = 255;
    }
}

// Two rows of BGRX pixels, from pixel `from` (even) to `width` (even), into two luma rows and one
// row of each chroma plane.
void rowsPlain(const Weights& w, const std::uint8_t* top, const std::uint8_t* bottom, int from, int width,
               std::uint8_t* y0, std::uint8_t* y1, std::uint8_t* u, std::uint8_t* v) {
    for (int x = from; x < width; ++x) {
        const std::uint8_t* a = top + 4 * x;
        const std::uint8_t* b = bottom + 4 * x;
        y0[x] = std::uint8_t((w.yr * a[2] + w.yg * a[1] + w.yb * a[0] + lumaBase) >> 16);
        y1[x] = std::uint8_t((w.yr * b[2] + w.yg * b[1] + w.yb * b[0] + lumaBase) >> 16);
    }
    for (int x = from / 2; x < width / 2; ++x) {
        const std::uint8_t* a = top + 8 * x;
        const std::uint8_t* b = bottom + 8 * x;
        const int sb = a[0] + a[4] + b[0] + b[4];
        const int sg = a[1] + a[5] + b[1] + b[5];
        const int sr = a[2] + a[6] + b[2] + b[6];
        u[x] = std::uint8_t((w.ur * sr + w.ug * sg + w.ub * sb + chromaBase) >> 16);
        v[x] = std::uint8_t((w.vr * sr + w.vg * sg + w.vb * sb + chromaBase) >> 16);
    }
}

#if defined(__x86_64__)

// Sixteen pixels at a time. Luma: each pixel's bytes widened to B, G, R, G, whose products with
// (yb, half of yg, yr, the rest of yg) sum in pairs (every weight within 16 bits); chroma: the
// same channel of neighbouring pixels brought side by side, summed in pairs and over both rows,
// then weighted alike. The sums are the plain path's, exactly.

// Four 16-bit weights, repeated across the register.
__attribute__((target("avx2"))) inline __m256i quad(int a, int b, int c, int d) {
    return _mm256_setr_epi16(short(a), short(b), short(c), short(d), short(a), short(b), short(c), short(d),
                             short(a), short(b), short(c), short(d), short(a), short(b), short(c), short(d));
}

// Eight pixels' luma as 32-bit sums before the shift, in order.
__attribute__((target("avx2"))) inline __m256i lumaSums(__m256i pixels, __m256i weights) {
    const __m256i first = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 1, -1, 4, -1, 5, -1, 6, -1, 5, -1, 0, -1, 1,
                                           -1, 2, -1, 1, -1, 4, -1, 5, -1, 6, -1, 5, -1);
    const __m256i second = _mm256_setr_epi8(8, -1, 9, -1, 10, -1, 9, -1, 12, -1, 13, -1, 14, -1, 13, -1, 8,
                                            -1, 9, -1, 10, -1, 9, -1, 12, -1, 13, -1, 14, -1, 13, -1);
    const __m256i a = _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, first), weights);
    const __m256i b = _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, second), weights);
    return _mm256_hadd_epi32(a, b); // pixels 0-3 in the low half, 4-7 in the high half
}

// Eight pixels of two rows: the channel sums of their four 2 x 2 blocks, as 16-bit B, G, R, A of
// block 0, 1 in the low half and 2, 3 in the high half.
__attribute__((target("avx2"))) inline __m256i blockSums(__m256i top, __m256i bottom) {
    const __m256i sideBySide = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1,
                                                5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i ones = _mm256_set1_epi8(1);
    return _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(top, sideBySide), ones),
                            _mm256_maddubs_epi16(_mm256_shuffle_epi8(bottom, sideBySide), ones));
}

// Eight 32-bit sums, base added and shifted, stored as eight bytes.
__attribute__((target("avx2"))) inline void storeEight(__m256i sums, __m256i base, std::uint8_t* out) {
    const __m256i values = _mm256_srai_epi32(_mm256_add_epi32(sums, base), 16);
    const __m256i words = _mm256_packus_epi32(values, values); // 0-3 0-3 | 4-7 4-7
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const std::uint32_t low = std::uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes)));
    const std::uint32_t high = std::uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
    __builtin_memcpy(out, &low, 4);
    __builtin_memcpy(out + 4, &high, 4);
}

__attribute__((target("avx2"))) void convertVector(const Weights& w, const std::uint8_t* bits,
                                                   qsizetype stride, int width, int height,
                                                   const Yuv420Planes& planes) {
    const __m256i lumaWeights = quad(w.yb, w.yg / 2, w.yr, w.yg - w.yg / 2);
    const __m256i cbWeights = quad(w.ub, w.ug, w.ur, 0), crWeights = quad(w.vb, w.vg, w.vr, 0);
    const __m256i luma = _mm256_set1_epi32(lumaBase), chroma = _mm256_set1_epi32(chromaBase);
    // Blocks 0, 1, 4, 5 | 2, 3, 6, 7 after the pairwise sums of two groups of eight pixels.
    const __m256i inOrder = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    for (int y = 0; y + 1 < height; y += 2) {
        const std::uint8_t* top = bits + y * stride;
        const std::uint8_t* bottom = top + stride;
        std::uint8_t* y0 = planes.luma + std::ptrdiff_t(y) * planes.lumaStride;
        std::uint8_t* y1 = y0 + planes.lumaStride;
        std::uint8_t* u = planes.cb + std::ptrdiff_t(y / 2) * planes.cbStride;
        std::uint8_t* v = planes.cr + std::ptrdiff_t(y / 2) * planes.crStride;
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            const __m256i t0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * x));
            const __m256i t1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * x + 32));
            const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * x));
            const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * x + 32));
            storeEight(lumaSums(t0, lumaWeights), luma, y0 + x);
            storeEight(lumaSums(t1, lumaWeights), luma, y0 + x + 8);
            storeEight(lumaSums(b0, lumaWeights), luma, y1 + x);
            storeEight(lumaSums(b1, lumaWeights), luma, y1 + x + 8);
            const __m256i s0 = blockSums(t0, b0), s1 = blockSums(t1, b1);
            const __m256i cb =
                _mm256_hadd_epi32(_mm256_madd_epi16(s0, cbWeights), _mm256_madd_epi16(s1, cbWeights));
            const __m256i cr =
                _mm256_hadd_epi32(_mm256_madd_epi16(s0, crWeights), _mm256_madd_epi16(s1, crWeights));
            storeEight(_mm256_permutevar8x32_epi32(cb, inOrder), chroma, u + x / 2);
            storeEight(_mm256_permutevar8x32_epi32(cr, inOrder), chroma, v + x / 2);
        }
        rowsPlain(w, top, bottom, x, width, y0, y1, u, v);
    }
}

// Eight chroma samples from `at`, each twice, less `middle`, widened by 2^6.
__attribute__((target("avx2"))) inline __m256i doubledChroma(const std::uint8_t* at, __m256i middle) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    return _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(bytes, bytes)), middle),
                             6);
}

// Sums in 1/32 steps as channel values (not yet clamped).
__attribute__((target("avx2"))) inline __m256i channels(__m256i sums, __m256i half) {
    return _mm256_srai_epi16(_mm256_add_epi16(sums, half), 5);
}

// Sixteen pixels at a time, the plain path's sums exactly: chroma bytes doubled up to one per
// pixel, every term one pmulhrsw; the channels packed to bytes, B and G, R and A interleaved and
// then the two pairs.
__attribute__((target("avx2"))) void fromRowVector(const Inverse& k, const std::uint8_t* luma,
                                                   const std::uint8_t* cb, const std::uint8_t* cr, int count,
                                                   std::uint8_t* out) {
    const __m256i lumaOffset = _mm256_set1_epi16(short(k.lumaOffset)), middle = _mm256_set1_epi16(128);
    const __m256i lumaWeight = _mm256_set1_epi16(short(k.luma)), red = _mm256_set1_epi16(short(k.red));
    const __m256i greenCb = _mm256_set1_epi16(short(k.greenCb)),
                  greenCr = _mm256_set1_epi16(short(k.greenCr));
    const __m256i blue = _mm256_set1_epi16(short(k.blue)), half = _mm256_set1_epi16(16);
    const __m256i opaque = _mm256_set1_epi16(255);
    const __m256i pairs = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9,
                                           2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i y = _mm256_mulhrs_epi16(
            _mm256_slli_epi16(_mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(
                                                   reinterpret_cast<const __m128i*>(luma + i))),
                                               lumaOffset),
                              6),
            lumaWeight);
        const __m256i u = doubledChroma(cb + i / 2, middle), v = doubledChroma(cr + i / 2, middle);
        const __m256i b =
            channels(_mm256_add_epi16(y, _mm256_slli_epi16(_mm256_mulhrs_epi16(u, blue), 1)), half);
        const __m256i g = channels(_mm256_sub_epi16(_mm256_sub_epi16(y, _mm256_mulhrs_epi16(u, greenCb)),
                                                    _mm256_mulhrs_epi16(v, greenCr)),
                                   half);
        const __m256i r = channels(_mm256_add_epi16(y, _mm256_mulhrs_epi16(v, red)), half);
        // Per half: B0-7 G0-7 and R0-7 A0-7, then B0 G0 B1 G1 ... and R0 A0 R1 A1 ...
        const __m256i bg = _mm256_shuffle_epi8(_mm256_packus_epi16(b, g), pairs);
        const __m256i ra = _mm256_shuffle_epi8(_mm256_packus_epi16(r, opaque), pairs);
        const __m256i low = _mm256_unpacklo_epi16(bg, ra), high = _mm256_unpackhi_epi16(bg, ra);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i + 32),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    fromRowPlain(k, luma, cb, cr, i, count, out);
}

bool avx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#endif

} // namespace

void toYuv420(const QImage& picture, const Yuv420Planes& planes, bool bt709, Yuv420Code code) {
    static const Weights weights709 = weights(true), weights601 = weights(false);
    const Weights& w = bt709 ? weights709 : weights601;
    const qsizetype stride = picture.bytesPerLine();
    const std::uint8_t* bits = picture.constBits();
#if defined(__x86_64__)
    if (code == Yuv420Code::vector && avx2()) {
        convertVector(w, bits, stride, picture.width(), picture.height(), planes);
        return;
    }
#endif
    for (int y = 0; y + 1 < picture.height(); y += 2) {
        const std::uint8_t* top = bits + y * stride;
        std::uint8_t* y0 = planes.luma + std::ptrdiff_t(y) * planes.lumaStride;
        rowsPlain(w, top, top + stride, 0, picture.width(), y0, y0 + planes.lumaStride,
                  planes.cb + std::ptrdiff_t(y / 2) * planes.cbStride,
                  planes.cr + std::ptrdiff_t(y / 2) * planes.crStride);
    }
}

void fromYuvRow(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr, int count,
                std::uint8_t* out, const YuvColours& colours, Yuv420Code code) {
    const Inverse k = inverse(colours);
#if defined(__x86_64__)
    if (code == Yuv420Code::vector && avx2()) {
        fromRowVector(k, luma, cb, cr, count, out);
        return;
    }
#endif
    fromRowPlain(k, luma, cb, cr, 0, count, out);
}

} // namespace nembor::image
