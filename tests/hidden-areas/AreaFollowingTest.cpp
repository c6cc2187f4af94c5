// An area that follows the picture content: it moves only where the content went, and holds where
// the content holds still, is plain, or changes in place.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"

#include "support/TestPaths.h"

#include "AreaBoxes.h"
#include "DrawnMovie.h"

#include <QFont>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace nembor {
namespace {

constexpr int frameWidth = 320;
constexpr int frameHeight = 180;

// Pictures drawn for each requested time.
struct DrawnFrames final : TrackingFrames {
    std::function<QImage(double)> draw;
    std::optional<QImage> frameAt(double time) override { return draw(time); }
};

using test::areaFollow;
using test::fractions;
using test::pixelsOf;

// How much of `part` (clipped to the frame) the box covers, 0 to 1.
double covered(const QRectF& part, const QRectF& box, double width, double height) {
    const QRectF visible = part & QRectF(0, 0, width, height);
    const QRectF both = visible & box;
    return visible.isEmpty() ? 1.0 : both.width() * both.height() / (visible.width() * visible.height());
}

// A still desktop: a soft gradient with a few windows of text-like lines, and a plain panel.
const QRect plainPanel(60, 40, 190, 110);

QImage scenery() {
    static const QImage picture = [] {
        QImage f(frameWidth, frameHeight, QImage::Format_RGB32);
        QPainter p(&f);
        QLinearGradient g(0, 0, frameWidth, frameHeight);
        g.setColorAt(0, QColor(70, 90, 120));
        g.setColorAt(1, QColor(140, 110, 90));
        p.fillRect(f.rect(), g);
        QRandomGenerator random(11);
        for (int w = 0; w < 6; ++w) {
            const QRect r(int(random.bounded(frameWidth - 60)), int(random.bounded(frameHeight - 40)),
                          50 + int(random.bounded(60)), 30 + int(random.bounded(40)));
            p.fillRect(r, QColor::fromHsv(int(random.bounded(360)), 40, 200 + int(random.bounded(50))));
            for (int y = r.top() + 6; y < r.bottom() - 3; y += 5)
                p.fillRect(QRect(r.left() + 4, y, int(random.bounded(r.width() - 8)), 2), QColor(40, 40, 40));
        }
        return f;
    }();
    return picture;
}

// Coloured cells of 4 px.
QImage texturedBlock(int width, int height, quint32 seed) {
    QImage t(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter p(&t);
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4)
            p.fillRect(QRect(x, y, 4, 4),
                       QColor::fromHsv(int(random.bounded(360)), 200, 60 + int(random.bounded(190))));
    return t;
}

QImage withBlock(const QPointF& at) {
    static const QImage block = texturedBlock(48, 28, 5);
    QImage f = scenery();
    QPainter(&f).drawImage(at, block);
    return f;
}

// A form: a label and an empty field, and a second field below it. Text is typed into the first
// field from 2.5 s, a letter every 0.1 s.
const QRect typedField(110, 70, 140, 18);
constexpr double firstKeystroke = 2.5;

QImage form(double t) {
    QImage f(frameWidth, frameHeight, QImage::Format_RGB32);
    f.fill(QColor(232, 232, 236));
    QPainter p(&f);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    for (int row = 0; row < 2; ++row) {
        const QRect field = typedField.translated(0, 30 * row);
        p.drawText(QRect(40, field.top(), 65, field.height()), Qt::AlignVCenter | Qt::AlignRight,
                   row == 0 ? QStringLiteral("Name") : QStringLiteral("Email"));
        p.fillRect(field, Qt::white);
        p.setPen(QColor(150, 150, 160));
        p.drawRect(field.adjusted(0, 0, -1, -1));
        p.setPen(QColor(30, 30, 30));
    }
    const QString text = QStringLiteral("Margaret Hopkins");
    const int typed =
        t < firstKeystroke ? 0 : std::min<int>(int(text.size()), 1 + int((t - firstKeystroke) / 0.1));
    p.drawText(typedField.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text.left(typed));
    return f;
}

// One table over drawn frames of 320 × 180 (the size frames are tracked at). The box is checked at
// every tracked time (every 0.1 s).
TEST(AreaFollowing, TheBoxMovesOnlyWhereTheContentWent) {
    struct Situation {
        const char* name;
        std::function<QImage(double)> frame;
        QRectF seed; // pixels, at the anchor's time
        double anchor;
        double end;
        // What must hold at a tracked time, given the box in pixels; empty when all is well.
        std::function<std::string(double, const QRectF&)> check;
        bool nothingLost;
    };

    const QRectF stillBlock(150, 96, 48, 28);
    const QImage still = withBlock(stillBlock.topLeft());
    const QRectF plainSeed(0.40 * frameWidth, 0.40 * frameHeight, 40, 24);
    QImage plain = scenery();
    QPainter(&plain).fillRect(plainPanel, QColor(90, 140, 190));
    // Nearly plain: the panel with the faint noise of a compressed recording, new in every frame.
    const auto nearlyPlain = [plain](double t) {
        QImage f = plain;
        QRandomGenerator random(quint32(std::lround(t * 10)) + 1);
        for (int y = plainPanel.top(); y <= plainPanel.bottom(); ++y)
            for (int x = plainPanel.left(); x <= plainPanel.right(); ++x) {
                const int d = int(random.bounded(5)) - 2;
                f.setPixel(x, y, qRgb(90 + d, 140 + d, 190 + d));
            }
        return f;
    };
    const QPointF movingFrom(30, 40);
    const auto moving = [&](double t) { return movingFrom + QPointF(30 * t, 12 * t); };
    // Right until half of it lies outside the frame (at 2 s), then down along the edge.
    const auto leaving = [](double t) {
        return QPointF(236 + 30 * std::min(t, 2.0), 110 + 15 * std::max(t - 2, 0.0));
    };
    // In from the left edge at 20 px a second, half of it outside the frame at first.
    const auto entering = [](double t) { return QPointF(-24 + 20 * t, 100); };

    const auto holds = [](const QRectF& seed) {
        return [seed](double, const QRectF& box) {
            return std::abs(box.x() - seed.x()) < 1e-6 && std::abs(box.y() - seed.y()) < 1e-6
                       ? std::string()
                       : "moved to " + std::to_string(box.x()) + ", " + std::to_string(box.y());
        };
    };
    const auto on = [](std::function<QPointF(double)> corner) {
        return [corner](double t, const QRectF& box) {
            const QRectF block(corner(t), QSizeF(48, 28));
            const double c = covered(block, box, frameWidth, frameHeight);
            return c >= 0.9 ? std::string() : "covers " + std::to_string(c) + " of the block";
        };
    };

    const std::vector<Situation> situations{
        {"still for 600 s", [&](double) { return still; }, stillBlock, 0, 600, holds(stillBlock), true},
        {"a plain patch", [&](double) { return plain; }, plainSeed, 0, 10, holds(plainSeed), true},
        {"a nearly plain patch", nearlyPlain, plainSeed, 0, 10, holds(plainSeed), true},
        {"a typed field", form, QRectF(typedField), 0, 6,
         [](double t, const QRectF& box) {
             if (t < firstKeystroke - 1e-9) return std::string();
             const double c = covered(QRectF(typedField), box, frameWidth, frameHeight);
             return c >= 0.98 ? std::string() : "covers " + std::to_string(c) + " of the field";
         },
         false},
        {"a moving block", [&](double t) { return withBlock(moving(t)); }, QRectF(moving(1), QSizeF(48, 28)),
         1, 7, on(moving), true},
        {"a block half outside", [&](double t) { return withBlock(leaving(t)); },
         QRectF(leaving(0), QSizeF(48, 28)), 0, 4, on(leaving), true},
        {"a block entering from the edge", [&](double t) { return withBlock(entering(t)); },
         QRectF(entering(0), QSizeF(48, 28)), 0, 4, on(entering), true},
    };

    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        DrawnFrames frames;
        frames.draw = s.frame;
        const NormalizedBox seed = fractions(s.seed, frameWidth, frameHeight);
        auto tracked =
            BlurTracking::trackWithoutProgress(frames, areaFollow(s.anchor, seed), 0, s.end,
                                               [](const QImage&) { return std::vector<NormalizedBox>{}; });
        ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
        // Every tracked time whose box is wrong; the first is named.
        int wrongTimes = 0;
        std::string first;
        for (int k = 0; k * 0.1 <= s.end + 1e-9; ++k) {
            const double t = k * 0.1;
            const QRectF box = pixelsOf(*BlurFollow::pathBox(t, tracked->samples), frameWidth, frameHeight);
            const std::string wrong = s.check(t, box);
            if (wrong.empty()) continue;
            if (++wrongTimes == 1) first = "at " + std::to_string(t) + " s the box " + wrong;
        }
        EXPECT_EQ(wrongTimes, 0) << "tracked times with the box wrong; first " << first;
        if (s.nothingLost && !tracked->lost.empty()) {
            ADD_FAILURE() << tracked->lost.size() << " lost stretches, the first from "
                          << tracked->lost.front()[0] << " s to " << tracked->lost.front()[1] << " s";
        }
    }
}

