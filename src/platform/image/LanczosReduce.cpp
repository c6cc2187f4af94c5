#include "platform/image/LanczosReduce.h"

#include "platform/image/PictureBuffer.h"
#include "platform/image/Yuv420.h"

#include <opencv2/core.hpp>

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nembor::image::detail {
namespace {

constexpr int mostLobes = 3;
constexpr int weightBits = 14;
constexpr int weightOne = 1 << weightBits;
constexpr int rounding = 1 << (weightBits - 1);
// The most taps the vector pass down weighs (more take the plain pass).
constexpr int mostTaps = 64;
// Output rows a band of the work handed to a thread.
constexpr int bandRows = 64;

double lanczos(double x, int lobes) {
    x = std::abs(x);
    if (x < 1e-9) return 1;
    if (x >= lobes) return 0;
    const double px = std::numbers::pi * x;
    return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// One axis of the filter: every output position's window of `count` neighbouring source pixels,
// starting at first[i], and their weights (summing to weightOne) at weights[i · count].
struct Taps {
    int count = 0;
    std::vector<int> first;
    std::vector<std::int16_t> weights;
};

// The taps of outputs outFirst .. outFirst + outCount − 1 on an axis of `size` source pixels,
// output i centred on source point (i + ½ + phase) / scale, the window widened to a multiple of
// `multiple` where the source is that wide.
//
// The filter is that of image::lanczosResize made in one pass, with fewer lobes: the source
// averaged by area down to a level of twice the output's size (none where the source is smaller
// than that), then six Lanczos taps (three lobes) on the level around each output's centre, the
// level's end pixels carried on past its ends. Where the level is the source itself (the output
// at least half its size), four taps (two lobes) keep as much of small text's edges, at two
// thirds of the work. Each output's weights on the level are spread over the source
// pixels every level pixel averages.
Taps makeTaps(int outFirst, int outCount, double scale, double phase, int size, int multiple) {
    const int levelSize = std::clamp(int(std::lround(2 * scale * size)), 1, size);
    const double perLevel = double(size) / levelSize; // source pixels a level pixel averages
    const int lobes = levelSize == size ? 2 : mostLobes;
    struct Window {
        int first = 0;
        std::vector<double> w;
    };
    std::vector<Window> windows;
    windows.resize(std::size_t(outCount));
    int widest = 1;
    for (int i = 0; i < outCount; ++i) {
        const double centre = (outFirst + i + 0.5 + phase) / scale / perLevel - 0.5; // in level pixels
        const int base = int(std::floor(centre));
        double taps[2 * mostLobes], sum = 0;
        for (int k = 0; k < 2 * lobes; ++k) {
            taps[k] = lanczos(centre - (base + k - lobes + 1), lobes);
            sum += taps[k];
        }
        const int lo = std::clamp(base - lobes + 1, 0, levelSize - 1),
                  hi = std::clamp(base + lobes, 0, levelSize - 1);
        Window& win = windows[std::size_t(i)];
        win.first = std::clamp(int(std::floor(lo * perLevel + 1e-9)), 0, size - 1);
        const int last = std::clamp(int(std::ceil((hi + 1) * perLevel - 1e-9)) - 1, win.first, size - 1);
        win.w.assign(std::size_t(last - win.first + 1), 0.0);
        for (int k = 0; k < 2 * lobes; ++k) {
            const int l = std::clamp(base + k - lobes + 1, 0, levelSize - 1);
            const double weight = taps[k] / sum;
            // Level pixel l averages the source over [l, l + 1) · perLevel.
            const double from = l * perLevel, to = (l + 1) * perLevel;
            for (int j = std::max(int(std::floor(from)), win.first); j < to && j <= last; ++j) {
                const double cover = std::min(to, j + 1.0) - std::max(from, double(j));
                if (cover > 1e-9) win.w[std::size_t(j - win.first)] += weight * cover / perLevel;
            }
        }
        widest = std::max(widest, last - win.first + 1);
    }
    Taps taps;
    taps.count = std::min(size, (widest + multiple - 1) / multiple * multiple);
    taps.first.resize(std::size_t(outCount));
    taps.weights.assign(std::size_t(outCount) * std::size_t(taps.count), 0);
    for (int i = 0; i < outCount; ++i) {
        const Window& win = windows[std::size_t(i)];
        const int first = std::clamp(win.first, 0, size - taps.count);
        taps.first[std::size_t(i)] = first;
        std::int16_t* out = taps.weights.data() + std::size_t(i) * std::size_t(taps.count);
        int total = 0, largest = 0;
        for (std::size_t k = 0; k < win.w.size(); ++k) {
            const int at = win.first + int(k) - first;
            out[at] = std::int16_t(std::lround(win.w[k] * weightOne));
        }
        for (int k = 0; k < taps.count; ++k) {
            total += out[k];
            if (out[k] > out[largest]) largest = k;
        }
        out[largest] = std::int16_t(out[largest] + weightOne - total);
    }
    return taps;
}

inline std::uint8_t toByte(int sum) {
    return std::uint8_t(std::clamp((sum + rounding) >> weightBits, 0, 255));
}

// Outputs from .. to − 1 of one source row filtered across into out (4 bytes an output).
void acrossPlain(const std::uint8_t* row, const Taps& taps, int from, int to, std::uint8_t* out) {
    for (int i = from; i < to; ++i) {
        const std::uint8_t* p = row + std::size_t(taps.first[std::size_t(i)]) * 4;
        const std::int16_t* w = taps.weights.data() + std::size_t(i) * std::size_t(taps.count);
        int sum[4] = {0, 0, 0, 0};
        for (int k = 0; k < taps.count; ++k)
            for (int c = 0; c < 4; ++c)
                sum[c] += p[k * 4 + c] * w[k];
        const std::uint8_t alpha = toByte(sum[3]);
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = std::min(toByte(sum[c]), alpha);
        out[i * 4 + 3] = alpha;
    }
}

// The pass down widens each channel value v of the source rows to 16 bits as v · 2^rowShift and
// weighs it with a rounding 16-bit product (of the 2^weightBits weights, 2^15 the product's
// shift), as the vector instruction pmulhrsw does: each tap adds v · w / 2^(15 − rowShift) rounded,
// so that sums of channel values are in 1/2^downBits steps and stay within 16 bits.
constexpr int rowShift = 6;
constexpr int downBits = weightBits + rowShift - 15;

inline int roundedProduct(int widened, int weight) {
    return (widened * weight + (1 << 14)) >> 15;
}

inline std::uint8_t downByte(int sum) {
    return std::uint8_t(std::clamp((sum + (1 << (downBits - 1))) >> downBits, 0, 255));
}

// Values from .. to − 1 of one output row from the source rows it reads: `pixels` counts BGRA
// pixels, no colour above alpha; `bytes` single values (a plane of a 4:2:0 picture).
enum class Unit { pixels, bytes };

template <Unit unit>
void downPlain(const std::uint8_t* const* rows, const std::int16_t* w, int count, int from, int to,
               std::uint8_t* out) {
    constexpr int channels = unit == Unit::pixels ? 4 : 1;
    for (int x = from; x < to; ++x) {
        int sum[channels] = {};
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < channels; ++c)
                sum[c] += roundedProduct(rows[k][x * channels + c] << rowShift, w[k]);
        if constexpr (unit == Unit::pixels) {
            const std::uint8_t alpha = downByte(sum[3]);
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = std::min(downByte(sum[c]), alpha);
            out[x * 4 + 3] = alpha;
        } else {
            out[x] = downByte(sum[0]);
        }
    }
}

#if defined(__x86_64__)

// Four packed pixels with no colour channel above their alpha.
__attribute__((target("avx2"))) inline __m128i clamped(__m128i packed) {
    const __m128i alphas = _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    return _mm_min_epu8(packed, _mm_shuffle_epi8(packed, alphas));
}

// 16 bytes from a in the low half and 16 from b in the high half.
__attribute__((target("avx2"))) inline __m256i two(const void* a, const void* b) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(a))),
                                   _mm_loadu_si128(static_cast<const __m128i*>(b)), 1);
}

