// An area that follows the picture content keeps a secret covered while real programs move it on
// the screen: terminal text scrolled by lines and by the wheel, a pager paged away and back, a window
// dragged and resized, a field typed into beside it; and on larger screens, where text is small
// against the frame, a sheet of look-alike numbers scrolled by rows and columns, lines one character
// from the secret scrolled into its place, a list scrolled until the secret leaves and back, a chat.
//
// The recordings (fixtures/*.mov, made by fixtures/make-recordings.sh) are of real programs on X
// servers of 1280 × 720, 1920 × 1080 and 2560 × 1440, recorded by FFmpeg's screen grab as H.264 at
// 30 fps. The secret is drawn in magenta (#ff5fff) among text of a grey as bright, and nothing else
// on the screen comes near that colour, so its place in every frame is read from the very frames the
// tracker was given.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieImageGenerator.h"

#include "support/TestPaths.h"

#include "AreaBoxes.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace nembor {
namespace {

// How magenta a pixel is: how far red and blue (alike) stand above green.
int magenta(QRgb p) {
    const int r = qRed(p);
    const int g = qGreen(p);
    const int b = qBlue(p);
    return std::abs(r - b) <= 90 ? std::min(r, b) - g : 0;
}

// Sizes are in the recording's own pixels.
// H.264 keeps colour at half resolution: the secret's colour reaches up to two pixels past its
// letters. (The box may stand a pixel of the tracking frames off besides: see `reachPixels`.)
constexpr double bleedPixels = 2;
// How far the area drawn on the first frame reaches past the secret.
constexpr double paddingPixels = 4;

// The secret's pixels: clearly magenta (60), or paler (30) beside a clearly magenta one. H.264 can
// leave the secret's colour behind where it was until the next key frame, as clear as its own (a
// row scrolled into the secret's place comes out magenta): readSecret below tells it apart by its
// letters.
std::vector<QPoint> secretPixels(const QImage& frame) {
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    std::vector<int> m(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            m[std::size_t(y) * std::size_t(w) + std::size_t(x)] = magenta(line[x]);
    }
    const auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : m[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    };
    std::vector<QPoint> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (at(x, y) < 30) continue;
            bool clear = false;
            for (int dy = -1; dy <= 1 && !clear; ++dy)
                for (int dx = -1; dx <= 1 && !clear; ++dx)
                    clear = at(x + dx, y + dy) >= 60;
            if (clear) out.emplace_back(x, y);
        }
    return out;
}

QRect boundsOf(const std::vector<QPoint>& pixels) {
    QRect r;
    for (const QPoint& p : pixels)
        r |= QRect(p, QSize(1, 1));
    return r;
}

// The box a person draws over the secret in the first frame. The first frame has no faint magenta
// left behind by H.264, so every paler magenta pixel beside the secret's rows counts: the end of
// the address in a small window can be paler throughout than the clearly magenta rule above finds
// (".org" left out, 99 px of 118 in the dragged windows).
QRect drawnBounds(const QImage& first, const QRect& clear, int reach) {
    const QImage rgb = first.convertToFormat(QImage::Format_RGB32);
    const QRect near = clear.adjusted(-clear.height() * 4, -reach, clear.height() * 4, reach) & rgb.rect();
    QRect r = clear;
    for (int y = near.top(); y <= near.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = near.left(); x <= near.right(); ++x)
            if (magenta(line[x]) >= 30) r |= QRect(x, y, 1, 1);
    }
    return r;
}

// The secret as the first frame shows it: its pixels, their box with a pixel around it, and the
// grey levels there, by which its letters are recognised where the screen moved it.
struct Secret {
    std::vector<QPoint> pixels;
    QRect box;             // the pixels' box, a pixel larger each way
    std::vector<int> grey; // the first frame's grey levels in `box`, row by row
    int gap = 1;           // the widest run of columns without a secret pixel between two with one
    int cell = 1;          // the width compared at a time, about a letter's
    int band = 1;          // how far apart rows of one line of text are taken together

