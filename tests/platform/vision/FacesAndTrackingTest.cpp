#include "platform/vision/FaceDetector.h"
#include "platform/vision/ObjectTracker.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace nembor {
namespace {

QImage grey(int width, int height) {
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(128, 128, 128));
    return frame;
}

TEST(FaceDetector, RunsOnThisComputerAndFailsWithoutItsData) {
    auto detector = FaceDetector::open();
    ASSERT_TRUE(detector) << detector->faces(QImage()).error().message.toStdString();
    auto none = detector->faces(grey(640, 360));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_FALSE(detector->faces(QImage()));

    auto missing = FaceDetector::open("/nonexistent/cascade.xml");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.contains("/nonexistent/cascade.xml"));
}

QImage textured(int width, int height, quint32 seed) {
    QImage patch(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter p(&patch);
    for (int y = 0; y < height; y += 5)
        for (int x = 0; x < width; x += 5)
            p.fillRect(x, y, 5, 5,
                       QColor::fromHsv(int(random.bounded(360)), 220, 60 + int(random.bounded(190))));
    return patch;
}

QRectF fractions(const QRectF& pixels) {
    return QRectF(pixels.x() / 320, pixels.y() / 180, pixels.width() / 320, pixels.height() / 180);
}

// A textured patch moves 6 px to the right per frame and is found at once; a plain panel covering
// it is not; beyond the window around the box it is found in the whole frame; a copy of it leaves
// the answer unclear; half past the frame's edge it is still found, the box reaching past the edge.
TEST(ObjectTracker, FindsMovedContentAndSaysHowClearlyItStandsOut) {
    const QImage patch = textured(40, 40, 3);
    const auto frameAt = [&](QPoint at) {
        QImage f = grey(320, 180);
        QPainter(&f).drawImage(at, patch);
        return f;
    };
    using Search = ObjectTracker::Search;

    ObjectTracker tracker;
    QRectF box = fractions(QRectF(60, 70, 40, 40));
    ASSERT_TRUE(tracker.start(frameAt(QPoint(60, 70)), box));
    for (int n = 1; n <= 3; ++n) {
        const QImage frame = frameAt(QPoint(60 + 6 * n, 70));
        auto found = tracker.track(frame, box, Search::around);
        ASSERT_TRUE(found);
        EXPECT_GT(found->likeness, 0.95) << "frame " << n;
        EXPECT_LT(found->elsewhere, 0.5) << "frame " << n;
        EXPECT_NEAR(found->box.x() * 320, 60 + 6 * n, 1e-6) << "frame " << n;
        EXPECT_NEAR(found->box.width() * 320, 40, 1e-6);
        box = found->box;
        ASSERT_TRUE(tracker.start(frame, box));
    }

    QImage covered = frameAt(QPoint(84, 70));
    QPainter(&covered).fillRect(QRect(70, 60, 70, 60), QColor(20, 30, 80));
    auto none = tracker.track(covered, box, Search::around);
    EXPECT_TRUE(!none || none->likeness < 0.3);

    const QImage far = frameAt(QPoint(250, 10));
    auto near = tracker.track(far, box, Search::around);
    EXPECT_TRUE(!near || near->likeness < 0.5);
    auto whole = tracker.track(far, box, Search::wholeFrame);
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->likeness, 0.95);
    EXPECT_NEAR(whole->box.x() * 320, 250, 1e-6);
    EXPECT_NEAR(whole->box.y() * 180, 10, 1e-6);

    QImage twice = frameAt(QPoint(84, 70));
    QPainter(&twice).drawImage(QPoint(200, 70), patch);
    auto either = tracker.track(twice, box, Search::wholeFrame);
    ASSERT_TRUE(either);
    EXPECT_GT(either->elsewhere, either->likeness - 0.05);

    const QImage past = frameAt(QPoint(296, 70));
    auto edge = tracker.track(past, fractions(QRectF(290, 70, 40, 40)), Search::around);
    ASSERT_TRUE(edge);
    EXPECT_GT(edge->likeness, 0.95);
    EXPECT_NEAR(edge->box.x() * 320, 296, 1e-6);

    ObjectTracker empty;
    EXPECT_FALSE(empty.start(grey(100, 100), QRectF(2, 2, 0.1, 0.1)));
    EXPECT_FALSE(empty.track(grey(100, 100), QRectF(0, 0, 0.1, 0.1), Search::wholeFrame));
    ObjectTracker plain;
    ASSERT_TRUE(plain.start(grey(320, 180), box));
    EXPECT_FALSE(plain.track(frameAt(QPoint(84, 70)), box, Search::wholeFrame));
}

