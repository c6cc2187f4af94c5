#include "platform/vision/ObjectTracker.h"

#include "platform/vision/FrameMats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace nembor {

namespace {

// How many places of the coarse pass are placed again at the frame's own scale, and at most how
// many of those are scored block by block (fewer for large content: each costs its size).
constexpr int coarseCandidates = 12;
constexpr double scoredPixels = 0.15e6;
// A place whose probe correlates less than this with the content's is not scored block by block:
// the content itself, placed, correlates 0.95 and more; look-alike lines of text 0.6 to 0.94.
constexpr double placedFloor = 0.7;

// Grey patches that vary by less than this (standard deviation, levels of 255) are plain.
constexpr double flatDeviation = 2.0;
// A band around the content tells where the content went only when its rows vary by this much
// (text, a window's edge), not by the faint noise of an empty part of the screen.
constexpr double structureDeviation = 6.0;

// The blocks that content is compared in: about a character of screen text wide, and a line and
// a half high.
constexpr int blockWidth = 8;
constexpr int blockHeight = 24;
// What a block may differ by and still count as alike, as a standard deviation in levels of 255:
// the noise of a compressed movie, not a stroke.
constexpr double blockNoise = 10.0;

// The coarse pass looks at content reduced to about this many pixels, and at the searched part
// of the frame reduced to at most about a 640 × 360 frame's; never by more than `largestFactor`.
constexpr double coarseContentPixels = 2048;
constexpr double coarseSearchPixels = 640.0 * 360.0;
constexpr int largestFactor = 8;

// A grey picture softened a little, so that content found through the blur of a compressed movie
// still matches where its strokes lie.
cv::Mat softened(const cv::Mat& gray) {
    constexpr double sigma = 0.8;
    cv::Mat out;
    cv::GaussianBlur(gray, out, cv::Size(3, 3), sigma, sigma, cv::BORDER_REPLICATE);
    return out;
}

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

// The energy of each row of a grey patch's row residual (rowResidual): the sum of the squares of
// its pixels' deviations from the row's mean, in one pass over the pixels.
std::vector<double> rowResidualEnergies(const cv::Mat& gray) {
    std::vector<double> energy(static_cast<std::size_t>(gray.rows));
    for (int y = 0; y < gray.rows; ++y) {
        const uchar* g = gray.ptr<uchar>(y);
        double sum = 0, squares = 0;
        for (int x = 0; x < gray.cols; ++x) {
            sum += g[x];
            squares += double(g[x]) * g[x];
        }
        energy[std::size_t(y)] = squares - sum * sum / gray.cols;
    }
    return energy;
}

// The deviation of a grey patch's row residual (rowResidual).
double rowResidualDeviation(const cv::Mat& gray) {
    if (gray.empty()) return 0;
    const std::vector<double> energy = rowResidualEnergies(gray);
    const double all = std::accumulate(energy.begin(), energy.end(), 0.0);
    return std::sqrt(std::max(0.0, all) / double(gray.total()));
}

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

// Which rows of a reference hold its content, from each row's energy about its mean (`energy`,
// rows `top` to `bottom`). A box is drawn round its content with a margin, and the margin holds
// what lies beside the content: a plain part, a sliver of the next line of text, the top of a
// cursor on it. The rows whose energy reaches a twentieth of the strongest row's make runs; the
// strongest run is the content, and so is every run that is at least half as high or holds at
// least a third of its energy (the other lines of a paragraph). Thin, faint runs (a sliver of a
// line beside it, a stray underline) and empty rows do not count: what appears in them, or leaves
// them, is not a change of the content. Empty when every row counts.
std::vector<char> contentRows(const std::vector<double>& energy, int top, int bottom) {
    double peak = 0;
    for (int y = top; y < bottom; ++y)
        peak = std::max(peak, energy[std::size_t(y)]);
    if (peak <= 0) return {};
    struct Run {
        int from, to; // rows, `to` past the last
        double energy;
    };
    std::vector<Run> runs;
    for (int y = top; y < bottom; ++y) {
        if (energy[std::size_t(y)] < 0.05 * peak) continue;
        if (!runs.empty() && runs.back().to == y) {
            runs.back().to = y + 1;
            runs.back().energy += energy[std::size_t(y)];
        } else {
            runs.push_back(Run{y, y + 1, energy[std::size_t(y)]});
        }
    }
    const Run& main = *std::ranges::max_element(runs, {}, &Run::energy);
    std::vector<char> counted(energy.size(), 0);
    int count = 0;
    for (const Run& r : runs) {
        if (2 * (r.to - r.from) < main.to - main.from && 3 * r.energy < main.energy) continue;
        for (int y = r.from; y < r.to; ++y)
            counted[std::size_t(y)] = 1;
        count += r.to - r.from;
    }
    if (count == bottom - top || count < 2) return {};
    return counted;
}

// How much `patch` looks like `reference` (same size, 8-bit grey, both softened), 0 to 1: their
// rows' deviations from the rows' means compared block by block, the worst block deciding. What
// is left of a row less its mean tells one line of text from another: the band that every line
// of text makes, brighter or darker than the rows above and below it, is gone, and what stays is
// where the letters' strokes lie along the row. A block's likeness is 1 less twice the energy of
// the difference over the energy of the two (and a floor of compression noise): 1 for the same
// strokes, 0 for unrelated strokes of the same strength or strokes against an empty block, and in
// between for a character that shares strokes with another. A plain reference has no pattern;
// there the mean brightness decides. One whose rows are each plain (level bands, a bar) is
// compared whole. Only the rows that hold the reference's content are compared (contentRows). One
// pass over the pixels, whatever the size.
double likeness(const cv::Mat& patch, const cv::Mat& reference, double allowedToDiffer = 0) {
    CV_Assert(patch.size() == reference.size() && patch.type() == CV_8U && reference.type() == CV_8U);
    const int rows = patch.rows;
    const int cols = patch.cols;
    // The softening blends each pixel with its neighbours: the outermost pixels of a patch hold
    // some of what lies round it (another background beside content that moved), so they count
    // for nothing where the patch is large enough to keep an inside. The blocks are laid over the
    // whole patch all the same, so that they cut the content where they always do.
    const int rimX = cols >= 6 ? 1 : 0;
    const int rimY = rows >= 6 ? 1 : 0;
    const int left = rimX, right = cols - rimX, top = rimY, bottom = rows - rimY;
    const cv::Rect inside(left, top, right - left, bottom - top);
    cv::Scalar patchMean, patchDeviation, referenceMean, referenceDeviation;
    cv::meanStdDev(patch(inside), patchMean, patchDeviation);
    cv::meanStdDev(reference(inside), referenceMean, referenceDeviation);
    if (referenceDeviation[0] < flatDeviation || patchDeviation[0] < flatDeviation) {
        if (referenceDeviation[0] >= flatDeviation || patchDeviation[0] >= flatDeviation) return 0;
        return std::clamp(1 - std::abs(patchMean[0] - referenceMean[0]) / 32, 0.0, 1.0);
    }
    const auto rowCount = static_cast<std::size_t>(rows);
    const int width = inside.width;
    std::vector<double> patchRowMean(rowCount), referenceRowMean(rowCount);
    std::vector<double> patchRowEnergy(rowCount), referenceRowEnergy(rowCount);
    for (int y = top; y < bottom; ++y) {
        const uchar* p = patch.ptr<uchar>(y);
        const uchar* r = reference.ptr<uchar>(y);
        double sp = 0, sr = 0, qp = 0, qr = 0;
        for (int x = left; x < right; ++x) {
            sp += p[x];
            sr += r[x];
            qp += double(p[x]) * p[x];
            qr += double(r[x]) * r[x];
        }
        patchRowMean[std::size_t(y)] = sp / width;
        referenceRowMean[std::size_t(y)] = sr / width;
        patchRowEnergy[std::size_t(y)] = qp - sp * sp / width;
        referenceRowEnergy[std::size_t(y)] = qr - sr * sr / width;
    }
    // Only the rows that hold the reference's content are compared (none left out: all).
    const std::vector<char> counted = contentRows(referenceRowEnergy, top, bottom);
    const auto counts = [&counted](int y) { return counted.empty() || counted[std::size_t(y)] != 0; };
    double patchEnergy = 0, referenceEnergy = 0;
    int countedRows = 0;
    for (int y = top; y < bottom; ++y) {
        if (!counts(y)) continue;
        patchEnergy += patchRowEnergy[std::size_t(y)];
        referenceEnergy += referenceRowEnergy[std::size_t(y)];
        ++countedRows;
    }
    const double least = flatDeviation * flatDeviation * double(countedRows) * width;
    const bool patchBands = patchEnergy < least;
    const bool referenceBands = referenceEnergy < least;
    if (patchBands || referenceBands)
        return patchBands && referenceBands ? correlation(patch(inside), reference(inside)) : 0;

    const int across = std::max(1, (cols + blockWidth / 2) / blockWidth);
    const int down = std::max(1, (rows + blockHeight / 2) / blockHeight);
    const auto blockCount = static_cast<std::size_t>(across);
    std::vector<std::size_t> columnBlock(static_cast<std::size_t>(cols));
    std::vector<int> blockColumns(blockCount); // of the inside
    for (int i = 0; i < across; ++i)
        for (int x = cols * i / across; x < cols * (i + 1) / across; ++x) {
            columnBlock[std::size_t(x)] = std::size_t(i);
            if (x >= left && x < right) ++blockColumns[std::size_t(i)];
        }
    std::vector<double> energyA(blockCount), energyB(blockCount), apart(blockCount);
    std::vector<double> scores;
    scores.reserve(blockCount * std::size_t(down));
    for (int j = 0; j < down; ++j) {
        std::ranges::fill(energyA, 0.0);
        std::ranges::fill(energyB, 0.0);
        std::ranges::fill(apart, 0.0);
        const int y0 = std::max(top, rows * j / down);
        const int y1 = std::min(bottom, rows * (j + 1) / down);
        int used = 0;
        for (int y = y0; y < y1; ++y) {
            if (!counts(y)) continue;
            ++used;
            const uchar* p = patch.ptr<uchar>(y);
            const uchar* r = reference.ptr<uchar>(y);
            const double mp = patchRowMean[std::size_t(y)];
            const double mr = referenceRowMean[std::size_t(y)];
            for (int x = left; x < right; ++x) {
                const double a = r[x] - mr;
                const double b = p[x] - mp;
                const std::size_t k = columnBlock[std::size_t(x)];
                energyA[k] += a * a;
                energyB[k] += b * b;
                apart[k] += (a - b) * (a - b);
            }
        }
        if (used == 0) continue;
        for (std::size_t k = 0; k < blockCount; ++k) {
            if (blockColumns[k] == 0) continue;
            const double noise = blockNoise * blockNoise * double(blockColumns[k]) * used;
            const double score = 1 - 2 * apart[k] / (energyA[k] + energyB[k] + noise);
            scores.push_back(std::isfinite(score) ? score : 0.0);
        }
    }
    if (scores.empty()) return 0;
    // The worst block, or the worst but the share allowed to differ.
    const auto skipped =
        std::min(scores.size() - 1, std::size_t(std::floor(allowedToDiffer * double(scores.size()))));
    std::ranges::nth_element(scores, scores.begin() + std::ptrdiff_t(skipped));
    return std::clamp(scores[skipped], 0.0, 1.0);
}

// The rows of a grey patch that hold its content (contentRows), as the rectangle of the patch
// from the first to the last of them: where a probe is taken.
cv::Rect contentSpanOf(const cv::Mat& gray) {
    const cv::Rect all(0, 0, gray.cols, gray.rows);
    if (gray.rows < 6) return all;
    const std::vector<char> counted = contentRows(rowResidualEnergies(gray), 1, gray.rows - 1);
    if (counted.empty()) return all;
    const auto first = std::ranges::find(counted, 1) - counted.begin();
    const auto last = counted.rend() - std::ranges::find(counted.rbegin(), counted.rend(), 1) - 1;
    return cv::Rect(0, int(first), gray.cols, int(last - first + 1));
}

// One place the content could lie (the top-left corner of the reference, frame pixels) with its
// score.
struct Place {
    cv::Point at;
    double score = -1;
};

// The correlation of each place's row residual with the template's (both 8-bit grey), clamped to
// 0...1; 0 where the rows of the place hardly vary. The rows' means drop out of the products with
// the template's row residual, so the numerator is a plain cross-correlation; the place's residual
// energy is its sum of squares less each row's squared sum over its width.
cv::Mat scoresOf(const cv::Mat& image, const cv::Mat& templ) {
    const cv::Mat residual = rowResidual(templ);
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

// The part of `within` (a rectangle of the reference's size and place) that is most worth
// placing by: at most 128 × 64 pixels, where the reference's rows vary most.
cv::Rect probeOf(const cv::Mat& reference, const cv::Rect& within) {
    constexpr int width = 128;
    constexpr int height = 64;
    if (within.width <= width && within.height <= height) return within;
    const cv::Size size(std::min(width, within.width), std::min(height, within.height));
    cv::Rect best(within.tl(), size);
    double most = -1;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const cv::Rect r(within.x + (within.width - size.width) * i / 2,
                             within.y + (within.height - size.height) * j / 2, size.width, size.height);
            const double d = rowResidualDeviation(reference(r));
            if (d > most) {
                most = d;
                best = r;
            }
        }
    return best;
}

} // namespace