    explicit Secret(const QImage& first) : pixels(secretPixels(first)) {
        box = boundsOf(pixels).adjusted(-1, -1, 1, 1);
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                grey.push_back(first.rect().contains(x, y) ? qGray(first.pixel(x, y)) : 0);
        std::vector<bool> used(std::size_t(box.width()));
        for (const QPoint& p : pixels)
            used[std::size_t(p.x() - box.left())] = true;
        int last = -1;
        for (int x = 0; x < box.width(); ++x)
            if (used[std::size_t(x)]) {
                if (last >= 0) gap = std::max(gap, x - last);
                last = x;
            }
        cell = std::max(2, int(std::lround((box.height() - 2) * 0.75)));
        band = std::max(1, (box.height() - 2) / 2);
    }
};

// What a frame shows of the secret: its pixels, and the magenta pixels that are not the secret's
// letters (H.264's colour left behind on the text that took the secret's place).
struct Reading {
    std::vector<QPoint> pixels;
    std::size_t leftBehind = 0;
    double worstMatch = 1; // the lowest likeness of a group of magenta pixels taken as the secret
};

// Groups the magenta pixels that lie within the secret's widest gap of each other (and within half
// its height: one line of text at a time), and takes a group as the secret (or the part of it that
// shows) where the secret's letters, placed on it, match the frame's grey levels letter by letter:
// every column of a letter's width where the group has pixels correlates 0.6 or more (the secret
// moved by whole pixels: 0.97 or more, also in parts while a window is dragged), at the place the
// largest such group gives. Magenta on other letters is left behind.
Reading readSecret(const QImage& frame, const Secret& secret) {
    Reading out;
    const std::vector<QPoint> candidates = secretPixels(frame);
    if (candidates.empty()) return out;
    const int w = frame.width();
    const int h = frame.height();
    std::vector<int> index(std::size_t(w) * std::size_t(h), -1);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        index[std::size_t(candidates[i].y()) * std::size_t(w) + std::size_t(candidates[i].x())] = int(i);
    std::vector<int> parent(candidates.size());
    for (std::size_t i = 0; i < parent.size(); ++i)
        parent[i] = int(i);
    const auto root = [&](int i) {
        while (parent[std::size_t(i)] != i)
            i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const QPoint p = candidates[i];
        for (int dy = -secret.band; dy <= secret.band; ++dy)
            for (int dx = -secret.gap; dx <= secret.gap; ++dx) {
                const int x = p.x() + dx;
                const int y = p.y() + dy;
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const int j = index[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                if (j >= 0) parent[std::size_t(root(int(i)))] = root(j);
            }
    }
    std::map<int, std::vector<QPoint>> groups;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        groups[root(int(i))].push_back(candidates[i]);

    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    const auto grey = [&](int x, int y) {
        return qGray(reinterpret_cast<const QRgb*>(rgb.constScanLine(y))[x]);
    };
    const QRect inner = secret.box.adjusted(1, 1, -1, -1);
    struct Match {
        const std::vector<QPoint>* group;
        double likeness;
        QPoint at;
    };
    std::vector<Match> matches;
    for (const auto& [id, group] : groups) {
        const QRect bounds = boundsOf(group);
        // How alike the secret's letters are to the frame's, placed with its top-left corner moved
        // by (dx, dy): the least correlation of the columns of a letter's width that have pixels of
        // the group; -1 where none has.
        const auto likeness = [&](int dx, int dy) {
            double worst = 2;
            for (int c0 = 0; c0 < secret.box.width(); c0 += secret.cell) {
                const int c1 = std::min(secret.box.width(), c0 + secret.cell);
                double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
                int n = 0;
                bool mine = false;
                for (int r = 0; r < secret.box.height(); ++r)
                    for (int c = c0; c < c1; ++c) {
                        const int x = secret.box.left() + c + dx;
                        const int y = secret.box.top() + r + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h) continue;
                        const std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(x);
                        mine = mine || (index[at] >= 0 && root(index[at]) == id);
                        const double a =
                            secret.grey[std::size_t(r) * std::size_t(secret.box.width()) + std::size_t(c)];
                        const double b = grey(x, y);
                        sa += a, sb += b, saa += a * a, sbb += b * b, sab += a * b, ++n;
                    }
                if (!mine || n < 4) continue;
                const double va = saa - sa * sa / n;
                const double vb = sbb - sb * sb / n;
                if (va < 1e-9 * n) continue; // blank in the secret: nothing to compare
                worst = std::min(worst, vb <= 0 ? 0 : (sab - sa * sb / n) / std::sqrt(va * vb));
            }
            return worst > 1.5 ? -1 : worst;
        };
        double best = -1;
        QPoint at;
        // Every place from the one with the secret's left (top) edge on the group's to the one
        // with its right (bottom) edge on the group's, and 2 px beyond.
        const auto span = [](int a, int b) { return std::pair(std::min(a, b) - 2, std::max(a, b) + 2); };
        const auto [x0, x1] = span(bounds.left() - inner.left(), bounds.right() - inner.right());
        const auto [y0, y1] = span(bounds.top() - inner.top(), bounds.bottom() - inner.bottom());
        for (int dy = y0; dy <= y1; ++dy)
            for (int dx = x0; dx <= x1; ++dx) {
                const double l = likeness(dx, dy);
                if (l > best) best = l, at = QPoint(dx, dy);
            }
        matches.push_back({&group, best, at});
    }
    // The secret moves as one (its parts, where something hides some of it, too): the group with
    // the most pixels among those that match gives its place, and a group that matches elsewhere
    // (a letter of the colour left behind that looks like one of the secret's) is left behind.
    const Match* main = nullptr;
    for (const Match& m : matches)
        if (m.likeness >= 0.6 && (!main || m.group->size() > main->group->size())) main = &m;
    for (const Match& m : matches) {
        const bool taken = main && m.likeness >= 0.6 && std::abs(m.at.x() - main->at.x()) <= 2 &&
                           std::abs(m.at.y() - main->at.y()) <= 2;
        const QRect place = secret.box.translated(m.at).adjusted(-2, -2, 2, 2);
        for (const QPoint& p : *m.group) {
            if (taken && place.contains(p))
                out.pixels.push_back(p);
            else
                ++out.leftBehind;
        }
        if (taken) out.worstMatch = std::min(out.worstMatch, m.likeness);
    }
    return out;
}

