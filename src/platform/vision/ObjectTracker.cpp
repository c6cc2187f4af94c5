#include "platform/vision/ObjectTracker.h"

#include "platform/vision/FrameMats.h"

#include <opencv2/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

using vision::detail::bgrOf;
using vision::detail::grayOf;

bool sameBox(const QRectF& a, const QRectF& b) {
    constexpr double e = 1e-9;
    return std::abs(a.x() - b.x()) <= e && std::abs(a.y() - b.y()) <= e &&
           std::abs(a.width() - b.width()) <= e && std::abs(a.height() - b.height()) <= e;
}

// How much `patch` looks like `reference` (same size, 8-bit grey): the correlation of their
// deviations from their means, clamped to 0...1. A flat reference has no pattern to correlate;
// there the mean brightness decides.
double likeness(const cv::Mat& patch, const cv::Mat& reference) {
    cv::Scalar patchMean, patchDeviation, referenceMean, referenceDeviation;
    cv::meanStdDev(patch, patchMean, patchDeviation);
    cv::meanStdDev(reference, referenceMean, referenceDeviation);
    constexpr double flat = 2.0;
    if (referenceDeviation[0] < flat || patchDeviation[0] < flat) {
        if (referenceDeviation[0] >= flat || patchDeviation[0] >= flat) return 0;
        return std::clamp(1 - std::abs(patchMean[0] - referenceMean[0]) / 32, 0.0, 1.0);
    }
    cv::Mat result;
    cv::matchTemplate(patch, reference, result, cv::TM_CCOEFF_NORMED);
    const double r = result.at<float>(0, 0);
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

// The grey patch that a box (fractions) holds of a frame; empty when that is less than 2 × 2 pixels.
cv::Mat grayPatch(const QImage& frame, const QRectF& box) {
    if (frame.isNull()) return {};
    const cv::Rect r = vision::detail::pixelRect(box, cv::Size(frame.width(), frame.height())) &
                       cv::Rect(0, 0, frame.width(), frame.height());
    if (r.width < 2 || r.height < 2) return {};
    return grayOf(bgrOf(frame.copy(r.x, r.y, r.width, r.height)));
}

} // namespace

struct ObjectTracker::State {
    cv::Ptr<cv::Tracker> tracker;
    cv::Mat reference; // grey patch of the content first chosen
    // The frame and box of the answer last accepted, and of the answer last returned.
    cv::Mat acceptedFrame;
    QRectF acceptedBox;
    cv::Mat returnedFrame;
    QRectF returnedBox;
    bool returnedValid = false;

    bool restart(const cv::Mat& bgr, const QRectF& box) {
        const cv::Rect r = vision::detail::pixelRect(box, bgr.size()) & cv::Rect(0, 0, bgr.cols, bgr.rows);
        if (r.width < 2 || r.height < 2) return false;
        try {
            cv::TrackerCSRT::Params params;
            params.psr_threshold = 0.02f; // answer even when unsure: the likeness decides
            // The box keeps its size: over the plain backgrounds of screen recordings the scale
            // estimate drifts smaller, which would uncover the edges of what the area hides. One
            // scale, a 100-px template, grey and gradient features and no foreground mask keep a
            // step at a few milliseconds (the defaults cost a hundred and more).
            params.scale_step = 1.0f;
            params.number_of_scales = 1;
            params.template_size = 100;
            params.use_segmentation = false;
            params.use_color_names = false;
            tracker = cv::TrackerCSRT::create(params);
            tracker->init(bgr, r);
        } catch (const cv::Exception&) {
            tracker.reset();
            return false;
        }
        return true;
    }

    double confidence(const cv::Mat& gray, const cv::Rect& found) const {
        const cv::Rect inside = found & cv::Rect(0, 0, gray.cols, gray.rows);
        if (inside.width < 1 || inside.height < 1 || reference.empty()) return 0;
        cv::Mat patch;
        cv::resize(gray(inside), patch, reference.size(), 0, 0, cv::INTER_AREA);
        return likeness(patch, reference);
    }