struct TrackingPicture::Data {
    QImage source; // a grey frame that `gray` looks at
    cv::Mat gray;
    mutable std::map<int, cv::Mat> reduced; // reduced by a factor, made when first asked for
    mutable cv::Mat soft;                   // the grey picture softened, made when most of it is asked for

    const cv::Mat& reducedBy(int factor) const {
        if (factor <= 1) return gray;
        cv::Mat& r = reduced[factor];
        if (r.empty()) {
            // From the most reduced copy at hand whose factor divides this one: fewer pixels to read.
            int from = 1;
            for (const auto& [f, m] : reduced)
                if (f < factor && factor % f == 0 && !m.empty()) from = f;
            cv::resize(reducedBy(from), r, sizeBy(factor), 0, 0, cv::INTER_AREA);
        }
        return r;
    }
    cv::Size sizeBy(int factor) const {
        return factor <= 1 ? gray.size()
                           : cv::Size(std::max(1, gray.cols / factor), std::max(1, gray.rows / factor));
    }
    // The part `r` of the picture reduced by `factor`, softened. A reduced copy is soft already:
    // each of its pixels is the mean of several. At the picture's own scale the part has the same
    // pixels as those of the whole softened picture, but only the part is softened (and a pixel
    // round it), unless the whole is at hand or `r` is most of it.
    cv::Mat softPart(int factor, const cv::Rect& r) const {
        const cv::Mat& whole = reducedBy(factor);
        const cv::Rect inside = r & cv::Rect(0, 0, whole.cols, whole.rows);
        if (factor > 1) return whole(inside);
        if (soft.empty() && 2 * double(inside.area()) > double(whole.total())) soft = softened(gray);
        if (!soft.empty()) return soft(inside);
        const cv::Rect padded = cv::Rect(inside.x - 1, inside.y - 1, inside.width + 2, inside.height + 2) &
                                cv::Rect(0, 0, whole.cols, whole.rows);
        return softened(whole(padded))(inside - padded.tl());
    }
    cv::Rect rect() const { return cv::Rect(0, 0, gray.cols, gray.rows); }
};