// What each frame the tracker is given shows of the secret, read from the same picture of the
// movie at the recording's own size (text 17 px a line at 1920 × 1080 leaves too little of its
// colour in frames fitted into 640 px, and none at 2560 × 1440), by time; and the frames' size.
struct ReadFrames final : TrackingFrames {
    ReadFrames(std::unique_ptr<TrackingFrames> frames, std::unique_ptr<MovieImageGenerator> ownSize,
               const Secret& theSecret, std::map<double, Reading>& into, QSize& frameSize)
        : movie(std::move(frames)), recording(std::move(ownSize)), secret(theSecret), read(into),
          size(frameSize) {}
    void willRequest(std::span<const double> times) override {
        movie->willRequest(times);
        recording->willRequest(times);
    }
    std::optional<QImage> frameAt(double time) override {
        std::optional<QImage> frame = movie->frameAt(time);
        if (frame) {
            auto picture = recording->imageAt(time);
            if (picture) read[time] = readSecret(picture->image, secret);
            size = frame->size();
        }
        return frame;
    }
    std::unique_ptr<TrackingFrames> movie;
    std::unique_ptr<MovieImageGenerator> recording;
    const Secret& secret;
    std::map<double, Reading>& read;
    QSize& size;
};

// The movie's pictures at its own size, as the tracking frames pick them (the nearest within 0.05 s).
std::unique_ptr<MovieImageGenerator> ownSize(const QString& path) {
    auto generator =
        MovieImageGenerator::open(path, MovieImageGeneratorSettings{QSize(16384, 16384), 0.05, true});
    return generator ? std::move(*generator) : nullptr;
}

// A number with at most two decimals.
std::string rounded(double x) {
    return QString::number(x, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).toStdString();
}

// Consecutive tracked times (0.1 s apart) as stretches: "1.2–1.5 s, 3 s".
std::string stretches(const std::vector<double>& times) {
    std::ostringstream out;
    for (std::size_t i = 0; i < times.size();) {
        std::size_t j = i;
        while (j + 1 < times.size() && times[j + 1] - times[j] < 0.15)
            ++j;
        out << (i ? ", " : "") << rounded(times[i]);
        if (j > i) out << "–" << rounded(times[j]);
        out << " s";
        i = j + 1;
    }
    return out.str();
}