// Two outputs' four sums across (rounded and shifted), output p's in the low half and q's in the
// high half, with weights w and v as the taps hold them. The taps go four at a time: each
// group's four pixels in a half, pixels 0 and 1 spread to 16 bits channel by channel,
// multiplied by their weights and added in pairs, and so pixels 2 and 3; with `half`, two taps
// more after the groups, as pixels 0 and 1 of a group.
template <bool half>
__attribute__((target("avx2"))) inline __m256i acrossPair(const std::uint8_t* p, const std::uint8_t* q,
                                                          const std::int16_t* w, const std::int16_t* v,
                                                          int groups) {
    const __m256i low = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1,
                                         1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i high = _mm256_setr_epi8(8, -1, 12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1, 8, -1,
                                          12, -1, 9, -1, 13, -1, 10, -1, 14, -1, 11, -1, 15, -1);
    __m256i sum = _mm256_setzero_si256();
    for (int g = 0; g < groups; ++g) {
        const __m256i pixels = two(p + g * 16, q + g * 16);
        // Each output's four weights in its half; the pairs (w0, w1) and (w2, w3) spread over the
        // half within it.
        const __m256i weights = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + g * 4))),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + g * 4)), 1);
        sum = _mm256_add_epi32(
            sum, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, low), _mm256_shuffle_epi32(weights, 0x00)));
        sum = _mm256_add_epi32(
            sum, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, high), _mm256_shuffle_epi32(weights, 0x55)));
    }
    if constexpr (half) {
        const __m256i pixels = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + groups * 16))),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + groups * 16)), 1);
        std::int32_t first, second;
        std::memcpy(&first, w + groups * 4, 4);
        std::memcpy(&second, v + groups * 4, 4);
        sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, low),
                                                      _mm256_setr_epi32(first, first, first, first, second,
                                                                        second, second, second)));
    }
    return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(rounding)), weightBits);
}