namespace {

// Content larger than this many pixels is compared in a copy of the frames reduced by a whole
// factor, so that a large area costs about what one of this size does: what a step costs does not
// grow with the recording's size.
constexpr double comparedPixels = 0.6e6;

int scaleFor(const cv::Rect& r) {
    return std::clamp(int(std::ceil(std::sqrt(double(r.area()) / comparedPixels))), 1, largestFactor);
}

} // namespace

TrackingPicture::TrackingPicture() : data_(std::make_shared<Data>()) {}
TrackingPicture::TrackingPicture(const QImage& frame) : data_(std::make_shared<Data>()) {
    if (frame.isNull()) return;
    if (frame.format() == QImage::Format_Grayscale8) {
        // A grey frame is looked at where it lies, without a copy: the picture keeps it.
        data_->source = frame;
        data_->gray =
            cv::Mat(frame.height(), frame.width(), CV_8UC1, const_cast<uchar*>(data_->source.constBits()),
                    static_cast<size_t>(data_->source.bytesPerLine()));
    } else {
        data_->gray = vision::detail::grayOf(frame);
    }
}
TrackingPicture::~TrackingPicture() = default;
TrackingPicture::TrackingPicture(const TrackingPicture&) = default;
TrackingPicture& TrackingPicture::operator=(const TrackingPicture&) = default;

