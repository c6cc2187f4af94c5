#include "platform/image/ColorMatrix.h"

#include "platform/image/MatView.h"

#include <algorithm>
#include <cmath>

namespace nembor::image {

ColorMatrix ColorMatrix::alphaScaled(double factor) {
    ColorMatrix m;
    m.alpha = {0, 0, 0, factor};
    return m;
}

ColorMatrix ColorMatrix::allScaled(double factor) {
    ColorMatrix m;
    m.red = {factor, 0, 0, 0};
    m.green = {0, factor, 0, 0};
    m.blue = {0, 0, factor, 0};
    m.alpha = {0, 0, 0, factor};
    return m;
}

ColorMatrix ColorMatrix::silhouette(const QColor& color, double alphaFactor) {
    ColorMatrix m;
    m.red = {0, 0, 0, 0};
    m.green = {0, 0, 0, 0};
    m.blue = {0, 0, 0, 0};
    m.alpha = {0, 0, 0, alphaFactor};
    m.bias = {color.redF(), color.greenF(), color.blueF(), 0};
    return m;
}

ColorMatrix ColorMatrix::colorControls(double saturation, double brightness, double contrast) {
    // c' = ((S c + (1 - S) luma) + brightness - 0.5) * contrast + 0.5, all linear in c.
    constexpr std::array<double, 3> luma{0.2126, 0.7152, 0.0722};
    ColorMatrix m;
    std::array<std::array<double, 4>*, 3> rows{&m.red, &m.green, &m.blue};
    for (int i = 0; i < 3; ++i) {
        auto& row = *rows[static_cast<size_t>(i)];
        for (int j = 0; j < 3; ++j) {
            const double s = (i == j ? saturation : 0.0) + (1 - saturation) * luma[static_cast<size_t>(j)];
            row[static_cast<size_t>(j)] = s * contrast;
        }
        row[3] = 0;
        m.bias[static_cast<size_t>(i)] = (brightness - 0.5) * contrast + 0.5;
    }
    return m;
}

namespace {

bool isIdentityColour(const ColorMatrix& m) {
    return m.red == std::array<double, 4>{1, 0, 0, 0} && m.green == std::array<double, 4>{0, 1, 0, 0} &&
           m.blue == std::array<double, 4>{0, 0, 1, 0} && m.bias == std::array<double, 4>{0, 0, 0, 0};
}

bool isAlphaOnly(const std::array<double, 4>& row) {
    return row[0] == 0 && row[1] == 0 && row[2] == 0;
}

// Premultiplied channels scaled by per-channel factors, each in 0..1 (B, G, R, A order).
QImage scaledChannels(const QImage& source, const cv::Scalar& factors) {
    QImage result = detail::newPicture(source.width(), source.height());
    if (result.isNull()) return {};
    cv::Mat output = detail::matView(result);
    if (factors[0] == factors[3] && factors[1] == factors[3] && factors[2] == factors[3])
        detail::constMatView(source).convertTo(output, CV_8UC4, factors[3]);
    else
        cv::multiply(detail::constMatView(source), factors, output, 1.0, CV_8UC4);
    return result;
}

QImage generalMatrix(const QImage& source, const ColorMatrix& m) {
    QImage result = detail::newPicture(source.width(), source.height());
    if (result.isNull()) return {};
    const float rows[4][5] = {
        {float(m.red[0]), float(m.red[1]), float(m.red[2]), float(m.red[3]), float(m.bias[0])},
        {float(m.green[0]), float(m.green[1]), float(m.green[2]), float(m.green[3]), float(m.bias[1])},
        {float(m.blue[0]), float(m.blue[1]), float(m.blue[2]), float(m.blue[3]), float(m.bias[2])},
        {float(m.alpha[0]), float(m.alpha[1]), float(m.alpha[2]), float(m.alpha[3]), float(m.bias[3])},
    };
    const int width = source.width();
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    cv::parallel_for_(cv::Range(0, source.height()), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            const uchar* in = source.constScanLine(y);
            uchar* out = bits + y * stride;
            for (int x = 0; x < width; ++x, in += 4, out += 4) {
                const float a = in[3] / 255.0f;
                const float inverse = in[3] ? 1.0f / in[3] : 0.0f;
                const float v[4] = {in[2] * inverse, in[1] * inverse, in[0] * inverse, a};
                float o[4];
                for (int i = 0; i < 4; ++i) {
                    const float* row = rows[i];
                    o[i] = std::clamp(row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * v[3] + row[4],
                                      0.0f, 1.0f);
                }
                const float alpha255 = o[3] * 255.0f;
                out[3] = static_cast<uchar>(std::lround(alpha255));
                out[2] = static_cast<uchar>(std::lround(o[0] * alpha255));
                out[1] = static_cast<uchar>(std::lround(o[1] * alpha255));
                out[0] = static_cast<uchar>(std::lround(o[2] * alpha255));
            }
        }
    });
    return result;
}

} // namespace

QImage applyColorMatrix(const QImage& picture, const ColorMatrix& m) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return {};
    const double f = m.alpha[3];
    const bool scaledAlpha = isAlphaOnly(m.alpha) && m.bias[3] == 0 && f >= 0 && f <= 1;
    try {
        if (scaledAlpha && isIdentityColour(m)) {
            // Straight colour kept, alpha times f: premultiplied, every channel times f.
            return scaledChannels(source, cv::Scalar::all(f));
        }
        if (scaledAlpha && m.bias == std::array<double, 4>{0, 0, 0, 0} &&
            m.red == std::array<double, 4>{f, 0, 0, 0} && m.green == std::array<double, 4>{0, f, 0, 0} &&
            m.blue == std::array<double, 4>{0, 0, f, 0}) {
            // Straight colour and alpha both times f: premultiplied colour times f squared.
            return scaledChannels(source, cv::Scalar(f * f, f * f, f * f, f));
        }
        if (scaledAlpha && isAlphaOnly(m.red) && isAlphaOnly(m.green) && isAlphaOnly(m.blue) &&
            m.red[3] == 0 && m.green[3] == 0 && m.blue[3] == 0) {
            // One colour everywhere with alpha times f: the colour premultiplied by the new alpha.
            const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
            QImage result = detail::newPicture(source.width(), source.height());
            if (result.isNull()) return {};
            cv::Mat output = detail::matView(result);
            cv::Mat alpha;
            cv::extractChannel(detail::constMatView(source), alpha, 3);
            const cv::Mat channels[4] = {alpha * (unit(m.bias[2]) * f), alpha * (unit(m.bias[1]) * f),
                                         alpha * (unit(m.bias[0]) * f), alpha * f};
            cv::merge(channels, 4, output);
            return result;
        }
        return generalMatrix(source, m);
    } catch (const cv::Exception&) {
        return {};
    }
}

} // namespace nembor::image