// acrossVector's work for `groups` groups of four taps (and two more with `half`): a number known
// when compiled lets the groups unroll and the sums stay in registers.
template <int fixedGroups, bool half>
__attribute__((target("avx2"))) void acrossRun(const std::uint8_t* row, const Taps& taps, int groups,
                                               int from, int to, std::uint8_t* out) {
    if constexpr (fixedGroups >= 0) groups = fixedGroups;
    const std::int16_t* const weights = taps.weights.data();
    const std::size_t stride = std::size_t(taps.count);
    const int* const first = taps.first.data();
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3,
                                            3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    // Packed, the pairs' halves hold outputs i, i + 2, i + 4, i + 6 (low) and i + 1, i + 3, ...
    // (high): put back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int i = from;
    for (; i + 8 <= to; i += 8) {
        const auto pair = [&](int j) __attribute__((target("avx2"))) {
            return acrossPair<half>(row + std::size_t(first[j]) * 4, row + std::size_t(first[j + 1]) * 4,
                                    weights + std::size_t(j) * stride, weights + std::size_t(j + 1) * stride,
                                    groups);
        };
        const __m256i a = pair(i), b = pair(i + 2), c = pair(i + 4), d = pair(i + 6);
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d)), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4),
                            _mm256_min_epu8(bytes, _mm256_shuffle_epi8(bytes, alphas)));
    }
    // The last few one at a time, each weighed in both halves.
    for (; i < to; ++i) {
        const std::uint8_t* p = row + std::size_t(first[i]) * 4;
        const std::int16_t* w = weights + std::size_t(i) * stride;
        const __m128i a = _mm256_castsi256_si128(acrossPair<half>(p, p, w, w, groups));
        const int packed =
            _mm_cvtsi128_si32(clamped(_mm_packus_epi16(_mm_packs_epi32(a, a), _mm_packs_epi32(a, a))));
        std::memcpy(out + i * 4, &packed, 4);
    }
}