bool TrackingPicture::isNull() const {
    return data_->gray.empty();
}

QSize TrackingPicture::size() const {
    return QSize(data_->gray.cols, data_->gray.rows);
}

namespace {

cv::Size sizeOf(const TrackingPicture& p) {
    return cv::Size(p.size().width(), p.size().height());
}

// The softened grey patches of two boxes (fractions) that show the same part of their boxes: the
// part that both frames show, so that a box reaching past its frame's edge is compared on what is
// inside. Empty when that part is less than 2 × 2 pixels in either frame.
std::pair<cv::Mat, cv::Mat> softPatches(const TrackingPicture& frameA, const QRectF& boxA,
                                        const TrackingPicture& frameB, const QRectF& boxB) {
    if (frameA.isNull() || frameB.isNull()) return {};
    const int scale = scaleFor(vision::detail::pixelRect(boxA, sizeOf(frameA)) & frameA.data().rect());
    const auto rectOf = [scale](const TrackingPicture& frame) {
        const cv::Size size = frame.data().sizeBy(scale);
        return cv::Rect(0, 0, size.width, size.height);
    };
    const cv::Rect a = vision::detail::pixelRect(boxA, rectOf(frameA).size());
    const cv::Rect b = vision::detail::pixelRect(boxB, rectOf(frameB).size());
    if (a.width < 2 || a.height < 2 || b.width < 2 || b.height < 2) return {};
    // The part of a box inside its frame, as fractions of the box.
    const auto shown = [&rectOf](const cv::Rect& r, const TrackingPicture& frame) {
        const cv::Rect in = r & rectOf(frame);
        if (in.empty()) return QRectF();
        return QRectF(double(in.x - r.x) / r.width, double(in.y - r.y) / r.height, double(in.width) / r.width,
                      double(in.height) / r.height);
    };
    const QRectF common = shown(a, frameA) & shown(b, frameB);
    if (common.isEmpty()) return {};
    const auto patch = [&](const cv::Rect& r, const TrackingPicture& frame) -> cv::Mat {
        const int x0 = r.x + int(std::lround(common.left() * r.width));
        const int y0 = r.y + int(std::lround(common.top() * r.height));
        const int x1 = r.x + int(std::lround(common.right() * r.width));
        const int y1 = r.y + int(std::lround(common.bottom() * r.height));
        const cv::Rect in = cv::Rect(x0, y0, x1 - x0, y1 - y0) & rectOf(frame);
        if (in.width < 2 || in.height < 2) return {};
        return frame.data().softPart(scale, in);
    };
    cv::Mat pa = patch(a, frameA);
    cv::Mat pb = patch(b, frameB);
    if (pa.empty() || pb.empty()) return {};
    // Rounding may leave the two a pixel apart in size: both keep their common top-left part.
    const cv::Rect same(0, 0, std::min(pa.cols, pb.cols), std::min(pa.rows, pb.rows));
    return {pa(same), pb(same)};
}

// A patch reduced to at most 16 pixels on the longer side, but not below 4 pixels on the shorter
// side (a field's or a bar's box is long and low).
cv::Mat reducedPatch(const cv::Mat& a) {
    constexpr int longSide = 16;
    constexpr int shortSide = 4;
    const double scale = std::min(1.0, std::max(double(longSide) / std::max(a.cols, a.rows),
                                                double(shortSide) / std::min(a.cols, a.rows)));
    const cv::Size size(std::max(2, int(std::lround(a.cols * scale))),
                        std::max(2, int(std::lround(a.rows * scale))));
    cv::Mat small;
    cv::resize(a, small, size, 0, 0, cv::INTER_AREA);
    return small;
}

bool plainPatch(const cv::Mat& gray) {
    return gray.empty() || deviationOf(reducedPatch(gray)) < flatDeviation;
}

} // namespace

