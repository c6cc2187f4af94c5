#include "platform/image/GaussianBlur.h"

#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nembor::image {
namespace {

// Above this sigma the blur runs on a downscaled copy.
constexpr double directSigmaLimit = 3.0;
// The sigma, in pixels of the downscaled copy, that the downscale factor aims at.
constexpr double downscaledSigma = 2.5;
// The widest kernel reach of the direct blur: round(6 sigma + 1) taps, made odd, at the limit.
constexpr int maxRadius = 9;

int borderType(BlurEdges edges) {
    return edges == BlurEdges::extended ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT;
}

void blurDownscaled(const cv::Mat& source, cv::Mat& target, double sigma, int border) {
    const int factor = std::max(2, static_cast<int>(sigma / downscaledSigma));
    const cv::Size small(std::max(1, (source.cols + factor - 1) / factor),
                         std::max(1, (source.rows + factor - 1) / factor));
    cv::Mat reduced;
    cv::resize(source, reduced, small, 0, 0, cv::INTER_AREA);
    // Area averaging spreads like a box of `factor` pixels (variance f^2/12) and bilinear
    // upscaling like a tent of `factor` pixels (variance f^2/6); the rest is the copy's own blur.
    const double fx = static_cast<double>(source.cols) / small.width;
    const double fy = static_cast<double>(source.rows) / small.height;
    const double sx = std::sqrt(std::max(sigma * sigma - fx * fx / 4.0, 0.0)) / fx;
    const double sy = std::sqrt(std::max(sigma * sigma - fy * fy / 4.0, 0.0)) / fy;
    cv::GaussianBlur(reduced, reduced, cv::Size(0, 0), std::max(sx, 0.01), std::max(sy, 0.01), border);
    cv::resize(reduced, target, target.size(), 0, 0, cv::INTER_LINEAR);
}

// The blur with OpenCV throughout: `result` already has the grown size, in pictureFormat.
bool libraryBlur(const QImage& source, double sigma, BlurEdges edges, int grow, QImage& result) {
    const int border = borderType(edges);
    try {
        const cv::Mat input = detail::constMatView(source);
        cv::Mat output = detail::matView(result);
        cv::Mat work = input;
        if (grow > 0) {
            if (!std::isfinite(sigma) || sigma <= 0) {
                cv::copyMakeBorder(input, output, grow, grow, grow, grow, border, cv::Scalar::all(0));
                return true;
            }
            cv::copyMakeBorder(input, work, grow, grow, grow, grow, border, cv::Scalar::all(0));
        } else if (!std::isfinite(sigma) || sigma <= 0) {
            input.copyTo(output);
            return true;
        }
        if (sigma <= directSigmaLimit) {
            cv::GaussianBlur(work, output, cv::Size(0, 0), sigma, sigma, border);
        } else {
            blurDownscaled(work, output, sigma, border);
        }
    } catch (const cv::Exception&) {
        return false;
    }
    return true;
}

// ---- The direct blur -------------------------------------------------------------------------
//
// Separable, in integers. The weights are OpenCV's 8-bit Gaussian kernel: 2 round(3 sigma) + 1
// taps in 1/256ths summing to exactly 256, rounded with the error carried from tap to tap.
// Across, each channel's sum of weight × value is kept exactly in 16 bits (8.8 fixed point, at
// most 255 × 256). Down, each tap adds
// floor(weight × row / 256) of those rows (a pair of taps at the same distance is averaged first),
// again in 16 bits; the floors lose less than one 256th of a level per tap, which the final
// rounding makes up on average, so that results stay within one level of an exact blur. Every
// step is the same non-decreasing function of each channel, so a colour that is at most its
// alpha in every input pixel stays at most its alpha.

struct Kernel {
    int radius = 0;
    // weights[0] is the centre's, weights[k] that of both taps k pixels away.
    std::array<unsigned, maxRadius + 1> weights{};
};

Kernel smallKernel(double sigma) {
    Kernel kernel;
    const int taps = static_cast<int>(std::lrint(sigma * 6 + 1)) | 1;
    kernel.radius = std::min(taps / 2, maxRadius);
    const int r = kernel.radius;
    std::array<double, maxRadius + 1> values{};
    double sum = 0;
    for (int k = r; k >= 1; --k) {
        values[k] = std::exp(-0.5 * k * k / (sigma * sigma));
        sum += values[k];
    }
    const double scale = 1 / (2 * sum + 1);
    // Rounded from the outermost tap inwards, each carrying the rounding error of the previous
    // one on, and the centre takes the rest.
    unsigned sides = 0;
    double carried = 0;
    for (int k = r; k >= 1; --k) {
        const double exact = values[k] * scale * 256 + carried;
        const long weight = std::max(std::lrint(exact), 0L);
        carried = exact - static_cast<double>(weight);
        kernel.weights[k] = static_cast<unsigned>(weight);
        sides += kernel.weights[k];
    }
    kernel.weights[0] = 256 - std::min(2 * sides, 256u);
    return kernel;
}

// The vertical pass's per-tap factors and final rounding, shared by both code paths.
struct Down {
    int radius = 0;
    bool identityCentre = false;                 // centre weight 256: the row as it is
    unsigned centre = 0;                         // centre weight << 8 otherwise
    std::array<unsigned, maxRadius + 1> sides{}; // weight << 9, for the average of a pair
    unsigned bias = 128;                         // rounding plus half the floors' expected loss
};

Down downPass(const Kernel& kernel) {
    Down down;
    down.radius = kernel.radius;
    down.identityCentre = kernel.weights[0] >= 256;
    down.centre = kernel.weights[0] << 8;
    unsigned floors = down.identityCentre ? 0 : 1;
    for (int k = 1; k <= kernel.radius; ++k) {
        down.sides[k] = kernel.weights[k] << 9;
        floors += kernel.weights[k] != 0 ? 1 : 0;
    }
    down.bias = 128 + floors / 2;
    return down;
}

// Plain C++ across: `lanes` (a multiple of 32) channel values of a padded row (radius pixels
// before the first), tap by tap over the whole row (and the pointers restricted) so that the
// compiler vectorises the loops.
void acrossPlain(const std::uint8_t* padded, int lanes, const Kernel& kernel, std::uint16_t* __restrict out) {
    const int r = kernel.radius;
    const std::uint8_t* __restrict centre = padded + 4 * r;
    const unsigned middle = kernel.weights[0];
    for (int i = 0; i < lanes; ++i)
        out[i] = static_cast<std::uint16_t>(middle * centre[i]);
    for (int k = 1; k <= r; ++k) {
        const auto weight = static_cast<std::uint16_t>(kernel.weights[k]);
        const std::uint8_t* __restrict left = centre - 4 * k;
        const std::uint8_t* __restrict right = centre + 4 * k;
        // Steps of a fixed length, which the compiler vectorises without a remainder loop.
        for (int b = 0; b < lanes; b += 32)
            for (int i = b; i < b + 32; ++i)
                out[i] = static_cast<std::uint16_t>(out[i] + weight * std::uint16_t(left[i] + right[i]));
    }
}

inline unsigned downLane(const std::uint16_t* const* rows, int i, const Down& down) {
    const int r = down.radius;
    const unsigned middle = rows[r][i];
    unsigned sum = down.identityCentre ? middle : (middle * down.centre) >> 16;
    for (int k = 1; k <= r; ++k) {
        const unsigned pair = (unsigned(rows[r - k][i]) + rows[r + k][i] + 1) >> 1;
        sum += (pair * down.sides[k]) >> 16;
    }
    return ((sum & 0xffff) + down.bias) >> 8;
}

// Steps of plain C++ down over `count` (a multiple of 32) lanes, in fixed-length steps and with
// restricted pointers so that the compiler vectorises them.
void downCentre(const std::uint16_t* __restrict middle, unsigned weight, int count,
                std::uint16_t* __restrict sums) {
    for (int b = 0; b < count; b += 32)
        for (int i = b; i < b + 32; ++i)
            sums[i] = static_cast<std::uint16_t>((middle[i] * weight) >> 16);
}

void downPair(const std::uint16_t* __restrict above, const std::uint16_t* __restrict below, unsigned weight,
              int count, std::uint16_t* __restrict sums) {
    for (int b = 0; b < count; b += 32)
        for (int i = b; i < b + 32; ++i) {
            const unsigned pair = (unsigned(above[i]) + below[i] + 1) >> 1;
            sums[i] = static_cast<std::uint16_t>(sums[i] + ((pair * weight) >> 16));
        }
}

void downFinish(const std::uint16_t* __restrict sums, unsigned bias, int lanes,
                std::uint8_t* __restrict out) {
    for (int i = 0; i < lanes; ++i)
        out[i] = static_cast<std::uint8_t>((sums[i] + bias) >> 8);
}

// Plain C++ down: `lanes` channel values of one output row from its 2 radius + 1 rows, tap by tap
// into `sums` (which, like the rows, has room for `lanes` rounded up to 32).
void downPlain(const std::uint16_t* const* rows, int lanes, const Down& down, std::uint16_t* sums,
               std::uint8_t* out) {
    const int r = down.radius;
    const int stepped = (lanes + 31) / 32 * 32;
    if (down.identityCentre) {
        std::copy_n(rows[r], stepped, sums);
    } else {
        downCentre(rows[r], down.centre, stepped, sums);
    }
    for (int k = 1; k <= r; ++k)
        downPair(rows[r - k], rows[r + k], down.sides[k], stepped, sums);
    downFinish(sums, down.bias, lanes, out);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i widen(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) inline __m256i load(const std::uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// A source row widened to 16 bits a channel for acrossVector: `before` pixels of `first`, the
// row's `width` pixels, then `last` up to `total` pixels.
__attribute__((target("avx2"))) void widenRow(const std::uint32_t* line, int width, int before, int total,
                                              std::uint32_t first, std::uint32_t last, std::uint16_t* wide) {
    const auto put = [](std::uint16_t* to, std::uint32_t pixel, int count) {
        for (int j = 0; j < count; ++j)
            for (int c = 0; c < 4; ++c)
                to[4 * j + c] = static_cast<std::uint16_t>((pixel >> (8 * c)) & 0xff);
    };
    put(wide, first, before);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line);
    std::uint16_t* middle = wide + 4 * before;
    int i = 0;
    for (; i + 16 <= 4 * width; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(middle + i), widen(bytes + i));
    for (; i < 4 * width; ++i)
        middle[i] = bytes[i];
    put(middle + 4 * width, last, total - before - width);
}

// AVX2 across, 8 pixels (32 lanes) a step, from a widened row (radius pixels before the first):
// `lanes` must be a multiple of 32 and the row that long plus the kernel's reach on both sides.
// The radius is a template argument so that the taps' loops unroll.
template <int r>
__attribute__((target("avx2"))) void acrossVector(const std::uint16_t* wide, int lanes, const Kernel& kernel,
                                                  std::uint16_t* out) {
    const std::uint16_t* centre = wide + 4 * r;
    __m256i weights[maxRadius + 1];
    for (int k = 0; k <= r; ++k)
        weights[k] = _mm256_set1_epi16(static_cast<short>(kernel.weights[k]));
    for (int i = 0; i < lanes; i += 32) {
        const std::uint16_t* c = centre + i;
        __m256i a = _mm256_mullo_epi16(load(c), weights[0]);
        __m256i b = _mm256_mullo_epi16(load(c + 16), weights[0]);
#pragma GCC unroll 9
        for (int k = 1; k <= r; ++k) {
            const __m256i pa = _mm256_add_epi16(load(c - 4 * k), load(c + 4 * k));
            const __m256i pb = _mm256_add_epi16(load(c + 16 - 4 * k), load(c + 16 + 4 * k));
            a = _mm256_add_epi16(a, _mm256_mullo_epi16(pa, weights[k]));
            b = _mm256_add_epi16(b, _mm256_mullo_epi16(pb, weights[k]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16), b);
    }
}

// AVX2 down, 4 pixels (16 lanes) a step, the last partial step in plain C++.
__attribute__((target("avx2"))) void downVector(const std::uint16_t* const* rows, int lanes, const Down& down,
                                                std::uint8_t* out) {
    const int r = down.radius;
    __m256i sides[maxRadius + 1];
    for (int k = 1; k <= r; ++k)
        sides[k] = _mm256_set1_epi16(static_cast<short>(down.sides[k]));
    const __m256i centre = _mm256_set1_epi16(static_cast<short>(down.centre));
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(down.bias));
    int i = 0;
    for (; i + 16 <= lanes; i += 16) {
        const __m256i middle = load(rows[r] + i);
        __m256i sum = down.identityCentre ? middle : _mm256_mulhi_epu16(middle, centre);
        for (int k = 1; k <= r; ++k) {
            const __m256i pair = _mm256_avg_epu16(load(rows[r - k] + i), load(rows[r + k] + i));
            sum = _mm256_add_epi16(sum, _mm256_mulhi_epu16(pair, sides[k]));
        }
        sum = _mm256_srli_epi16(_mm256_add_epi16(sum, bias), 8);
        const __m128i packed =
            _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
    for (; i < lanes; ++i)
        out[i] = static_cast<std::uint8_t>(downLane(rows, i, down));
}

// AVX2 down for two output rows at once, from their 2 radius + 2 rows: the second pass over the
// rows finds them in the cache.
template <int r>
__attribute__((target("avx2"))) void downVectorTwo(const std::uint16_t* const* rows, int lanes,
                                                   const Down& down, std::uint8_t* first,
                                                   std::uint8_t* second) {
    __m256i sides[maxRadius + 1];
    for (int k = 1; k <= r; ++k)
        sides[k] = _mm256_set1_epi16(static_cast<short>(down.sides[k]));
    const __m256i centre = _mm256_set1_epi16(static_cast<short>(down.centre));
    const __m256i bias = _mm256_set1_epi16(static_cast<short>(down.bias));
    const auto finish = [&](__m256i sum, std::uint8_t * out) __attribute__((target("avx2"))) {
        sum = _mm256_srli_epi16(_mm256_add_epi16(sum, bias), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
    };
    int i = 0;
    for (; i + 16 <= lanes; i += 16) {
        const __m256i m0 = load(rows[r] + i), m1 = load(rows[r + 1] + i);
        __m256i s0 = down.identityCentre ? m0 : _mm256_mulhi_epu16(m0, centre);
        __m256i s1 = down.identityCentre ? m1 : _mm256_mulhi_epu16(m1, centre);
#pragma GCC unroll 9
        for (int k = 1; k <= r; ++k) {
            const __m256i p0 = _mm256_avg_epu16(load(rows[r - k] + i), load(rows[r + k] + i));
            const __m256i p1 = _mm256_avg_epu16(load(rows[r + 1 - k] + i), load(rows[r + 1 + k] + i));
            s0 = _mm256_add_epi16(s0, _mm256_mulhi_epu16(p0, sides[k]));
            s1 = _mm256_add_epi16(s1, _mm256_mulhi_epu16(p1, sides[k]));
        }
        finish(s0, first + i);
        finish(s1, second + i);
    }
    for (; i < lanes; ++i) {
        first[i] = static_cast<std::uint8_t>(downLane(rows, i, down));
        second[i] = static_cast<std::uint8_t>(downLane(rows + 1, i, down));
    }
}

template <int r = 0>
void acrossVectorFor(const std::uint16_t* wide, int lanes, const Kernel& kernel, std::uint16_t* out) {
    if constexpr (r < maxRadius) {
        if (kernel.radius != r) return acrossVectorFor<r + 1>(wide, lanes, kernel, out);
    }
    acrossVector<r>(wide, lanes, kernel, out);
}

template <int r = 0>
void downVectorTwoFor(const std::uint16_t* const* rows, int lanes, const Down& down, std::uint8_t* first,
                      std::uint8_t* second) {
    if constexpr (r < maxRadius) {
        if (down.radius != r) return downVectorTwoFor<r + 1>(rows, lanes, down, first, second);
    }
    downVectorTwo<r>(rows, lanes, down, first, second);
}

bool vectorBlurAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#else
bool vectorBlurAvailable() {
    return false;
}
#endif

// The direct blur's working rows, kept by each thread from one blur to the next: allocating them
// afresh costs more than blurring a small picture. They only grow, to the widest picture's rows.
struct Scratch {
    std::vector<std::uint32_t> padded;
    std::vector<std::uint16_t> wide, sums, ring;
    std::vector<std::uint16_t> zeros; // never written: all zero
};

Scratch& threadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

template <typename T> T* room(std::vector<T>& buffer, std::size_t size) {
    if (buffer.size() < size) buffer.resize(size);
    return buffer.data();
}

// Blurs `source` (pictureFormat) into `result` (pictureFormat, the source grown by `grow` on each
// side), 0 < sigma <= directSigmaLimit. Rows are blurred across as the rows down need them, into a
// ring of 2 radius + 2 rows, so that the work stays in the cache; rows down are made two at a time.
void directBlur(const QImage& source, double sigma, BlurEdges edges, int grow, QImage& result, bool vector) {
    const Kernel kernel = smallKernel(sigma);
    const Down down = downPass(kernel);
    const int r = kernel.radius;
    const int span = 2 * r + 2;
    const int width = source.width(), height = source.height();
    const int outWidth = result.width(), outHeight = result.height();
    const bool extended = edges == BlurEdges::extended;
    // Rows across are computed 8 pixels at a time, so their length is rounded up to that.
    const int stepWidth = (outWidth + 7) / 8 * 8;
    const int lanes = 4 * stepWidth;
    // A source row with the pixels past its ends, the first at source column −r − grow; as bytes
    // for the plain code, widened to 16 bits for the vectorised one.
    const int paddedWidth = stepWidth + 2 * r;
    const int before = r + grow;
    Scratch& scratch = threadScratch();
    std::uint32_t* padded = vector ? nullptr : room(scratch.padded, paddedWidth);
    std::uint16_t* wide = vector ? room(scratch.wide, 4 * std::size_t(paddedWidth)) : nullptr;
    std::uint16_t* sums = vector ? nullptr : room(scratch.sums, lanes);
    std::uint16_t* ring = room(scratch.ring, std::size_t(span) * lanes);
    const std::uint16_t* zeros = room(scratch.zeros, lanes);
    std::array<int, 2 * maxRadius + 2> held;
    held.fill(-1);
    std::array<const std::uint16_t*, 2 * maxRadius + 2> rows{};

    const auto across = [&](int y, std::uint16_t* out) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        const std::uint32_t first = extended ? line[0] : 0u, last = extended ? line[width - 1] : 0u;
#if defined(__x86_64__)
        if (vector) {
            widenRow(line, width, before, paddedWidth, first, last, wide);
            return acrossVectorFor(wide, lanes, kernel, out);
        }
#endif
        std::fill_n(padded, before, first);
        std::memcpy(padded + before, line, static_cast<std::size_t>(width) * 4);
        std::fill(padded + before + width, padded + paddedWidth, last);
        acrossPlain(reinterpret_cast<const std::uint8_t*>(padded), lanes, kernel, out);
    };

    for (int y = 0; y < outHeight; y += 2) {
        const int count = std::min(2, outHeight - y);
        for (int t = 0; t < 2 * r + count; ++t) {
            int s = y - grow - r + t;
            if (extended) {
                s = std::clamp(s, 0, height - 1);
            } else if (s < 0 || s >= height) {
                rows[t] = zeros;
                continue;
            }
            const int slot = s % span;
            std::uint16_t* row = ring + static_cast<std::size_t>(slot) * lanes;
            if (held[slot] != s) {
                across(s, row);
                held[slot] = s;
            }
            rows[t] = row;
        }
#if defined(__x86_64__)
        if (vector) {
            if (count == 2) {
                downVectorTwoFor(rows.data(), 4 * outWidth, down, result.scanLine(y), result.scanLine(y + 1));
            } else {
                downVector(rows.data(), 4 * outWidth, down, result.scanLine(y));
            }
            continue;
        }
#endif
        for (int c = 0; c < count; ++c)
            downPlain(rows.data() + c, 4 * outWidth, down, sums, result.scanLine(y + c));
    }
}

// The source in pictureFormat and `into` made ready for the result; false when either is empty.
bool prepare(const QImage& picture, int grow, QImage& source, QImage& into) {
    source = toPictureFormat(picture);
    if (source.isNull()) return false;
    const QSize size(source.width() + 2 * grow, source.height() + 2 * grow);
    if (into.size() != size || into.format() != pictureFormat)
        into = detail::newPicture(size.width(), size.height());
    return !into.isNull();
}

void blurInto(const QImage& picture, double sigma, QImage& into, BlurEdges edges, int grow,
              detail::BlurPath path) {
    grow = std::max(grow, 0);
    QImage source;
    if (!prepare(picture, grow, source, into)) {
        into = QImage();
        return;
    }
    const bool direct = std::isfinite(sigma) && sigma > 0 && sigma <= directSigmaLimit;
    const bool vector = path == detail::BlurPath::vector && vectorBlurAvailable();
    if (direct && (vector || path == detail::BlurPath::plain)) {
        directBlur(source, sigma, edges, grow, into, vector);
        return;
    }
    if (!libraryBlur(source, sigma, edges, grow, into)) into = QImage();
}

} // namespace

QImage gaussianBlur(const QImage& picture, double sigma, BlurEdges edges, int grow) {
    QImage result;
    gaussianBlur(picture, sigma, result, edges, grow);
    return result;
}

void gaussianBlur(const QImage& picture, double sigma, QImage& into, BlurEdges edges, int grow) {
    blurInto(picture, sigma, into, edges, grow, detail::BlurPath::vector);
}

namespace detail {

QImage gaussianBlurBy(BlurPath path, const QImage& picture, double sigma, BlurEdges edges, int grow) {
    QImage result;
    blurInto(picture, sigma, result, edges, grow, path);
    return result;
}

} // namespace detail
} // namespace nembor::image