__attribute__((target("avx2"))) void acrossVector(const std::uint8_t* row, const Taps& taps, int from, int to,
                                                  std::uint8_t* out) {
    const int groups = taps.count / 4;
    const bool half = taps.count % 4 != 0;
    // Up to three groups and a pair unrolled: windows of up to fourteen taps, every reduction to
    // about a quarter of the size or less strong.
    using Run = void (*)(const std::uint8_t*, const Taps&, int, int, int, std::uint8_t*);
    static constexpr Run unrolled[] = {acrossRun<0, false>, acrossRun<0, true>,  acrossRun<1, false>,
                                       acrossRun<1, true>,  acrossRun<2, false>, acrossRun<2, true>,
                                       acrossRun<3, false>, acrossRun<3, true>};
    const int shape = groups * 2 + (half ? 1 : 0);
    const Run run = shape < 8 ? unrolled[shape] : half ? acrossRun<-1, true> : acrossRun<-1, false>;
    run(row, taps, groups, from, to, out);
}

// 32 channel values of a source row (from `bytes` on) widened: values 0–7 and 16–23 in `low`,
// 8–15 and 24–31 in `high` (how the halves unpack, and how their sums pack back in order).
__attribute__((target("avx2"))) inline void widen(const std::uint8_t* bytes, __m256i& low, __m256i& high) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    low = _mm256_slli_epi16(_mm256_unpacklo_epi8(values, zero), rowShift);
    high = _mm256_slli_epi16(_mm256_unpackhi_epi8(values, zero), rowShift);
}

// Widened values weighed by one tap's weight and added to an output's sums.
__attribute__((target("avx2"))) inline void weigh(__m256i low, __m256i high, __m256i weight, __m256i& sumLow,
                                                  __m256i& sumHigh) {
    sumLow = _mm256_add_epi16(sumLow, _mm256_mulhrs_epi16(low, weight));
    sumHigh = _mm256_add_epi16(sumHigh, _mm256_mulhrs_epi16(high, weight));
}

// An output's 32 sums rounded into bytes at `out` (pixels with no colour above alpha).
template <Unit unit>
__attribute__((target("avx2"))) inline void storeSums(__m256i low, __m256i high, std::uint8_t* out) {
    const __m256i half = _mm256_set1_epi16(1 << (downBits - 1));
    const __m256i bytes = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_add_epi16(low, half), downBits),
                                              _mm256_srai_epi16(_mm256_add_epi16(high, half), downBits));
    if constexpr (unit == Unit::pixels) {
        const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3,
                                                3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_min_epu8(bytes, _mm256_shuffle_epi8(bytes, alphas)));
    } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    }
}

// 32 bytes a step: eight pixels, or 32 single values.
template <Unit unit> constexpr int downStep = unit == Unit::pixels ? 8 : 32;

template <Unit unit>
__attribute__((target("avx2"))) void downVector(const std::uint8_t* const* rows, const std::int16_t* w,
                                                int count, int from, int to, std::uint8_t* out) {
    if (count > mostTaps) {
        downPlain<unit>(rows, w, count, from, to, out);
        return;
    }
    __m256i weights[mostTaps];
    for (int k = 0; k < count; ++k)
        weights[k] = _mm256_set1_epi16(w[k]);
    constexpr int step = downStep<unit>, size = 32 / step;
    int x = from;
    for (; x + step <= to; x += step) {
        const int v = x * size;
        __m256i sumLow = _mm256_setzero_si256(), sumHigh = sumLow, low, high;
        for (int k = 0; k < count; ++k) {
            widen(rows[k] + v, low, high);
            weigh(low, high, weights[k], sumLow, sumHigh);
        }
        storeSums<unit>(sumLow, sumHigh, out + v);
    }
    downPlain<unit>(rows, w, count, x, to, out);
}