struct ObjectTracker::State {
    cv::Mat reference;   // the grey content started from: the part of the box inside the frame
    cv::Mat soft;        // the same, softened as the frame was
    cv::Rect probe;      // the part of the reference that places it (probeOf)
    cv::Rect content;    // the rows of the reference that hold its content (contentSpanOf)
    cv::Point offset;    // where the reference lies in the box
    cv::Size frameSize;  // of the frame started from
    int scale = 1;       // the reference, and the frames searched, are reduced by this factor
    bool isFlat = false; // each row of the reference is plain: nothing to find along it
};

ObjectTracker::ObjectTracker() : state_(std::make_unique<State>()) {}
ObjectTracker::ObjectTracker(ObjectTracker&&) noexcept = default;
ObjectTracker& ObjectTracker::operator=(ObjectTracker&&) noexcept = default;
ObjectTracker::~ObjectTracker() = default;

bool ObjectTracker::start(const TrackingPicture& frame, const QRectF& box) {
    State& s = *state_;
    s.reference.release();
    s.soft.release();
    if (frame.isNull()) return false;
    const cv::Size size = sizeOf(frame);
    const TrackingPicture::Data& pictures = frame.data();
    s.scale = scaleFor(vision::detail::pixelRect(box, size) & pictures.rect());
    const cv::Size working = pictures.sizeBy(s.scale);
    const cv::Rect whole = vision::detail::pixelRect(box, working);
    const cv::Rect r = whole & cv::Rect(0, 0, working.width, working.height);
    if (r.width < 2 || r.height < 2) return false;
    s.reference = pictures.reducedBy(s.scale)(r).clone();
    s.soft = pictures.softPart(s.scale, r).clone();
    s.offset = r.tl() - whole.tl();
    s.frameSize = size;
    s.isFlat = rowResidualDeviation(s.reference) < flatDeviation;
    s.content = contentSpanOf(s.soft);
    s.probe = probeOf(s.reference, s.content);
    return true;
}