// --- A real movie of a form typed into ------------------------------------------------------------

// A contact form at 1280 × 720 (H.264, 30 fps, 6 s) drawn for every frame: labels and empty fields;
// the name field gets the focus at 1.5 s (a blinking caret) and 16 letters are typed into it from
// 2.5 s to 3.85 s.
struct TypedForm {
    static constexpr int width = 1280;
    static constexpr int height = 720;
    static constexpr int fps = 30;
    static constexpr double duration = 6.0;
    static constexpr double typingFrom = 2.5;
    static constexpr double perLetter = 0.09;
    static QRect field(int row) { return QRect(380, 170 + 70 * row, 480, 40); }

    static QImage frame(double t) {
        QImage f(width, height, QImage::Format_RGB32);
        f.fill(QColor(246, 246, 248));
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(QRect(0, 0, width, 56), QColor(52, 56, 64));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(24, 0, 600, 56), Qt::AlignVCenter, QStringLiteral("New contact"));
        const QStringList labels{"Name", "Email", "Phone", "City"};
        for (int row = 0; row < labels.size(); ++row) {
            const QRect r = field(row);
            p.setPen(QColor(40, 40, 40));
            p.drawText(QRect(180, r.top(), 180, r.height()), Qt::AlignVCenter | Qt::AlignRight, labels[row]);
            p.fillRect(r, Qt::white);
            p.setPen(QPen(row == 0 && t >= 1.5 ? QColor(60, 120, 220) : QColor(170, 170, 180), 2));
            p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        }
        p.fillRect(QRect(380, 470, 140, 44), QColor(60, 120, 220));
        p.setPen(Qt::white);
        p.drawText(QRect(380, 470, 140, 44), Qt::AlignCenter, QStringLiteral("Save"));

