#include "platform/vision/ObjectTracker.h"

#include "platform/vision/FrameMats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nembor {

namespace {

using vision::detail::bgrOf;
using vision::detail::grayOf;

// How many places of the coarse pass over the whole frame are scored again at the frame's scale.
constexpr int coarseCandidates = 12;

// Grey patches that vary by less than this (standard deviation, levels of 255) are plain.
constexpr double flatDeviation = 2.0;

// Each row of a grey patch less its own mean (as 64-bit floats). What is left tells one line of
// text from another: the band that every line of text makes, brighter or darker than the rows
// above and below it, is gone, and what stays is where the letters' strokes lie along the row.
cv::Mat rowResidual(const cv::Mat& gray) {
    cv::Mat f;
    gray.convertTo(f, CV_64F);
    cv::Mat means;
    cv::reduce(f, means, 1, cv::REDUCE_AVG, CV_64F);
    return f - cv::repeat(means, 1, f.cols);
}

// A grey picture softened a little, so that content found half a pixel off, or through the blur
// of a compressed movie, still matches where its strokes lie.
cv::Mat softened(const cv::Mat& gray) {
    constexpr double sigma = 0.8;
    cv::Mat out;
    cv::GaussianBlur(gray, out, cv::Size(3, 3), sigma, sigma, cv::BORDER_REPLICATE);
    return out;
}

// The standard deviation of a patch, in levels of 255.
double deviationOf(const cv::Mat& m) {
    cv::Scalar mean, deviation;
    cv::meanStdDev(m, mean, deviation);
    return deviation[0];
}

// The correlation of two patches of one size, clamped to 0...1 (0 where either does not vary).
double correlation(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat fa, fb;
    a.convertTo(fa, CV_64F);
    b.convertTo(fb, CV_64F);
    fa -= cv::mean(fa);
    fb -= cv::mean(fb);
    const double norms = std::sqrt(fa.dot(fa) * fb.dot(fb));
    if (norms <= 0) return 0;
    const double r = fa.dot(fb) / norms;
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

// How much `patch` looks like `reference` (same size, 8-bit grey), 0 to 1: the correlation of
// their rows' deviations from the rows' means (rowResidual). A plain reference has no pattern to
// correlate; there the mean brightness decides. One whose rows are each plain (level bands, a
// bar) is compared whole.
double likeness(const cv::Mat& patch, const cv::Mat& reference) {
    cv::Scalar patchMean, patchDeviation, referenceMean, referenceDeviation;
    cv::meanStdDev(patch, patchMean, patchDeviation);
    cv::meanStdDev(reference, referenceMean, referenceDeviation);
    if (referenceDeviation[0] < flatDeviation || patchDeviation[0] < flatDeviation) {
        if (referenceDeviation[0] >= flatDeviation || patchDeviation[0] >= flatDeviation) return 0;
        return std::clamp(1 - std::abs(patchMean[0] - referenceMean[0]) / 32, 0.0, 1.0);
    }
    const cv::Mat patchRows = rowResidual(softened(patch));
    const cv::Mat referenceRows = rowResidual(softened(reference));
    const bool patchBands = deviationOf(patchRows) < flatDeviation;
    const bool referenceBands = deviationOf(referenceRows) < flatDeviation;
    if (patchBands || referenceBands) return patchBands && referenceBands ? correlation(patch, reference) : 0;
    return correlation(patchRows, referenceRows);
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
    // Rounding may leave the two a pixel apart in size: both keep their common top-left part.
    const cv::Rect same(0, 0, std::min(pa.cols, pb.cols), std::min(pa.rows, pb.rows));
    return {pa(same), pb(same)};
}

// Both patches reduced to at most 16 pixels on the longer side, but not below 4 pixels on the
// shorter side (a field's or a bar's box is long and low).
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

// One place the content could lie (the top-left corner of the reference, frame pixels) with its
// score.
struct Place {
    cv::Point at;
    double score = -1;
};

// The likeness (as `likeness` scores it) of `templ` at every place of `image` (both 8-bit grey),
// clamped to 0...1; 0 where the rows of the place hardly vary. The rows' means drop out of the
// products with the template's row residual, so the numerator is a plain cross-correlation; the
// place's residual energy is its sum of squares less each row's squared sum over its width.
cv::Mat scoresOf(const cv::Mat& image, const cv::Mat& templ) {
    const cv::Mat residual = rowResidual(softened(templ));
    const double templNorm = std::sqrt(residual.dot(residual));
    cv::Mat image32, residual32;
    image.convertTo(image32, CV_32F);
    residual.convertTo(residual32, CV_32F);
    cv::Mat products;
    cv::matchTemplate(image32, residual32, products, cv::TM_CCORR);
    const cv::Size places = products.size();

    cv::Mat image64;
    image.convertTo(image64, CV_64F);
    const cv::Point corner(0, 0);
    cv::Mat squares, rowSums, rowSquares;
    cv::boxFilter(image64.mul(image64), squares, CV_64F, templ.size(), corner, false, cv::BORDER_CONSTANT);
    cv::boxFilter(image64, rowSums, CV_64F, cv::Size(templ.cols, 1), corner, false, cv::BORDER_CONSTANT);
    cv::boxFilter(rowSums.mul(rowSums), rowSquares, CV_64F, cv::Size(1, templ.rows), corner, false,
                  cv::BORDER_CONSTANT);
    const double least = flatDeviation * flatDeviation * templ.cols * templ.rows;
    cv::Mat scores(places, CV_32F);
    for (int y = 0; y < places.height; ++y) {
        const auto* p = products.ptr<float>(y);
        const auto* s = squares.ptr<double>(y);
        const auto* r = rowSquares.ptr<double>(y);
        auto* out = scores.ptr<float>(y);
        for (int x = 0; x < places.width; ++x) {
            const double energy = s[x] - r[x] / templ.cols;
            const double score =
                energy >= least && templNorm > 0 ? p[x] / (templNorm * std::sqrt(energy)) : 0;
            out[x] = float(std::isfinite(score) ? std::clamp(score, 0.0, 1.0) : 0.0);
        }
    }
    return scores;
}

// Keeps the best and, apart, the best place away from it: places a peak's half-size apart or more.
struct Peaks {
    cv::Size apart;
    std::vector<Place> all; // every candidate kept: the best of each map and of each edge strip

    void add(const cv::Mat& scores, const cv::Point& origin) {
        if (scores.empty()) return;
        double best = 0;
        cv::Point where;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
        all.push_back(Place{origin + where, best});
        // The best place away from it in the same map.
        const cv::Rect near(where.x - apart.width + 1, where.y - apart.height + 1, 2 * apart.width - 1,
                            2 * apart.height - 1);
        cv::Mat mask(scores.size(), CV_8U, cv::Scalar(255));
        mask(near & cv::Rect(0, 0, scores.cols, scores.rows)).setTo(0);
        if (cv::countNonZero(mask) == 0) return;
        double second = 0;
        cv::Point secondWhere;
        cv::minMaxLoc(scores, nullptr, &second, nullptr, &secondWhere, mask);
        all.push_back(Place{origin + secondWhere, second});
    }

    bool isApart(const cv::Point& a, const cv::Point& b) const {
        return std::abs(a.x - b.x) >= apart.width || std::abs(a.y - b.y) >= apart.height;
    }
};

} // namespace

struct ObjectTracker::State {
    cv::Mat reference;   // the grey content started from: the part of the box inside the frame
    cv::Point offset;    // where the reference lies in the box
    cv::Size frameSize;  // of the frame started from
    bool isFlat = false; // each row of the reference is plain: nothing to find along it
};

ObjectTracker::ObjectTracker() : state_(std::make_unique<State>()) {}
ObjectTracker::ObjectTracker(ObjectTracker&&) noexcept = default;
ObjectTracker& ObjectTracker::operator=(ObjectTracker&&) noexcept = default;
ObjectTracker::~ObjectTracker() = default;

bool ObjectTracker::start(const QImage& frame, const QRectF& box) {
    State& s = *state_;
    s.reference.release();
    if (frame.isNull()) return false;
    const cv::Size size(frame.width(), frame.height());
    const cv::Rect whole = vision::detail::pixelRect(box, size);
    const cv::Rect r = whole & cv::Rect(0, 0, size.width, size.height);
    if (r.width < 2 || r.height < 2) return false;
    s.reference = grayOf(bgrOf(frame.copy(r.x, r.y, r.width, r.height)));
    s.offset = r.tl() - whole.tl();
    s.frameSize = size;
    s.isFlat = deviationOf(rowResidual(s.reference)) < flatDeviation;
    return true;
}

bool ObjectTracker::isStarted() const {
    return !state_->reference.empty();
}

std::optional<TrackedObject> ObjectTracker::track(const QImage& frame, const QRectF& from,
                                                  Search search) const {
    const State& s = *state_;
    if (s.reference.empty() || s.isFlat || frame.isNull()) return std::nullopt;
    const cv::Size size(frame.width(), frame.height());
    if (size != s.frameSize) return std::nullopt;
    const cv::Mat gray = softened(grayOf(bgrOf(frame)));
    const cv::Mat& ref = s.reference;
    const cv::Rect frameRect(0, 0, size.width, size.height);
    const cv::Rect box = vision::detail::pixelRect(from, size);
    const cv::Point was = box.tl() + s.offset; // where the reference lay

    // The places searched, as a range of the reference's top-left corner (inclusive). Around a box
    // at or near the frame's edge (as far as its shorter side) they may reach past the edge by up
    // to half of the reference: content that leaves the frame, or comes in, is found there.
    const int edgeReach = std::max(4, std::min(box.width, box.height));
    const bool nearEdge = was.x < edgeReach || was.y < edgeReach ||
                          was.x + ref.cols > size.width - edgeReach ||
                          was.y + ref.rows > size.height - edgeReach;
    const cv::Point overhang =
        search != Search::wholeFrame && nearEdge ? cv::Point(ref.cols / 2, ref.rows / 2) : cv::Point(0, 0);
    cv::Rect range(-overhang.x, -overhang.y, size.width - ref.cols + 2 * overhang.x + 1,
                   size.height - ref.rows + 2 * overhang.y + 1);
    if (search != Search::wholeFrame) {
        const int reach = search == Search::nearby ? 2 : std::max(box.width, box.height);
        range &= cv::Rect(was.x - reach, was.y - reach, 2 * reach + 1, 2 * reach + 1);
    }
    if (range.empty()) return std::nullopt;

    Peaks peaks{cv::Size(std::max(2, ref.cols / 2), std::max(2, ref.rows / 2)), {}};
    // Places wholly inside the frame.
    const cv::Rect inside = range & cv::Rect(0, 0, size.width - ref.cols + 1, size.height - ref.rows + 1);
    const auto pixelsOf = [&ref](const cv::Rect& places) {
        return cv::Rect(places.tl(), places.size() + ref.size() - cv::Size(1, 1));
    };
    if (!inside.empty() && search == Search::wholeFrame && ref.cols >= 8 && ref.rows >= 8) {
        // Coarse to fine: the places that score best at half the scale, each a peak apart, are
        // scored again at the frame's own scale within a pixel of where the coarse score puts them.
        cv::Mat halfGray, halfRef;
        cv::resize(gray(pixelsOf(inside)), halfGray, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        cv::resize(ref, halfRef, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
        if (halfGray.cols >= halfRef.cols && halfGray.rows >= halfRef.rows) {
            cv::Mat coarse = scoresOf(halfGray, halfRef);
            const cv::Size halfApart(std::max(1, peaks.apart.width / 2), std::max(1, peaks.apart.height / 2));
            for (int k = 0; k < coarseCandidates; ++k) {
                double score = 0;
                cv::Point where;
                cv::minMaxLoc(coarse, nullptr, &score, nullptr, &where);
                if (score <= 0) break;
                coarse(cv::Rect(where - cv::Point(halfApart) + cv::Point(1, 1),
                                halfApart + halfApart - cv::Size(1, 1)) &
                       cv::Rect(0, 0, coarse.cols, coarse.rows))
                    .setTo(0);
                const cv::Rect places =
                    cv::Rect(inside.tl() + 2 * where - cv::Point(2, 2), cv::Size(5, 5)) & inside;
                if (places.empty()) continue;
                cv::Mat fine = scoresOf(gray(pixelsOf(places)), ref);
                double best = 0;
                cv::Point at;
                cv::minMaxLoc(fine, nullptr, &best, nullptr, &at);
                peaks.all.push_back(Place{places.tl() + at, best});
            }
        }
    } else if (!inside.empty()) {
        peaks.add(scoresOf(gray(pixelsOf(inside)), ref), inside.tl());
    }
    // Places past an edge: the part of the reference that the frame shows, along that edge.
    const auto along = [&](const cv::Rect& part, const cv::Rect& places) {
        const cv::Rect placesIn = places & range;
        if (placesIn.empty()) return;
        const cv::Rect pixels(placesIn.tl() + part.tl(), placesIn.size() + part.size() - cv::Size(1, 1));
        if ((pixels & frameRect) != pixels) return;
        peaks.add(scoresOf(gray(pixels), ref(part)), placesIn.tl());
    };
    for (int c = 1; c <= overhang.x; ++c) {
        const int rows = std::max(0, size.height - ref.rows + 1);
        // Left: the reference's top-left at x = -c; right: its right edge c past the frame's.
        along(cv::Rect(c, 0, ref.cols - c, ref.rows), cv::Rect(-c, 0, 1, rows));
        along(cv::Rect(0, 0, ref.cols - c, ref.rows), cv::Rect(size.width - ref.cols + c, 0, 1, rows));
    }
    for (int c = 1; c <= overhang.y; ++c) {
        const int cols = std::max(0, size.width - ref.cols + 1);
        along(cv::Rect(0, c, ref.cols, ref.rows - c), cv::Rect(0, -c, cols, 1));
        along(cv::Rect(0, 0, ref.cols, ref.rows - c), cv::Rect(0, size.height - ref.rows + c, cols, 1));
    }
    if (peaks.all.empty()) return std::nullopt;

    const Place best = *std::ranges::max_element(peaks.all, {}, &Place::score);
    double elsewhere = 0;
    for (const Place& p : peaks.all)
        if (peaks.isApart(p.at, best.at)) elsewhere = std::max(elsewhere, p.score);
    const cv::Point moved = best.at - was;
    const QRectF movedBox = from.translated(double(moved.x) / size.width, double(moved.y) / size.height);
    return TrackedObject{movedBox, best.score, elsewhere};
}

double contentLikeness(const QImage& frameA, const QRectF& boxA, const QImage& frameB, const QRectF& boxB) {
    const auto [a, b] = grayPatches(frameA, boxA, frameB, boxB);
    if (a.empty()) return 0;
    return likeness(b, a);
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