bool ObjectTracker::isStarted() const {
    return !state_->reference.empty();
}

std::optional<TrackedObject> ObjectTracker::track(const TrackingPicture& frame, const QRectF& from,
                                                  Search search, double allowedToDiffer) const {
    const State& s = *state_;
    if (s.reference.empty() || s.isFlat || frame.isNull()) return std::nullopt;
    if (sizeOf(frame) != s.frameSize) return std::nullopt;
    const TrackingPicture::Data& pictures = frame.data();
    const cv::Size size = pictures.sizeBy(s.scale);
    const cv::Mat& ref = s.soft;
    const cv::Rect frameRect(0, 0, size.width, size.height);
    const cv::Rect box = vision::detail::pixelRect(from, size);
    if (box.width < 2 || box.height < 2) return std::nullopt;
    const cv::Point was = box.tl() + s.offset; // where the reference lay

    // The places searched, as a range of the reference's top-left corner (inclusive). Places may
    // reach past the frame's edge by up to half of the reference: content that leaves the frame,
    // or comes in, is found there.
    const cv::Point overhang(ref.cols / 2, ref.rows / 2);
    cv::Rect range(-overhang.x, -overhang.y, size.width - ref.cols + 2 * overhang.x + 1,
                   size.height - ref.rows + 2 * overhang.y + 1);
    if (search != Search::wholeFrame) {
        const int reach = search == Search::nearby ? 2 : std::max(box.width, box.height);
        range &= cv::Rect(was.x - reach, was.y - reach, 2 * reach + 1, 2 * reach + 1);
    }
    if (range.empty()) return std::nullopt;
    const cv::Rect refRect(0, 0, ref.cols, ref.rows);
    // The softened frame where the places searched lie (and a few pixels round them).
    const cv::Rect needed =
        cv::Rect(range.tl() - cv::Point(2, 2), range.size() + ref.size() + cv::Size(3, 3)) & frameRect;
    if (needed.empty()) return std::nullopt;
    const cv::Mat softArea = pictures.softPart(s.scale, needed);
    const auto soft = [&](const cv::Rect& r) { return softArea((r & needed) - needed.tl()); };

    // The likeness of the content at a place, on the part of it that the frame shows.
    const auto scoreAt = [&](const cv::Point& at) {
        const cv::Rect in = cv::Rect(at, ref.size()) & frameRect;
        if (in.width < 2 || in.height < 2) return 0.0;
        return likeness(soft(in), ref(in - at), allowedToDiffer);
    };
    // The best place within `radius` of `at` (and within the range), placed by the reference's
    // probe on the part that every place there shows; with its correlation.
    const auto place = [&](const cv::Point& at, int radius) -> std::optional<Place> {
        const cv::Rect places =
            cv::Rect(at - cv::Point(radius, radius), cv::Size(2 * radius + 1, 2 * radius + 1)) & range;
        if (places.empty()) return std::nullopt;
        // The part of the reference that lies inside the frame at every one of these places.
        const cv::Rect shown =
            cv::Rect(frameRect.tl() - places.tl(), frameRect.size() - places.size() + cv::Size(1, 1)) &
            refRect;
        if (shown.width < 4 || shown.height < 4) return std::nullopt;
        cv::Rect probe = s.probe & shown;
        if (probe.area() * 2 < s.probe.area()) {
            const cv::Rect content = shown & s.content;
            probe = probeOf(s.reference, content.height >= 4 ? content : shown);
        }
        const cv::Rect pixels(places.tl() + probe.tl(), places.size() + probe.size() - cv::Size(1, 1));
        const cv::Mat scores = scoresOf(soft(pixels), ref(probe));
        double best = 0;
        cv::Point where;
        cv::minMaxLoc(scores, nullptr, &best, nullptr, &where);
        return Place{places.tl() + where, best};
    };

    std::vector<Place> placed;
    if (search == Search::nearby) {
        if (const auto p = place(was, 2)) placed.push_back(*p);
    } else {
        // Coarse: the reference and the searched part of the frame reduced by one factor, the
        // frame padded with its mean where places reach past its edges.
        const cv::Rect pixels(range.tl(), range.size() + ref.size() - cv::Size(1, 1));
        const double byContent = std::sqrt(double(ref.total()) / coarseContentPixels);
        const double bySearch = std::sqrt(double(pixels.area()) / coarseSearchPixels);
        const int shorter = std::max(1, std::min(ref.cols, ref.rows) / 4);
        const int factor =
            std::clamp(std::max(std::min(int(std::ceil(byContent)), shorter), int(std::ceil(bySearch))), 1,
                       largestFactor);
        const cv::Mat& reducedFrame = factor > 1 ? pictures.reducedBy(s.scale * factor) : softArea;
        const cv::Point reducedOrigin = factor > 1 ? cv::Point(0, 0) : needed.tl();
        const cv::Rect reducedRect(reducedOrigin, cv::Size(reducedFrame.cols, reducedFrame.rows));
        cv::Mat coarseRef;
        if (factor > 1)
            cv::resize(s.reference, coarseRef,
                       cv::Size(std::max(2, ref.cols / factor), std::max(2, ref.rows / factor)), 0, 0,
                       cv::INTER_AREA);
        else
            coarseRef = ref;
        const cv::Point origin(int(std::floor(double(pixels.x) / factor)),
                               int(std::floor(double(pixels.y) / factor)));
        const cv::Rect coarsePixels(origin, cv::Size(pixels.width / factor + 2, pixels.height / factor + 2));
        cv::Mat area;
        const cv::Rect inside = coarsePixels & reducedRect;
        if (inside == coarsePixels) {
            area = reducedFrame(coarsePixels - reducedOrigin);
        } else {
            area = cv::Mat(coarsePixels.size(), CV_8U, cv::mean(reducedFrame)[0]);
            if (!inside.empty()) reducedFrame(inside - reducedOrigin).copyTo(area(inside - origin));
        }
        if (area.cols < coarseRef.cols || area.rows < coarseRef.rows) return std::nullopt;
        cv::Mat coarse = scoresOf(area, coarseRef);
        const cv::Size apart(std::max(1, coarseRef.cols / 2), std::max(1, coarseRef.rows / 2));
        for (int k = 0; k < coarseCandidates; ++k) {
            double score = 0;
            cv::Point where;
            cv::minMaxLoc(coarse, nullptr, &score, nullptr, &where);
            if (score <= 0) break;
            coarse(cv::Rect(where - cv::Point(apart) + cv::Point(1, 1), apart + apart - cv::Size(1, 1)) &
                   cv::Rect(0, 0, coarse.cols, coarse.rows))
                .setTo(0);
            if (const auto p = place((origin + where) * factor, factor + 1)) placed.push_back(*p);
        }
    }
    if (placed.empty()) return std::nullopt;

    // The best placed, scored block by block: as many as the content's size allows.
    std::ranges::sort(placed, [](const Place& a, const Place& b) { return a.score > b.score; });
    const int scored =
        std::clamp(int(scoredPixels / std::max<double>(1, double(ref.total()))), 3, coarseCandidates);
    std::vector<Place> candidates;
    for (const Place& p : placed) {
        if (int(candidates.size()) >= scored) break;
        if (p.score < placedFloor && !candidates.empty()) break;
        if (std::ranges::any_of(candidates, [&](const Place& c) { return c.at == p.at; })) continue;
        candidates.push_back(Place{p.at, scoreAt(p.at)});
    }
    Place best = *std::ranges::max_element(candidates, {}, &Place::score);
    // Set within a pixel where the content matches best block by block: the probe's correlation
    // can put text a pixel off across its rows.
    if (double(ref.total()) <= scoredPixels) {
        const Place around = best;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const cv::Point at = around.at + cv::Point(dx, dy);
                if ((dx == 0 && dy == 0) || !range.contains(at)) continue;
                const double score = scoreAt(at);
                if (score > best.score) best = Place{at, score};
            }
    }
    const cv::Size apart(std::max(2, ref.cols / 2), std::max(2, ref.rows / 2));
    double elsewhere = 0;
    cv::Point elsewhereAt = best.at;
    for (const Place& p : candidates)
        if ((std::abs(p.at.x - best.at.x) >= apart.width || std::abs(p.at.y - best.at.y) >= apart.height) &&
            p.score > elsewhere) {
            elsewhere = p.score;
            elsewhereAt = p.at;
        }
    const auto boxAt = [&](const cv::Point& at) {
        const cv::Point moved = at - was;
        return from.translated(double(moved.x) / size.width, double(moved.y) / size.height);
    };
    return TrackedObject{boxAt(best.at), best.score, elsewhere, boxAt(elsewhereAt)};
}