// Two output rows at once, A from rows[0 .. countA) with weights wa and B from rows[d .. d + countB)
// with weights wb (0 ≤ d ≤ countA ≤ d + countB, each count at most mostTaps), as downVector makes
// each: the rows both read are loaded and widened once for the two. Neighbouring output rows
// share most of their rows.
template <Unit unit>
__attribute__((target("avx2"))) void downPair(const std::uint8_t* const* rows, const std::int16_t* wa,
                                              int countA, const std::int16_t* wb, int countB, int d, int from,
                                              int to, std::uint8_t* outA, std::uint8_t* outB) {
    __m256i weightsA[mostTaps], weightsB[mostTaps];
    for (int k = 0; k < countA; ++k)
        weightsA[k] = _mm256_set1_epi16(wa[k]);
    for (int k = 0; k < countB; ++k)
        weightsB[k] = _mm256_set1_epi16(wb[k]);
    constexpr int step = downStep<unit>, size = 32 / step;
    int x = from;
    for (; x + step <= to; x += step) {
        const int v = x * size;
        __m256i aLow = _mm256_setzero_si256(), aHigh = aLow, bLow = aLow, bHigh = aLow, low, high;
        int k = 0;
        for (; k < d; ++k) {
            widen(rows[k] + v, low, high);
            weigh(low, high, weightsA[k], aLow, aHigh);
        }
        for (; k < countA; ++k) {
            widen(rows[k] + v, low, high);
            weigh(low, high, weightsA[k], aLow, aHigh);
            weigh(low, high, weightsB[k - d], bLow, bHigh);
        }
        for (; k < d + countB; ++k) {
            widen(rows[k] + v, low, high);
            weigh(low, high, weightsB[k - d], bLow, bHigh);
        }
        storeSums<unit>(aLow, aHigh, outA + v);
        storeSums<unit>(bLow, bHigh, outB + v);
    }
    downPlain<unit>(rows, wa, countA, x, to, outA);
    downPlain<unit>(rows + d, wb, countB, x, to, outB);
}

bool avx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

#else

bool avx2() {
    return false;
}

#endif

// The filter's taps for one geometry: which source pixels every visible output reads, and with
// which weights. Made once for a source size, scale, phase and visible part, and kept.
struct Geometry {
    Taps across, down;
    bool vector = false;
    int acrossFrom = 0, acrossColumns = 0; // the source columns the taps across read
};

struct GeometryKey {
    QSize source;
    double scale = 0;
    QPointF phase;
    QRect visible;
    bool vector = false;
    bool operator==(const GeometryKey&) const = default;
};

std::shared_ptr<const Geometry> makeGeometry(const GeometryKey& key) {
    auto g = std::make_shared<Geometry>();
    g->vector = key.vector;
    g->across = makeTaps(key.visible.x(), key.visible.width(), key.scale, key.phase.x(), key.source.width(),
                         g->vector ? 2 : 1);
    // A source too narrow for whole pairs of taps takes the plain pass across.
    if (g->across.count % 2 != 0) g->vector = false;
    // The taps across count from the first source column they read.
    g->acrossFrom = g->across.first.front();
    g->acrossColumns = g->across.first.back() + g->across.count - g->acrossFrom;
    for (int& first : g->across.first)
        first -= g->acrossFrom;
    g->down =
        makeTaps(key.visible.y(), key.visible.height(), key.scale, key.phase.y(), key.source.height(), 1);
    return g;
}

// The geometries of the last few reductions: a still screen is reduced alike frame after frame.
std::shared_ptr<const Geometry> geometryFor(const GeometryKey& key) {
    constexpr std::size_t kept = 4;
    static std::mutex mutex;
    static std::vector<std::pair<GeometryKey, std::shared_ptr<const Geometry>>> recent;
    {
        const std::lock_guard lock(mutex);
        for (const auto& [k, g] : recent)
            if (k == key) return g;
    }
    auto made = makeGeometry(key);
    const std::lock_guard lock(mutex);
    if (recent.size() >= kept) recent.erase(recent.begin());
    recent.emplace_back(key, made);
    return made;
}

// The reduction of the visible outputs: their row j (an index into the down taps) is written at
// the output's row j + rowOffset, their column i at its column i + columnOffset. The source is a
// picture or 4:2:0 planes.
struct Reduction {
    const QImage* source = nullptr;
    const Yuv420View* planes = nullptr;
    const Geometry* g = nullptr;
    int columns = 0;
    int columnOffset = 0, rowOffset = 0;