struct Recording {
    const char* name; // fixtures/<name>.mov
    // A secret typed during the recording: the time of a frame that shows it whole (it is read from
    // there), and the box, in the recording's pixels, of the empty field a person draws the area over
    // in the first frame. Otherwise the secret is read from the first frame and the area drawn over it.
    double typedBy = 0;
    QRect field = {};
};

void PrintTo(const Recording& recording, std::ostream* out) {
    *out << recording.name;
}

class RealRecordings : public testing::TestWithParam<Recording> {};

// One case per recording; the area is drawn on the secret in the first frame and tracked through
// the editor's tracking of an area, from the movie file. The secret is read from the very frames
// the tracker is given, at whatever size they come.
TEST_P(RealRecordings, TheSecretStaysCoveredWhereTheScreenMovesIt) {
    const char* name = GetParam().name;
    const double typedBy = GetParam().typedBy;
    const QString path = test::sourceDir() + QStringLiteral("/fixtures/%1.mov").arg(name);
    const auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset) << asset.error().message.toStdString();
    ASSERT_FALSE(asset->videoTracks().empty());
    const std::unique_ptr<MovieImageGenerator> recording = ownSize(path);
    ASSERT_TRUE(recording) << "cannot read " << path.toStdString();
    const auto firstPicture = recording->imageAt(0);
    ASSERT_TRUE(firstPicture);
    const QImage& first = firstPicture->image;
    ASSERT_EQ(first.size(), asset->videoTracks().front().size);
    const double width = first.width();
    const double height = first.height();
    const auto typed = recording->imageAt(typedBy);
    ASSERT_TRUE(typed);
    const Secret secret(typed->image);
    ASSERT_FALSE(secret.pixels.empty()) << "no secret at " << typedBy << " s";
    const QRect field = GetParam().field;
    const QRectF drawn =
        QRectF(field.isEmpty() ? drawnBounds(first, boundsOf(secret.pixels), int(paddingPixels)) : field)
            .adjusted(-paddingPixels, -paddingPixels, paddingPixels, paddingPixels);

    BlurRegion area;
    area.id = QUuid::createUuid();
    area.start = 0;
    area.end = asset->duration() - 0.05;
    const NormalizedBox seed = test::fractions(drawn, width, height);
    area.x = seed.x;
    area.y = seed.y;
    area.width = seed.width;
    area.height = seed.height;
    area.follow = test::areaFollow(0, seed);
    std::map<double, Reading> read;
    QSize size;
    auto tracked = BlurTracking::trackRegion(
        area, std::nullopt,
        [&]() -> std::unique_ptr<TrackingFrames> {
            std::unique_ptr<TrackingFrames> frames = MovieTrackingFrames::open(path);
            std::unique_ptr<MovieImageGenerator> own = ownSize(path);
            if (!frames || !own) return nullptr;
            return std::make_unique<ReadFrames>(std::move(frames), std::move(own), secret, read, size);
        },
        [](const QImage&) { return std::vector<NormalizedBox>{}; }, nullptr);
    ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
    ASSERT_FALSE(read.empty());
    const std::vector<PathSample> samples = tracked->follow->samples();
    const auto lost = tracked->follow->lostRanges();
    // How far past the box a pixel of the secret may lie and still count as covered: the colour's
    // reach, and a pixel of the frames the box was tracked on (two of the recording's at half size).
    const double reachPixels = bleedPixels + width / std::max(1, size.width());
    const auto inLost = [&](double t) {
        return std::ranges::any_of(lost, [&](const auto& r) { return r.first <= t && t <= r.second; });
    };

    std::vector<double> shownTimes;     // some of the secret outside the box and outside a lost stretch
    std::vector<double> movedTimes;     // the secret on screen, away from where it started
    std::vector<double> uncoveredMoved; // of those, where the box does not cover it whole
    double most = 0;                    // the largest part of the secret shown at one time
    double mostAt = -1;
    double grown = 1; // the box's largest side against the drawn area's
    double grownAt = 0;
    double worstAt = -1;
    std::size_t leftBehind = 0; // tracked times with magenta that is not the secret
    double worstMatch = 1;
    ASSERT_FALSE(samples.empty());
    for (const auto& [t, reading] : read) {
        const QRectF box = test::pixelsOf(*BlurFollow::pathBox(t, samples), width, height);
        const double growth = std::max(box.width() / drawn.width(), box.height() / drawn.height());
        if (growth > grown) grown = growth, grownAt = t;
        const QRectF reach = box.adjusted(-reachPixels, -reachPixels, reachPixels, reachPixels);
        const std::vector<QPoint>& now = reading.pixels;
        if (reading.leftBehind) ++leftBehind;
        worstMatch = std::min(worstMatch, reading.worstMatch);
        const auto outside = std::ranges::count_if(
            now, [&](const QPoint& p) { return !reach.contains(QPointF(p) + QPointF(0.5, 0.5)); });
        const bool isLost = inLost(t);
        const double part = isLost ? 0 : double(outside) / double(std::max(secret.pixels.size(), now.size()));
        if (outside > 0 && !isLost) shownTimes.push_back(t);
        if (part > most) most = part, mostAt = t;

        const QRect at = boundsOf(now);
        // On screen: clear of the frame's edges, and not partly hidden (a window's edge can cut a
        // little of it off; something drawn over it, such as a window manager's size popup, hides a
        // fifth or more, and there the area is to mark the time lost; a fast move smears its colour
        // over a frame or two). A secret being typed is whole once typed.
        const bool whole = t >= typedBy && double(now.size()) >= 0.8 * double(secret.pixels.size()) &&
                           at.left() > 0 && at.top() > 0 && at.right() < int(width) - 1 &&
                           at.bottom() < int(height) - 1;
        const QPointF moved = QRectF(at).center() - QRectF(boundsOf(secret.pixels)).center();
        if (whole && std::max(std::abs(moved.x()), std::abs(moved.y())) > 2) {
            movedTimes.push_back(t);
            if (outside > 0 || isLost) {
                uncoveredMoved.push_back(t);
                if (worstAt < 0) worstAt = t;
            }
        }
    }
    if (mostAt >= 0) worstAt = mostAt;
    const double coverage =
        movedTimes.empty() ? 1 : 1 - double(uncoveredMoved.size()) / double(movedTimes.size());
    // One line per recording, for comparing runs.
    std::printf("[ %s ] %d × %d, frames of %d × %d, %zu tracked times: shown at %zu (at most %.0f %% of it, "
                "at %s s); "
                "moved at %zu, covered whole at %.0f %% of those; box up to %.2f × the drawn sides; %zu lost "
                "stretches; colour left behind at %zu, letters matched ≥ %.2f\n",
                name, int(width), int(height), size.width(), size.height(), read.size(), shownTimes.size(),
                most * 100, rounded(mostAt).c_str(), movedTimes.size(), coverage * 100, grown, lost.size(),
                leftBehind, worstMatch);

    EXPECT_LE(double(shownTimes.size()) * 0.1, 0.5 + 1e-9)
        << "the secret shows outside the box and outside lost stretches at " << stretches(shownTimes);
    EXPECT_LT(most, 0.25) << "at " << rounded(mostAt) << " s " << rounded(most * 100)
                          << " % of the secret shows";
    EXPECT_GE(coverage, 0.9) << "the box covers the moved secret whole at " << rounded(coverage * 100)
                             << " % of " << movedTimes.size() << " tracked times; not at "
                             << stretches(uncoveredMoved);
    EXPECT_LE(grown, 1.5) << "at " << rounded(grownAt) << " s the box's side is " << rounded(grown)
                          << " × the drawn one";

    // The worst frame, with the box (red, dashed where the time is in a lost stretch) and the
    // secret's pixels that show (yellow).
    if (worstAt < 0) worstAt = read.rbegin()->first;
    const auto worst = ownSize(path)->imageAt(worstAt);
    ASSERT_TRUE(worst);
    QImage picture = worst->image.convertToFormat(QImage::Format_RGB32);
    const QRectF box = test::pixelsOf(*BlurFollow::pathBox(worstAt, samples), width, height);
    const QRectF reach = box.adjusted(-reachPixels, -reachPixels, reachPixels, reachPixels);
    for (const QPoint& p : readSecret(picture, secret).pixels)
        if (!reach.contains(QPointF(p) + QPointF(0.5, 0.5))) picture.setPixel(p, qRgb(255, 255, 0));
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 1, inLost(worstAt) ? Qt::DashLine : Qt::SolidLine));
    painter.drawRect(box);
    painter.end();
    test::savePicture(picture, QStringLiteral("real-recording-%1").arg(name));
}