double contentLikeness(const TrackingPicture& frameA, const QRectF& boxA, const TrackingPicture& frameB,
                       const QRectF& boxB, double allowedToDiffer) {
    const auto [a, b] = softPatches(frameA, boxA, frameB, boxB);
    if (a.empty()) return 0;
    return likeness(b, a, std::clamp(allowedToDiffer, 0.0, 1.0));
}

std::optional<double> surroundingsLikeness(const TrackingPicture& frameA, const QRectF& boxA,
                                           const TrackingPicture& frameB, const QRectF& boxB) {
    if (frameA.isNull() || frameB.isNull()) return std::nullopt;
    const cv::Rect a = vision::detail::pixelRect(boxA, sizeOf(frameA));
    if (a.width < 2 || a.height < 2) return std::nullopt;
    // As deep as a line or two of text: the box's height, within limits, in frame pixels.
    const int depth = std::clamp(a.height, 8, 48);
    const double dx = double(depth) / frameA.size().width();
    const double dy = double(depth) / frameA.size().height();
    const auto bands = [&](const QRectF& r) {
        return std::array<QRectF, 4>{QRectF(r.left() - dx, r.top() - dy, r.width() + 2 * dx, dy),
                                     QRectF(r.left() - dx, r.bottom(), r.width() + 2 * dx, dy),
                                     QRectF(r.left() - dx, r.top(), dx, r.height()),
                                     QRectF(r.right(), r.top(), dx, r.height())};
    };
    const auto around = bands(boxA);
    const auto aroundB = bands(boxB);
    std::optional<double> out;
    for (std::size_t i = 0; i < around.size(); ++i) {
        const auto [pa, pb] = softPatches(frameA, around[i], frameB, aroundB[i]);
        // Only a band with strokes along its rows tells where it went.
        if (pa.empty() || rowResidualDeviation(pa) < structureDeviation) continue;
        const double alike = likeness(pb, pa);
        out = std::max(out.value_or(0.0), alike);
    }
    return out;
}

bool isPlain(const TrackingPicture& frame, const QRectF& box) {
    if (frame.isNull()) return true;
    const cv::Rect r = vision::detail::pixelRect(box, sizeOf(frame)) & frame.data().rect();
    if (r.width < 2 || r.height < 2) return true;
    return plainPatch(frame.data().gray(r));
}

} // namespace nembor