    // Output rows rowFrom .. rowTo − 1: each filtered down first over the source columns the taps
    // across read (from acrossFrom on), then across from that one row: the pass across, with the
    // longer reach per pixel, runs on output rows only. The source rows are read where they are,
    // widened as the pass down reads them; two neighbouring output rows are filtered down together,
    // reading the rows they share once.
    void rows(int rowFrom, int rowTo, std::uint8_t* bits, std::ptrdiff_t stride) const {
        if (planes) {
            planeRows(rowFrom, rowTo, bits, stride);
            return;
        }
        const Taps& down = g->down;
        const int count = down.count;
        const std::size_t rowBytes = std::size_t(g->acrossColumns) * 4;
        std::vector<std::uint8_t> filtered(2 * rowBytes);
        std::vector<const std::uint8_t*> sources(2 * std::size_t(count), nullptr);
        const auto sourceRow = [&](int r) {
            return source->constScanLine(r) + std::ptrdiff_t(g->acrossFrom) * 4;
        };
        const auto weights = [&](int j) { return down.weights.data() + std::size_t(j) * std::size_t(count); };
        for (int j = rowFrom; j < rowTo;) {
            const int first = down.first[std::size_t(j)];
            // Two rows where the next one shares some of this one's rows.
            const int d = j + 1 < rowTo ? down.first[std::size_t(j) + 1] - first : count;
            const bool pair = d < count;
            const int reads = pair ? count + d : count, made = pair ? 2 : 1;
            for (int k = 0; k < reads; ++k)
                sources[std::size_t(k)] = sourceRow(first + k);
            if (pair) {
                filterDownPair<Unit::pixels>(sources.data(), weights(j), count, weights(j + 1), count, d,
                                             g->acrossColumns, filtered.data(), filtered.data() + rowBytes);
            } else {
                filterDown<Unit::pixels>(sources.data(), weights(j), count, g->acrossColumns,
                                         filtered.data());
            }
            for (int m = 0; m < made; ++m)
                across(filtered.data() + std::size_t(m) * rowBytes, bits + (j + m + rowOffset) * stride);
            j += made;
        }
    }

    // The same from the planes: luma and chroma filtered down apart (each chroma row standing for
    // the two luma rows it covers, which is how its weights are summed), the filtered row turned into
    // RGB, then filtered across. The rows down and across start at an even column, so that each
    // chroma sample stays with its two pixels.
    void planeRows(int rowFrom, int rowTo, std::uint8_t* bits, std::ptrdiff_t stride) const {
        const Taps& down = g->down;
        const int count = down.count;
        const int from = g->acrossFrom & ~1, lead = g->acrossFrom - from;
        const int width = lead + g->acrossColumns, chromaWidth = (width + 1) / 2;
        const auto n = [](int items) { return static_cast<std::size_t>(items); };
        // Two output rows at a time, as rows() makes them: their luma and chroma filtered down
        // (the second row's after the first's), then each turned into RGB and filtered across.
        std::vector<std::uint8_t> luma(2 * n(width)), cb(2 * n(chromaWidth)), cr(2 * n(chromaWidth)),
            filtered(n(width) * 4);
        std::vector<const std::uint8_t*> lumaRows(2 * n(count)), cbRows(2 * n(count)), crRows(2 * n(count));
        std::vector<std::int16_t> chromaWeights(2 * n(count));
        // Output row j's first chroma row and how many it reads, its weights into `weights`.
        const auto chroma = [&](int j, std::int16_t* weights) {
            const int first = down.first[std::size_t(j)];
            const std::int16_t* w = down.weights.data() + std::size_t(j) * std::size_t(count);
            const int chromaFirst = first / 2, chromaCount = (first + count - 1) / 2 - chromaFirst + 1;
            std::fill(weights, weights + count, std::int16_t(0));
            for (int k = 0; k < count; ++k)
                weights[(first + k) / 2 - chromaFirst] += w[k];
            return std::pair(chromaFirst, chromaCount);
        };
        const auto weights = [&](int j) { return down.weights.data() + std::size_t(j) * std::size_t(count); };
        for (int j = rowFrom; j < rowTo;) {
            const int first = down.first[std::size_t(j)];
            const int d = j + 1 < rowTo ? down.first[std::size_t(j) + 1] - first : count;
            const int made = d < count ? 2 : 1;
            for (int k = 0; k < (made == 2 ? count + d : count); ++k)
                lumaRows[std::size_t(k)] =
                    planes->luma + std::ptrdiff_t(first + k) * planes->lumaStride + from;
            const auto [chromaFirst, chromaCount] = chroma(j, chromaWeights.data());
            int nextFirst = chromaFirst, nextCount = 0;
            if (made == 2) std::tie(nextFirst, nextCount) = chroma(j + 1, chromaWeights.data() + count);
            const int chromaReads = made == 2 ? nextFirst + nextCount - chromaFirst : chromaCount;
            for (int k = 0; k < chromaReads; ++k) {
                cbRows[std::size_t(k)] =
                    planes->cb + std::ptrdiff_t(chromaFirst + k) * planes->cbStride + from / 2;
                crRows[std::size_t(k)] =
                    planes->cr + std::ptrdiff_t(chromaFirst + k) * planes->crStride + from / 2;
            }
            if (made == 2) {
                filterDownPair<Unit::bytes>(lumaRows.data(), weights(j), count, weights(j + 1), count, d,
                                            width, luma.data(), luma.data() + width);
                for (auto [rows, out] : {std::pair(&cbRows, &cb), std::pair(&crRows, &cr)})
                    filterDownPair<Unit::bytes>(rows->data(), chromaWeights.data(), chromaCount,
                                                chromaWeights.data() + count, nextCount,
                                                nextFirst - chromaFirst, chromaWidth, out->data(),
                                                out->data() + chromaWidth);
            } else {
                filterDown<Unit::bytes>(lumaRows.data(), weights(j), count, width, luma.data());
                filterDown<Unit::bytes>(cbRows.data(), chromaWeights.data(), chromaCount, chromaWidth,
                                        cb.data());
                filterDown<Unit::bytes>(crRows.data(), chromaWeights.data(), chromaCount, chromaWidth,
                                        cr.data());
            }
            for (int m = 0; m < made; ++m) {
                fromYuvRow(luma.data() + std::ptrdiff_t(m) * width,
                           cb.data() + std::ptrdiff_t(m) * chromaWidth,
                           cr.data() + std::ptrdiff_t(m) * chromaWidth, width, filtered.data(),
                           planes->colours, g->vector ? Yuv420Code::vector : Yuv420Code::plain);
                across(filtered.data() + std::ptrdiff_t(lead) * 4, bits + (j + m + rowOffset) * stride);
            }
            j += made;
        }
    }