    // The tracker's answer moved to where the chosen content matches best within a few pixels,
    // which removes the tracker's jitter, with the likeness there.
    std::pair<cv::Rect, double> refined(const cv::Mat& gray, const cv::Rect& found) const {
        const cv::Rect frame(0, 0, gray.cols, gray.rows);
        const int margin = std::max(6, int(0.2 * std::max(reference.cols, reference.rows)));
        const cv::Rect at(found.x, found.y, reference.cols, reference.rows);
        const cv::Rect search =
            cv::Rect(at.x - margin, at.y - margin, at.width + 2 * margin, at.height + 2 * margin) & frame;
        cv::Scalar mean, deviation;
        cv::meanStdDev(reference, mean, deviation);
        if (deviation[0] < 2.0 || search.width < reference.cols || search.height < reference.rows)
            return {found, confidence(gray, found)};
        cv::Mat scores;
        cv::matchTemplate(gray(search), reference, scores, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point where;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
        if (!std::isfinite(best)) return {found, 0.0};
        return {cv::Rect(search.x + where.x, search.y + where.y, reference.cols, reference.rows),
                std::clamp(best, 0.0, 1.0)};
    }
};

ObjectTracker::ObjectTracker() : state_(std::make_unique<State>()) {}
ObjectTracker::ObjectTracker(ObjectTracker&&) noexcept = default;
ObjectTracker& ObjectTracker::operator=(ObjectTracker&&) noexcept = default;
ObjectTracker::~ObjectTracker() = default;

bool ObjectTracker::start(const QImage& frame, const QRectF& box) {
    State& s = *state_;
    s.tracker.reset();
    if (frame.isNull()) return false;
    const cv::Mat bgr = bgrOf(frame);
    if (!s.restart(bgr, box)) return false;
    const cv::Rect r = vision::detail::pixelRect(box, bgr.size()) & cv::Rect(0, 0, bgr.cols, bgr.rows);
    s.reference = grayOf(bgr)(r).clone();
    s.acceptedFrame = bgr;
    s.acceptedBox = box;
    s.returnedFrame = bgr;
    s.returnedBox = box;
    s.returnedValid = true;
    return true;
}

bool ObjectTracker::isStarted() const {
    return !state_->reference.empty();
}

std::optional<TrackedObject> ObjectTracker::track(const QImage& frame, const QRectF& lastAccepted) {
    State& s = *state_;
    if (s.reference.empty() || frame.isNull()) return std::nullopt;
    if (s.returnedValid && sameBox(lastAccepted, s.returnedBox)) {
        s.acceptedFrame = s.returnedFrame;
        s.acceptedBox = s.returnedBox;
    } else if (!s.restart(s.acceptedFrame, lastAccepted)) {
        // (The last answer was not taken: the search starts again from the accepted box.)
        s.returnedValid = false;
        return std::nullopt;
    }
    const cv::Mat bgr = bgrOf(frame);
    s.returnedValid = false;
    if (!s.tracker) return std::nullopt;
    cv::Rect found;
    try {
        if (!s.tracker->update(bgr, found)) {
            s.tracker.reset();
            return std::nullopt;
        }
    } catch (const cv::Exception&) {
        s.tracker.reset();
        return std::nullopt;
    }
    const auto [box, confidence] = s.refined(grayOf(bgr), found);
    TrackedObject out{vision::detail::fractionRect(box, bgr.size()), confidence};
    s.returnedFrame = bgr;
    s.returnedBox = out.box;
    s.returnedValid = true;
    return out;
}

double contentLikeness(const QImage& frameA, const QRectF& boxA, const QImage& frameB, const QRectF& boxB) {
    const cv::Mat a = grayPatch(frameA, boxA);
    const cv::Mat b = grayPatch(frameB, boxB);
    if (a.empty() || b.empty()) return 0;
    // The smaller of the two sizes, reduced until its longer side is at most 16 pixels: coarse
    // enough that a patch found a pixel or two off still matches (text and thin lines would
    // not), fine enough to tell one kind of content from another.
    constexpr int side = 16;
    const int width = std::min(a.cols, b.cols);
    const int height = std::min(a.rows, b.rows);
    const double scale = std::min(1.0, double(side) / std::max(width, height));
    const cv::Size common(std::max(2, int(std::lround(width * scale))),
                          std::max(2, int(std::lround(height * scale))));
    cv::Mat smallA, smallB;
    cv::resize(a, smallA, common, 0, 0, cv::INTER_AREA);
    cv::resize(b, smallB, common, 0, 0, cv::INTER_AREA);
    return likeness(smallA, smallB);
}

} // namespace nembor
