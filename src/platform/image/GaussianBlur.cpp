#include "platform/image/GaussianBlur.h"

#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace nembor::image {
namespace {

// Above this sigma the blur runs on a downscaled copy.
constexpr double directSigmaLimit = 3.0;
// The sigma, in pixels of the downscaled copy, that the downscale factor aims at.
constexpr double downscaledSigma = 2.5;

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

} // namespace

QImage gaussianBlur(const QImage& picture, double sigma, BlurEdges edges, int grow) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return {};
    grow = std::max(grow, 0);
    QImage result = detail::newPicture(source.width() + 2 * grow, source.height() + 2 * grow);
    if (result.isNull()) return {};
    const int border = borderType(edges);
    try {
        const cv::Mat input = detail::constMatView(source);
        cv::Mat output = detail::matView(result);
        cv::Mat work = input;
        if (grow > 0) {
            if (!std::isfinite(sigma) || sigma <= 0) {
                cv::copyMakeBorder(input, output, grow, grow, grow, grow, border, cv::Scalar::all(0));
                return result;
            }
            cv::copyMakeBorder(input, work, grow, grow, grow, grow, border, cv::Scalar::all(0));
        } else if (!std::isfinite(sigma) || sigma <= 0) {
            input.copyTo(output);
            return result;
        }
        if (sigma <= directSigmaLimit) {
            cv::GaussianBlur(work, output, cv::Size(0, 0), sigma, sigma, border);
        } else {
            blurDownscaled(work, output, sigma, border);
        }
    } catch (const cv::Exception&) {
        return {};
    }
    return result;
}

} // namespace nembor::image