// Content looks like itself in another frame at its place; a different line of text of the same
// kind, other content, a plain patch and a box outside the frame do not.
TEST(ObjectTracker, ContentLikenessTellsTheSameContentFromOther) {
    const auto line = [](const QString& text, QPoint at) {
        QImage f = grey(320, 180);
        QPainter p(&f);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(at, QSize(200, 14)), Qt::AlignLeft | Qt::AlignVCenter, text);
        return f;
    };
    const QImage a = line(QStringLiteral("maria.kowalski@example.org"), QPoint(40, 30));
    const QImage b = line(QStringLiteral("maria.kowalski@example.org"), QPoint(100, 120));
    const QImage other = line(QStringLiteral("jonas.lindqvist@example.org"), QPoint(100, 120));
    const auto box = [](int x, int y) { return QRectF(x / 320.0, y / 180.0, 180 / 320.0, 14 / 180.0); };
    EXPECT_GT(contentLikeness(a, box(40, 30), b, box(100, 120)), 0.95);
    EXPECT_LT(contentLikeness(a, box(40, 30), b, box(102, 120)), 0.6) << "two pixels off";
    EXPECT_LT(contentLikeness(a, box(40, 30), other, box(100, 120)), 0.6) << "another line";
    // One character, or one digit, apart: every part of the content must match, even in text this
    // small (digits 6 px wide), below the likeness at which an area takes a place for its content.
    const QImage number = line(QStringLiteral("4716 2093 5518 6402"), QPoint(40, 30));
    for (const auto& [reference, near] : {std::pair{a, QStringLiteral("maria.kowalsky@example.org")},
                                          std::pair{a, QStringLiteral("maria.kowalski@example.com")},
                                          std::pair{number, QStringLiteral("4716 2093 5518 6403")},
                                          std::pair{number, QStringLiteral("4716 2093 5519 6402")}}) {
        const QImage apart = line(near, QPoint(100, 120));
        EXPECT_LT(contentLikeness(reference, box(40, 30), apart, box(100, 120)), 0.75) << near.toStdString();
    }
    QImage bar = grey(320, 180);
    QPainter(&bar).fillRect(QRect(100, 124, 180, 6), Qt::black); // a bar, as a title bar's
    EXPECT_LT(contentLikeness(a, box(40, 30), bar, box(100, 120)), 0.3);
    EXPECT_EQ(contentLikeness(a, box(40, 30), grey(320, 180), box(100, 120)), 0);
    EXPECT_EQ(contentLikeness(a, box(40, 30), b, box(400, 120)), 0);
}