    // The row filtered down, `filtered` (from the first column the taps across read), filtered
    // across into the output row `row`.
    void across(const std::uint8_t* filtered, std::uint8_t* row) const {
        std::uint8_t* out = row + std::ptrdiff_t(columnOffset) * 4;
#if defined(__x86_64__)
        if (g->vector) {
            acrossVector(filtered, g->across, 0, columns, out);
            return;
        }
#endif
        acrossPlain(filtered, g->across, 0, columns, out);
    }

    // Two neighbouring output rows filtered down, `width` values each: the first from
    // rows[0 .. countA) weighed by `first`, the second from rows[d .. d + countB) by `second`
    // (d ≤ countA ≤ d + countB: the rows they read overlap).
    template <Unit unit>
    void filterDownPair(const std::uint8_t* const* rows, const std::int16_t* first, int countA,
                        const std::int16_t* second, int countB, int d, int width, std::uint8_t* outFirst,
                        std::uint8_t* outSecond) const {
#if defined(__x86_64__)
        if (g->vector && countA <= mostTaps && countB <= mostTaps && d >= 0 && d <= countA &&
            countA <= d + countB) {
            downPair<unit>(rows, first, countA, second, countB, d, 0, width, outFirst, outSecond);
            return;
        }
#endif
        filterDown<unit>(rows, first, countA, width, outFirst);
        filterDown<unit>(rows + d, second, countB, width, outSecond);
    }

    // `width` values of one row filtered down from `rows`.
    template <Unit unit>
    void filterDown(const std::uint8_t* const* rows, const std::int16_t* w, int count, int width,
                    std::uint8_t* out) const {
#if defined(__x86_64__)
        if (g->vector) {
            downVector<unit>(rows, w, count, 0, width, out);
            return;
        }
#endif
        downPlain<unit>(rows, w, count, 0, width, out);
    }
};

// How much of output pixel i (covering [i + phase, i + 1 + phase)) the scaled picture's
// [0, size) covers.
double coverage(int i, double phase, double size) {
    return std::clamp(std::min(i + 1 + phase, size) - std::max(i + phase, 0.0), 0.0, 1.0);
}

