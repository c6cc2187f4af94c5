// An area that follows the picture content keeps a secret covered while real programs move it on
// the screen: terminal text scrolled by lines and by the wheel, a pager paged away and back, a window
// dragged and resized, a field typed into beside it.
//
// The recordings (fixtures/*.mov, made by fixtures/make-recordings.sh) are of real programs on an X
// server of 1280 × 720, recorded by FFmpeg's screen grab as H.264 at 30 fps. The secret, an e-mail
// address, is drawn in magenta (#ff5fff) among text of a grey as bright, and nothing else on the
// screen comes near that colour, so its place in every frame is read from the very frames the
// tracker was given.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"
#include "platform/media/MovieAsset.h"

#include "support/TestPaths.h"

#include "AreaBoxes.h"

#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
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

// How far (tracking frame pixels) a secret pixel may lie outside the box before it counts as shown:
// H.264 keeps colour at half resolution, and its colour reaches a pixel past the letters at the
// recording's size (none at the tracking frames' size). And how far the area drawn on the first
// frame reaches past the secret.
constexpr double bleed = 1;
constexpr int padding = 2;

// The secret's pixels: clearly magenta (60), or paler (30) beside a clearly magenta one. On the
// tracking frames (half the recording's size) this finds the letters' box as a lossless grab of the
// screen shows it, and leaves out the faint magenta that H.264 leaves for a while where the secret
// was (up to 40 there, with no clearly magenta pixel beside it).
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
QRect drawnBounds(const QImage& first, const QRect& clear) {
    const QImage rgb = first.convertToFormat(QImage::Format_RGB32);
    const QRect near = clear.adjusted(-clear.height() * 4, -2, clear.height() * 4, 2) & rgb.rect();
    QRect r = clear;
    for (int y = near.top(); y <= near.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = near.left(); x <= near.right(); ++x)
            if (magenta(line[x]) >= 30) r |= QRect(x, y, 1, 1);
    }
    return r;
}

// The frames the tracker is given, kept by time.
struct KeptFrames final : TrackingFrames {
    KeptFrames(std::unique_ptr<TrackingFrames> frames, std::map<double, QImage>& into)
        : movie(std::move(frames)), kept(into) {}
    void willRequest(std::span<const double> times) override { movie->willRequest(times); }
    std::optional<QImage> frameAt(double time) override {
        std::optional<QImage> frame = movie->frameAt(time);
        if (frame) kept[time] = *frame;
        return frame;
    }
    std::unique_ptr<TrackingFrames> movie;
    std::map<double, QImage>& kept;
};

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

