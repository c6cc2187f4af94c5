#include "platform/image/Pixellate.h"

#include "platform/image/MatView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nembor::image {
namespace {

// For each of `count` pixels along an axis, the index of its block, counted from 0 at the block
// of the first pixel.
std::vector<int> blockIndices(int count, double blockSize, double anchor) {
    std::vector<int> indices(static_cast<size_t>(count));
    const double first = std::floor((0.5 - anchor) / blockSize);
    for (int i = 0; i < count; ++i)
        indices[static_cast<size_t>(i)] =
            static_cast<int>(std::floor((i + 0.5 - anchor) / blockSize) - first);
    return indices;
}

// Where each block starts along an axis, plus the end.
std::vector<int> blockStarts(const std::vector<int>& indices) {
    std::vector<int> starts{0};
    for (size_t i = 1; i < indices.size(); ++i)
        if (indices[i] != indices[i - 1]) starts.push_back(static_cast<int>(i));
    starts.push_back(static_cast<int>(indices.size()));
    return starts;
}

} // namespace

QImage pixellate(const QImage& picture, double blockSize, QPointF anchor) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return {};
    if (!std::isfinite(blockSize) || blockSize < 1 || !std::isfinite(anchor.x()) ||
        !std::isfinite(anchor.y()))
        return source;
    const int width = source.width();
    const int height = source.height();
    const std::vector<int> columns = blockStarts(blockIndices(width, blockSize, anchor.x()));
    const std::vector<int> rows = blockStarts(blockIndices(height, blockSize, anchor.y()));
    QImage result = detail::newPicture(width, height);
    if (result.isNull()) return {};
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const size_t blockColumns = columns.size() - 1;
    cv::parallel_for_(cv::Range(0, static_cast<int>(rows.size()) - 1), [&](const cv::Range& range) {
        std::vector<uint64_t> sums(4 * blockColumns);
        for (int r = range.start; r < range.end; ++r) {
            const int top = rows[static_cast<size_t>(r)];
            const int bottom = rows[static_cast<size_t>(r) + 1];
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = top; y < bottom; ++y) {
                const uchar* line = source.constScanLine(y);
                for (size_t b = 0; b < blockColumns; ++b) {
                    uint64_t* s = &sums[4 * b];
                    for (int x = columns[b]; x < columns[b + 1]; ++x) {
                        const uchar* p = line + 4 * x;
                        s[0] += p[0];
                        s[1] += p[1];
                        s[2] += p[2];
                        s[3] += p[3];
                    }
                }
            }
            for (size_t b = 0; b < blockColumns; ++b) {
                const uint64_t count = static_cast<uint64_t>(columns[b + 1] - columns[b]) * (bottom - top);
                uchar mean[4];
                for (int c = 0; c < 4; ++c)
                    mean[c] = static_cast<uchar>((sums[4 * b + c] + count / 2) / count);
                for (int y = top; y < bottom; ++y) {
                    uchar* out = bits + y * stride;
                    for (int x = columns[b]; x < columns[b + 1]; ++x)
                        std::copy(mean, mean + 4, out + 4 * x);
                }
            }
        }
    });
    return result;
}

} // namespace nembor::image