// The outputs at the edges of `visible` (into's pixels; output (x, y) is into's pixel less
// `origin`) that the scaled picture of `size` covers only in part keep that part of their pixel,
// as a picture drawn at its exact place would: an edge falling at 0.1 of a pixel leaves a pixel
// at a tenth of its value rather than a whole one.
void coverEdges(QImage& into, const QRect& visible, QPoint origin, QSizeF size, QPointF phase) {
    const auto cover = [&](std::uint8_t* pixel, double part) {
        const int k = int(std::lround(part * 256));
        for (int c = 0; c < 4; ++c)
            pixel[c] = std::uint8_t((pixel[c] * k + 128) >> 8);
    };
    const int columns[] = {visible.left(), visible.right()};
    const int rows[] = {visible.top(), visible.bottom()};
    for (int n = 0; n < 2; ++n) {
        if (n == 1 && columns[1] == columns[0]) break;
        const double part = coverage(columns[n] + origin.x(), phase.x(), size.width());
        if (part >= 1) continue;
        for (int y = visible.top(); y <= visible.bottom(); ++y)
            cover(into.scanLine(y) + 4 * columns[n], part);
    }
    for (int n = 0; n < 2; ++n) {
        if (n == 1 && rows[1] == rows[0]) break;
        const double part = coverage(rows[n] + origin.y(), phase.y(), size.height());
        if (part >= 1) continue;
        std::uint8_t* line = into.scanLine(rows[n]);
        for (int x = visible.left(); x <= visible.right(); ++x)
            cover(line + 4 * x, part);
    }
}

} // namespace

namespace {

void reducePart(const QImage* source, const Yuv420View* planes, QSize size, double scale, const QRect& region,
                QImage& into, QPointF phase, ReduceCode code) {
    // The outputs that overlap the scaled picture: x + phase + 1 > 0 and x + phase < its width.
    const auto firstOver = [](double p) { return int(std::floor(-1 - p)) + 1; };
    const auto endOver = [](double side, double p) { return int(std::ceil(side - p - 1e-9)); };
    const int left = firstOver(phase.x()), top = firstOver(phase.y());
    const QRect visible =
        region.intersected(QRect(QPoint(left, top), QPoint(endOver(size.width() * scale, phase.x()) - 1,
                                                           endOver(size.height() * scale, phase.y()) - 1)));
    if (visible.isEmpty() || size.isEmpty()) {
        into.fill(Qt::transparent);
        return;
    }
    if (visible != region) into.fill(Qt::transparent);
    const std::shared_ptr<const Geometry> geometry =
        geometryFor({size, scale, phase, visible, code == ReduceCode::vector && avx2()});
    Reduction reduction;
    reduction.source = source;
    reduction.planes = planes;
    reduction.g = geometry.get();
    reduction.columns = visible.width();
    reduction.columnOffset = visible.x() - region.x();
    reduction.rowOffset = visible.y() - region.y();
    std::uint8_t* const bits = into.bits();
    const std::ptrdiff_t stride = into.bytesPerLine();
    const int rows = visible.height();
    const int bands = cv::getNumThreads() <= 1 ? 1 : (rows + bandRows - 1) / bandRows;
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
        const int from = range.start * rows / bands, to = range.end * rows / bands;
        reduction.rows(from, to, bits, stride);
    });
    coverEdges(into, visible.translated(-region.topLeft()), region.topLeft(),
               QSizeF(size.width() * scale, size.height() * scale), phase);
}

} // namespace

void lanczosReducePart(const QImage& source, double scale, const QRect& region, QImage& into, QPointF phase,
                       ReduceCode code) {
    reducePart(source.isNull() ? nullptr : &source, nullptr, source.size(), scale, region, into, phase, code);
}

void lanczosReducePart(const Yuv420View& source, double scale, const QRect& region, QImage& into,
                       QPointF phase, ReduceCode code) {
    const bool usable = source.luma && source.cb && source.cr && source.width > 0 && source.height > 0;
    reducePart(nullptr, usable ? &source : nullptr, usable ? QSize(source.width, source.height) : QSize(),
               scale, region, into, phase, code);
}

} // namespace nembor::image::detail
