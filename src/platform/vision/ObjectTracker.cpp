#include "platform/vision/ObjectTracker.h"

#include "platform/vision/FrameMats.h"

#include <opencv2/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

using vision::detail::bgrOf;
using vision::detail::grayOf;

// Whether two boxes (fractions) cover the same pixels of a frame of this size.
bool samePixels(const QRectF& a, const QRectF& b, const cv::Size& size) {
    return vision::detail::pixelRect(a, size) == vision::detail::pixelRect(b, size);
}

// Grey patches that vary by less than this (standard deviation, levels of 255) are plain.
constexpr double flatDeviation = 2.0;

// How much `patch` looks like `reference` (same size, 8-bit grey): the correlation of their
// deviations from their means, clamped to 0...1. A flat reference has no pattern to correlate;
// there the mean brightness decides.
double likeness(const cv::Mat& patch, const cv::Mat& reference) {
    cv::Scalar patchMean, patchDeviation, referenceMean, referenceDeviation;
    cv::meanStdDev(patch, patchMean, patchDeviation);
    cv::meanStdDev(reference, referenceMean, referenceDeviation);
    if (referenceDeviation[0] < flatDeviation || patchDeviation[0] < flatDeviation) {
        if (referenceDeviation[0] >= flatDeviation || patchDeviation[0] >= flatDeviation) return 0;
        return std::clamp(1 - std::abs(patchMean[0] - referenceMean[0]) / 32, 0.0, 1.0);
    }
    cv::Mat result;
    cv::matchTemplate(patch, reference, result, cv::TM_CCOEFF_NORMED);
    const double r = result.at<float>(0, 0);
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

// The grey patches of two boxes (fractions) that show the same part of their boxes: the part that
// both frames show, so that a box reaching past its frame's edge is compared on what is inside.
// Empty when that part is less than 2 × 2 pixels in either frame.
std::pair<cv::Mat, cv::Mat> grayPatches(const QImage& frameA, const QRectF& boxA, const QImage& frameB,
                                        const QRectF& boxB) {
    if (frameA.isNull() || frameB.isNull()) return {};
    const cv::Rect a = vision::detail::pixelRect(boxA, cv::Size(frameA.width(), frameA.height()));
    const cv::Rect b = vision::detail::pixelRect(boxB, cv::Size(frameB.width(), frameB.height()));
    if (a.width < 2 || a.height < 2 || b.width < 2 || b.height < 2) return {};
    // The part of a box inside its frame, as fractions of the box.
    const auto shown = [](const cv::Rect& r, const QImage& frame) {
        const cv::Rect in = r & cv::Rect(0, 0, frame.width(), frame.height());
        if (in.empty()) return QRectF();
        return QRectF(double(in.x - r.x) / r.width, double(in.y - r.y) / r.height, double(in.width) / r.width,
                      double(in.height) / r.height);
    };
    const QRectF common = shown(a, frameA) & shown(b, frameB);
    if (common.isEmpty()) return {};
    const auto patch = [&common](const cv::Rect& r, const QImage& frame) -> cv::Mat {
        const int x0 = r.x + int(std::lround(common.left() * r.width));
        const int y0 = r.y + int(std::lround(common.top() * r.height));
        const int x1 = r.x + int(std::lround(common.right() * r.width));
        const int y1 = r.y + int(std::lround(common.bottom() * r.height));
        const cv::Rect in =
            cv::Rect(x0, y0, x1 - x0, y1 - y0) & cv::Rect(0, 0, frame.width(), frame.height());
        if (in.width < 2 || in.height < 2) return {};
        return grayOf(bgrOf(frame.copy(in.x, in.y, in.width, in.height)));
    };
    cv::Mat pa = patch(a, frameA);
    cv::Mat pb = patch(b, frameB);
    if (pa.empty() || pb.empty()) return {};
    return {pa, pb};
}

// Both patches reduced to one small common size: the smaller of their sizes, reduced until its
// longer side is at most 16 pixels, but not below 4 pixels on its shorter side (a field's or a
// bar's box is long and low). Coarse enough that a patch found a pixel or two off still matches
// (text and thin lines would not), fine enough to tell one kind of content from another.
std::pair<cv::Mat, cv::Mat> reduced(const cv::Mat& a, const cv::Mat& b) {
    constexpr int longSide = 16;
    constexpr int shortSide = 4;
    const int width = std::min(a.cols, b.cols);
    const int height = std::min(a.rows, b.rows);
    const double scale = std::min(1.0, std::max(double(longSide) / std::max(width, height),
                                                double(shortSide) / std::min(width, height)));
    const cv::Size common(std::max(2, int(std::lround(width * scale))),
                          std::max(2, int(std::lround(height * scale))));
    cv::Mat smallA, smallB;
    cv::resize(a, smallA, common, 0, 0, cv::INTER_AREA);
    cv::resize(b, smallB, common, 0, 0, cv::INTER_AREA);
    return {smallA, smallB};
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

    cv::Point shownOffset; // where the part the tracker follows lies in the box (past an edge)

    bool restart(const cv::Mat& bgr, const QRectF& box) {
        const cv::Rect whole = vision::detail::pixelRect(box, bgr.size());
        const cv::Rect r = whole & cv::Rect(0, 0, bgr.cols, bgr.rows);
        if (r.width < 2 || r.height < 2) return false;
        shownOffset = r.tl() - whole.tl();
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

    // The part of the chosen content that a box of its size at `at` shows inside the frame, in the
    // reference's pixels (empty when less than 2 × 2 pixels).
    cv::Rect shownPart(const cv::Mat& gray, const cv::Point& at) const {
        const cv::Rect box(at, reference.size());
        const cv::Rect in = box & cv::Rect(0, 0, gray.cols, gray.rows);
        if (in.width < 2 || in.height < 2) return {};
        return cv::Rect(in.x - at.x, in.y - at.y, in.width, in.height);
    }

    // The tracker's answer moved to where the chosen content matches best within a few pixels,
    // which removes the tracker's jitter, with the likeness there. A box that reaches past the
    // frame's edge is matched on the part of the content the frame shows.
    std::pair<cv::Rect, double> refined(const cv::Mat& gray, const cv::Rect& found) const {
        const cv::Rect at(found.tl(), reference.size());
        const cv::Rect part = shownPart(gray, at.tl());
        if (part.empty()) return {at, 0.0};
        const cv::Mat shown = reference(part);
        const cv::Rect frame(0, 0, gray.cols, gray.rows);
        const int margin = std::max(6, int(0.2 * std::max(reference.cols, reference.rows)));
        const cv::Rect search = cv::Rect(at.x + part.x - margin, at.y + part.y - margin,
                                         part.width + 2 * margin, part.height + 2 * margin) &
                                frame;
        cv::Scalar mean, deviation;
        cv::meanStdDev(shown, mean, deviation);
        if (deviation[0] < flatDeviation || search.width < part.width || search.height < part.height)
            return {at, likeness(gray(cv::Rect(at.tl() + part.tl(), part.size())), shown)};
        cv::Mat scores;
        cv::matchTemplate(gray(search), shown, scores, cv::TM_CCOEFF_NORMED);
        double best = 0;
        cv::Point where;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
        if (!std::isfinite(best)) return {at, 0.0};
        return {cv::Rect(search.tl() + where - part.tl(), reference.size()), std::clamp(best, 0.0, 1.0)};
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
    s.shownOffset = {}; // a box chosen past the frame's edge is followed as the part inside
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
    if (s.returnedValid && samePixels(lastAccepted, s.returnedBox, s.returnedFrame.size())) {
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
    const auto [box, confidence] = s.refined(grayOf(bgr), cv::Rect(found.tl() - s.shownOffset, found.size()));
    TrackedObject out{vision::detail::fractionRect(box, bgr.size()), confidence};
    s.returnedFrame = bgr;
    s.returnedBox = out.box;
    s.returnedValid = true;
    return out;
}

double contentLikeness(const QImage& frameA, const QRectF& boxA, const QImage& frameB, const QRectF& boxB) {
    const auto [a, b] = grayPatches(frameA, boxA, frameB, boxB);
    if (a.empty()) return 0;
    const auto [smallA, smallB] = reduced(a, b);
    return likeness(smallA, smallB);
}

bool isPlain(const QImage& frame, const QRectF& box) {
    const auto [patch, same] = grayPatches(frame, box, frame, box);
    if (patch.empty()) return true;
    const auto [small, unused] = reduced(patch, same);
    cv::Scalar mean, deviation;
    cv::meanStdDev(small, mean, deviation);
    return deviation[0] < flatDeviation;
}

} // namespace nembor