// A box is drawn over a line of text with a few pixels of margin, which hold the top of the line
// below. A cursor moving along that line, or letters typed on it, do not change the content; one
// character of the line itself still does. The same holds for a large area of a 4K frame, which is
// compared in a reduced copy.
TEST(ObjectTracker, TheMarginRoundTheContentDoesNotDecide) {
    const auto screen = [](QSize size, int pixels, const QStringList& lines, int cursorAt) {
        QImage f(size, QImage::Format_RGB32);
        f.fill(QColor(16, 16, 16));
        QPainter p(&f);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(pixels);
        p.setFont(font);
        p.setPen(QColor(205, 205, 205));
        const int line = pixels * 5 / 4;
        const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('m'));
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRect(10, 10 + i * line, size.width() - 20, line), Qt::AlignLeft | Qt::AlignVCenter,
                       lines[i]);
        // A block cursor on the last line.
        if (cursorAt >= 0)
            p.fillRect(QRect(10 + cursorAt * advance, 10 + int(lines.size() - 1) * line, advance, line),
                       QColor(205, 205, 205));
        return f;
    };
    const QString secret = QStringLiteral("user@host:~$ export TOKEN=SECRET-4242-ABCD-9999");
    const QString prompt = QStringLiteral("user@host:~$ ");
    {
        // The secret's line of 20 px, its letters and 4 px round them: the top of the line below.
        const QSize size(640, 120);
        const QImage before = screen(size, 16, {secret, prompt}, int(prompt.size()));
        const QImage typed = screen(size, 16, {secret, prompt + QStringLiteral("echo $TOKEN | wc")}, 29);
        const QImage other = screen(size, 16,
                                    {QStringLiteral("user@host:~$ export TOKEN=SECRET-4242-ABCD-9998"),
                                     prompt + QStringLiteral("echo $TOKEN | wc")},
                                    29);
        QRect letters;
        for (int y = 10; y < 30; ++y)
            for (int x = 0; x < size.width(); ++x)
                if (qGray(screen(size, 16, {secret}, -1).pixel(x, y)) > 60) letters |= QRect(x, y, 1, 1);
        const QRectF box = QRectF(letters.adjusted(-4, -4, 4, 4));
        const QRectF at(box.x() / size.width(), box.y() / size.height(), box.width() / size.width(),
                        box.height() / size.height());
        EXPECT_GT(contentLikeness(before, at, typed, at), 0.9) << "the line below typed into";
        EXPECT_LT(contentLikeness(before, at, other, at), 0.75) << "one digit of the line itself";
    }
    {
        // An area of half of each side of a 4K frame of text, and the same with one digit changed.
        const QSize size(3840, 2160);
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("%1  signed in  user%2@example.org  from 10.0.%3.%4  id %5")
                         .arg(i, 3)
                         .arg(i * 37 % 1000)
                         .arg(i % 9)
                         .arg(i * 13 % 250)
                         .arg(i * 7919 % 100000);
        const QImage a = screen(size, 26, lines, -1);
        QStringList changed = lines;
        changed[30].replace(QStringLiteral("user"), QStringLiteral("usar"));
        const QImage b = screen(size, 26, changed, -1);
        const QRectF half(0.0, 0.25, 0.5, 0.5);
        EXPECT_GT(contentLikeness(a, half, a, half), 0.99);
        EXPECT_LT(contentLikeness(a, half, b, half), 0.6) << "one letter apart";
        ObjectTracker tracker;
        ASSERT_TRUE(tracker.start(a, half));
        const QImage moved = screen(size, 26, QStringList(lines.mid(3)) << lines.mid(0, 3), -1);
        const auto found = tracker.track(moved, half, ObjectTracker::Search::around);
        ASSERT_TRUE(found);
        EXPECT_GT(found->likeness, 0.9);
        EXPECT_NEAR(found->box.y() * size.height(), 0.25 * size.height() - 3 * 32, 2.0) << "three lines up";
    }
}

// Boxes from a damaged or hostile project: not finite, absurdly far, huge, negative. None is
// tracked with overflowing arithmetic; a box that shows no pixels of the frame does not start.
TEST(ObjectTracker, HostileBoxesNeitherOverflowNorTrack) {
    const QImage frame = textured(320, 180, 5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QRectF box;
        bool starts; // shows pixels of the frame
    };
    for (const Case& c : {Case{"not a number", QRectF(nan, 0.2, 0.1, 0.1), false},
                          Case{"infinite width", QRectF(0.1, 0.2, inf, 0.1), false},
                          Case{"minus infinity", QRectF(-inf, -inf, 0.1, 0.1), false},
                          Case{"a million frames round", QRectF(-1e6, -1e6, 2e6, 2e6), true},
                          Case{"three million frames off", QRectF(3e6, 0, 1e6, 0.1), false},
                          Case{"beyond double's range", QRectF(1e308, 1e308, 1e308, 1e308), false},
                          Case{"negative size", QRectF(0.5, 0.5, -0.2, -0.2), false}}) {
        ObjectTracker tracker;
        EXPECT_EQ(tracker.start(frame, c.box), c.starts) << c.what;
        for (const auto search : {ObjectTracker::Search::nearby, ObjectTracker::Search::around,
                                  ObjectTracker::Search::wholeFrame}) {
            const auto found = tracker.track(frame, c.box, search);
            if (found) {
                EXPECT_TRUE(std::isfinite(found->box.x()) && std::isfinite(found->box.width())) << c.what;
                EXPECT_TRUE(std::isfinite(found->likeness)) << c.what;
            }
        }
        const double alike = contentLikeness(frame, c.box, frame, c.box);
        EXPECT_TRUE(alike >= 0 && alike <= 1) << c.what;
        (void)surroundingsLikeness(frame, c.box, frame, c.box);
        (void)isPlain(frame, c.box);
    }
}

} // namespace
} // namespace nembor