// One table over the recordings; the area is drawn on the secret in the first frame and tracked
// through the editor's tracking of an area, from the movie file.
TEST(RealRecordings, TheSecretStaysCoveredWhereTheScreenMovesIt) {
    // fixtures/<name>.mov
    const std::vector<const char*> recordings{
        // A terminal full of look-alike lines scrolls up by one line, or two, and stops.
        "terminal-scrolls-one-line",
        "terminal-scrolls-two-lines",
        // The terminal scrolls on, by one to three lines at a time, then stops.
        "terminal-scrolls-on",
        // less pages away from the secret and back, then moves it by lines.
        "pager-away-and-back",
        // The terminal's scrollback moved by the mouse wheel until the secret leaves and comes back.
        "wheel-away-and-back",
        // A small terminal dragged by its title bar over a terminal full of look-alike lines,
        // smoothly there and jerkily back, at 200, 800 and 2000 px a second.
        "window-dragged-200",
        "window-dragged-800",
        "window-dragged-2000",
        // A terminal resized from its top-left corner, in and out.
        "window-resized",
        // A name typed at a prompt on the line below the secret.
        "field-typed-into",
    };

    for (const char* name : recordings) {
        SCOPED_TRACE(name);
        const QString path = test::sourceDir() + QStringLiteral("/fixtures/%1.mov").arg(name);
        const auto asset = MovieAsset::open(path);
        ASSERT_TRUE(asset) << asset.error().message.toStdString();
        const std::unique_ptr<MovieTrackingFrames> movie = MovieTrackingFrames::open(path);
        ASSERT_TRUE(movie) << "cannot read " << path.toStdString();
        const std::optional<QImage> first = movie->frameAt(0);
        ASSERT_TRUE(first);
        const double width = first->width();
        const double height = first->height();
        const std::vector<QPoint> secret = secretPixels(*first);
        ASSERT_FALSE(secret.empty()) << "no secret in the first frame";
        const QRectF drawn =
            QRectF(drawnBounds(*first, boundsOf(secret))).adjusted(-padding, -padding, padding, padding);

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
        std::map<double, QImage> kept;
        auto tracked = BlurTracking::trackRegion(
            area, std::nullopt,
            [&]() -> std::unique_ptr<TrackingFrames> {
                std::unique_ptr<TrackingFrames> frames = MovieTrackingFrames::open(path);
                if (!frames) return nullptr;
                return std::make_unique<KeptFrames>(std::move(frames), kept);
            },
            [](const QImage&) { return std::vector<NormalizedBox>{}; }, nullptr);
        ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
        ASSERT_FALSE(kept.empty());
        const std::vector<PathSample> samples = tracked->follow->samples();
        const auto lost = tracked->follow->lostRanges();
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
        ASSERT_FALSE(samples.empty());
        for (const auto& [t, frame] : kept) {
            const QRectF box = test::pixelsOf(*BlurFollow::pathBox(t, samples), width, height);
            const double growth = std::max(box.width() / drawn.width(), box.height() / drawn.height());
            if (growth > grown) grown = growth, grownAt = t;
            const QRectF reach = box.adjusted(-bleed, -bleed, bleed, bleed);
            const std::vector<QPoint> now = secretPixels(frame);
            const auto outside = std::ranges::count_if(
                now, [&](const QPoint& p) { return !reach.contains(QPointF(p) + QPointF(0.5, 0.5)); });
            const bool isLost = inLost(t);
            const double part = isLost ? 0 : double(outside) / double(std::max(secret.size(), now.size()));
            if (outside > 0 && !isLost) shownTimes.push_back(t);
            if (part > most) most = part, mostAt = t;

            const QRect at = boundsOf(now);
            // On screen: clear of the frame's edges, and not partly hidden (a window's edge can cut
            // a little of it off; something drawn over it, such as a window manager's size popup,
            // hides a fifth or more, and there the area is to mark the time lost; a fast move smears
            // its colour over a frame or two).
            const bool whole = double(now.size()) >= 0.8 * double(secret.size()) && at.left() > 0 &&
                               at.top() > 0 && at.right() < int(width) - 1 && at.bottom() < int(height) - 1;
            const QPointF moved = QRectF(at).center() - QRectF(boundsOf(secret)).center();
            if (whole && std::max(std::abs(moved.x()), std::abs(moved.y())) > 1) {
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
        std::printf(
            "[ %s ] %zu tracked times: shown at %zu (at most %.0f %% of it, at %s s); moved at %zu, "
            "covered whole at %.0f %% of those; box up to %.2f × the drawn sides; %zu lost stretches\n",
            name, kept.size(), shownTimes.size(), most * 100, rounded(mostAt).c_str(), movedTimes.size(),
            coverage * 100, grown, lost.size());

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
        if (worstAt < 0) worstAt = kept.rbegin()->first;
        QImage picture = kept.at(worstAt).convertToFormat(QImage::Format_RGB32);
        const QRectF box = test::pixelsOf(*BlurFollow::pathBox(worstAt, samples), width, height);
        const QRectF reach = box.adjusted(-bleed, -bleed, bleed, bleed);
        for (const QPoint& p : secretPixels(picture))
            if (!reach.contains(QPointF(p) + QPointF(0.5, 0.5))) picture.setPixel(p, qRgb(255, 255, 0));
        QPainter painter(&picture);
        painter.setPen(QPen(Qt::red, 1, inLost(worstAt) ? Qt::DashLine : Qt::SolidLine));
        painter.drawRect(box);
        painter.end();
        test::savePicture(picture, QStringLiteral("real-recording-%1").arg(name));
    }
}

} // namespace
} // namespace nembor
