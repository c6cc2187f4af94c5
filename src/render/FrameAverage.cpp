#include "render/FrameAverage.h"

#include "platform/image/PictureBuffer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nembor {

namespace {

// Sets the sums of one row to its bytes.
void setRow(std::uint16_t* to, const uchar* from, int bytes) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < bytes; ++i)
        to[i] = from[i];
}

// Adds the bytes of one row to its sums.
void addRow(std::uint16_t* to, const uchar* from, int bytes) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        auto* low = reinterpret_cast<__m128i*>(to + i);
        auto* high = reinterpret_cast<__m128i*>(to + i + 8);
        _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(v, zero)));
    }
#endif
    for (; i < bytes; ++i)
        to[i] = std::uint16_t(to[i] + from[i]);
}

// Sets one row's bytes to the rounded means of its sums, (sum + count / 2) / count: as
// ⌊(n + ½) · (1 / count)⌋ for n = sum + count / 2 below 2¹⁶, which a float holds exactly and whose
// quotient lies at least ½ / count (more than the product's rounding) from the next integer.
void meanRow(uchar* to, const std::uint16_t* from, int bytes, int count) {
    const unsigned half = unsigned(count) / 2;
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i offset = _mm_set1_epi16(short(half));
    const __m128 reciprocal = _mm_set1_ps(1.0f / float(count));
    const __m128 halfOne = _mm_set1_ps(0.5f);
    const auto quotients = [&](__m128i n) {
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(n), halfOne), reciprocal));
    };
    for (; i + 16 <= bytes; i += 16) {
        const __m128i a = _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), offset);
        const __m128i b =
            _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8)), offset);
        const __m128i lowWords =
            _mm_packs_epi32(quotients(_mm_unpacklo_epi16(a, zero)), quotients(_mm_unpackhi_epi16(a, zero)));
        const __m128i highWords =
            _mm_packs_epi32(quotients(_mm_unpacklo_epi16(b, zero)), quotients(_mm_unpackhi_epi16(b, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(lowWords, highWords));
    }
#endif
    for (; i < bytes; ++i)
        to[i] = uchar((from[i] + half) / unsigned(count));
}

} // namespace

FrameAverage::FrameAverage(QSize frameSize, std::vector<std::uint16_t>& buffer)
    : size(frameSize), sums(buffer) {
    sums.resize(std::size_t(frameSize.width()) * frameSize.height() * 4);
}

void FrameAverage::add(const QImage& frame) {
    const int rowBytes = size.width() * 4;
    for (int y = 0; y < size.height(); ++y) {
        std::uint16_t* to = sums.data() + std::size_t(y) * rowBytes;
        // The first frame sets the sums: the buffer holds whatever an earlier frame left.
        if (count == 0)
            setRow(to, frame.constScanLine(y), rowBytes);
        else
            addRow(to, frame.constScanLine(y), rowBytes);
    }
    ++count;
}
QImage FrameAverage::result() const {
    QImage out(size, image::pictureFormat);
    if (out.isNull() || count < 1) return out;
    const int rowBytes = size.width() * 4;
    for (int y = 0; y < size.height(); ++y)
        meanRow(out.scanLine(y), sums.data() + std::size_t(y) * rowBytes, rowBytes, count);
    return out;
}

} // namespace nembor