INSTANTIATE_TEST_SUITE_P(
    Screen, RealRecordings,
    testing::Values(
        // 1280 × 720, text 19 px a line:
        // A terminal full of look-alike lines scrolls up by one line, or two, and stops.
        Recording{"terminal-scrolls-one-line"}, Recording{"terminal-scrolls-two-lines"},
        // The terminal scrolls on, by one to three lines at a time, then stops.
        Recording{"terminal-scrolls-on"},
        // less pages away from the secret and back, then moves it by lines.
        Recording{"pager-away-and-back"},
        // The terminal's scrollback moved by the mouse wheel until the secret leaves and comes back.
        Recording{"wheel-away-and-back"},
        // A small terminal dragged by its title bar over a terminal full of look-alike lines,
        // smoothly there and jerkily back, at 200, 800 and 2000 px a second.
        Recording{"window-dragged-200"}, Recording{"window-dragged-800"}, Recording{"window-dragged-2000"},
        // A terminal resized from its top-left corner, in and out.
        Recording{"window-resized"},
        // A name typed at a prompt on the line below the secret.
        Recording{"field-typed-into"},
        // 1920 × 1080 and 2560 × 1440, text 17 px a line:
        // A full-screen pager of card numbers, IBANs and amounts (no copy of the secret, a card
        // number) scrolled down by rows, right by columns, back by one of each.
        Recording{"sheet-scrolled-1080"},
        // The same where the card below the secret and the card two columns to its right differ from
        // it in one digit.
        Recording{"sheet-near-copy-1080"},
        // A full-screen pager of staff addresses, several of them one or two letters from the
        // secret's, scrolled until the secret leaves at the top, and back.
        Recording{"list-away-at-the-top-1080"},
        // API keys; the live one is the secret, the two below it differ from it in one character each;
        // the terminal scrolls by one line, twice, moving each into the place of the one above.
        Recording{"keys-scroll-by-a-line-1080"}, Recording{"keys-scroll-by-a-line-1440"},
        // A chat whose new messages, one to three lines at a time, push the secret up the window.
        Recording{"chat-messages-push-it-up-1080"},
        // Recorded by the program itself (fixtures/make-own-recordings.sh: Record Display, the
        // program's own movie writer, a variable frame rate, no pointer in the pixels):
        // A terminal line (xterm, 20 px lines) under which a short command is typed (the block
        // cursor moves along just under the line and stops under it) and run, its output scrolling
        // the line up a row; then the window dragged twice.
        Recording{"terminal-line-typed-under-1080"},
        // A sheet whose narrow card column clips the secret and a grey copy three rows under it to
        // the same digits, scrolled up three rows one at a time: the copy comes into the secret's place.
        Recording{"sheet-copy-scrolled-in-1080"},
        // A sign-in form: the area drawn over the empty, focused Email field (its box in the first
        // frame); an address typed into it (the secret, whole by 5 s), Tab to the Password field,
        // which then looks as the Email field did; then the window dragged.
        Recording{"sign-in-typed-into-1080", 5.0, QRect(827, 455, 338, 36)},
        // 3840 × 2160: a terminal full of look-alike lines (27 px a line) whose new lines, one every
        // 0.1 s, push the secret up 18 rows.
        Recording{"terminal-scrolls-on-2160"}),
    [](const testing::TestParamInfo<Recording>& recording) {
        std::string name = recording.param.name;
        std::ranges::replace(name, '-', '_');
        return name;
    });

} // namespace
} // namespace nembor