        const QString name = QStringLiteral("Margaret Hopkins");
        const int typed = t < typingFrom
                              ? 0
                              : std::min<int>(int(name.size()), 1 + int((t - typingFrom + 1e-9) / perLetter));
        const QRect text = field(0).adjusted(12, 0, -12, 0);
        p.setPen(QColor(20, 20, 20));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name.left(typed));
        // The caret: steady while typing, blinking twice a second otherwise.
        const bool typing = t >= typingFrom && t < typingFrom + name.size() * perLetter + 0.5;
        if (t >= 1.5 && (typing || std::fmod(t - 1.5, 1.0) < 0.5)) {
            const int x = text.left() + p.fontMetrics().horizontalAdvance(name.left(typed)) + 1;
            p.fillRect(QRect(x, text.top() + 9, 2, 22), QColor(20, 20, 20));
        }
        return f;
    }

    // Writes the movie into `dir` and returns its path (empty when FFmpeg failed).
    static QString make(const QTemporaryDir& dir) {
        return test::drawnMovie(dir, QStringLiteral("form.mp4"), int(duration * fps), fps, 23, 60,
                                [](int i) { return frame(double(i) / fps); });
    }
};

TEST(AreaFollowing, AFieldTypedIntoStaysCoveredInARealMovie) {
    QTemporaryDir dir;
    const QString path = TypedForm::make(dir);
    ASSERT_FALSE(path.isEmpty());

    BlurRegion area;
    area.id = QUuid::createUuid();
    area.start = 0;
    area.end = TypedForm::duration - 0.05;
    const NormalizedBox field = fractions(QRectF(TypedForm::field(0)), TypedForm::width, TypedForm::height);
    area.x = field.x;
    area.y = field.y;
    area.width = field.width;
    area.height = field.height;
    area.follow = areaFollow(1.0, field);
    auto tracked = BlurTracking::trackRegion(
        area, std::nullopt, [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(path)); },
        [](const QImage&) { return std::vector<NormalizedBox>{}; }, nullptr);
    ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
    const std::vector<PathSample> s = tracked->follow->samples();

    QImage picture = TypedForm::frame(4.0);
    QPainter p(&picture);
    p.setPen(QPen(Qt::red, 1));
    // Every tracked time from the first keystroke: the field lies under the box.
    int uncovered = 0;
    double least = 1;
    std::string first;
    for (int k = 0; k * 0.1 <= area.end + 1e-9; ++k) {
        const double t = k * 0.1;
        const QRectF box = pixelsOf(*BlurFollow::pathBox(t, s), TypedForm::width, TypedForm::height);
        p.drawRect(box);
        if (t < TypedForm::typingFrom - 1e-9) continue;
        const double c = covered(QRectF(TypedForm::field(0)), box, TypedForm::width, TypedForm::height);
        least = std::min(least, c);
        if (c < 0.98 && ++uncovered == 1)
            first = "at " + std::to_string(t) + " s the box at " + std::to_string(box.x()) + ", " +
                    std::to_string(box.y()) + " covers " + std::to_string(c);
    }
    EXPECT_EQ(uncovered, 0) << "tracked times with the field uncovered, the least covered " << least
                            << "; first " << first;
    p.end();
    test::savePicture(picture, QStringLiteral("typed-form-path"));
}

} // namespace
} // namespace nembor
