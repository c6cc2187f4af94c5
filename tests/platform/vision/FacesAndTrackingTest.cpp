#include "platform/vision/FaceDetector.h"
#include "platform/vision/ObjectTracker.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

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

// A textured patch that moves 6 px to the right per frame; then a plain panel covers it.
TEST(ObjectTracker, FollowsContentWithHighConfidenceAndReportsLowConfidenceWhenCovered) {
    QImage patch(40, 40, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < 40; y += 5)
        for (int x = 0; x < 40; x += 5)
            QPainter(&patch).fillRect(x, y, 5, 5, QColor::fromHsv(int(random.bounded(360)), 220, 200));
    const auto frameAt = [&](int n, bool covered) {
        QImage f = grey(320, 180);
        QPainter p(&f);
        p.drawImage(QPoint(60 + 6 * n, 70), patch);
        if (covered) p.fillRect(QRect(40 + 6 * n, 50, 90, 80), QColor(20, 30, 80));
        return f;
    };

    ObjectTracker tracker;
    ASSERT_TRUE(tracker.start(frameAt(0, false), QRectF(60 / 320.0, 70 / 180.0, 40 / 320.0, 40 / 180.0)));
    QRectF accepted(60 / 320.0, 70 / 180.0, 40 / 320.0, 40 / 180.0);
    for (int n = 1; n <= 5; ++n) {
        auto found = tracker.track(frameAt(n, false), accepted);
        ASSERT_TRUE(found);
        EXPECT_GT(found->confidence, 0.8) << "frame " << n;
        EXPECT_NEAR(found->box.x() * 320, 60 + 6 * n, 2) << "frame " << n;
        accepted = found->box;
    }
    auto covered = tracker.track(frameAt(6, true), accepted);
    EXPECT_TRUE(!covered || covered->confidence < 0.3);
    // The rejected answer does not pull the search away: uncovered again, it is found.
    auto back = tracker.track(frameAt(7, false), accepted);
    ASSERT_TRUE(back);
    EXPECT_GT(back->confidence, 0.8);
    EXPECT_NEAR(back->box.x() * 320, 60 + 6 * 7, 3);

    ObjectTracker empty;
    EXPECT_FALSE(empty.start(grey(100, 100), QRectF(2, 2, 0.1, 0.1)));
    EXPECT_FALSE(empty.track(grey(100, 100), QRectF(0, 0, 0.1, 0.1)));
}

// The same content found a pixel off in another frame looks alike; other content with lines of
// its own, a plain patch and a box outside the frame do not.
TEST(ObjectTracker, ContentLikenessTellsTheSameContentFromOther) {
    QImage a = grey(320, 180), b = grey(320, 180);
    const auto lines = [](QImage& f, QPoint at, int count) {
        QPainter p(&f);
        p.fillRect(QRect(at, QSize(80, 24)), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(QRect(at, QSize(79, 23)));
        for (int i = 0; i < count; ++i)
            p.fillRect(QRect(at + QPoint(50 - 12 * i, 8), QSize(8, 10)), Qt::black);
    };
    lines(a, QPoint(40, 30), 2);
    lines(b, QPoint(200, 121), 2);
    const auto box = [](int x, int y) { return QRectF(x / 320.0, y / 180.0, 80 / 320.0, 24 / 180.0); };
    EXPECT_GT(contentLikeness(a, box(40, 30), b, box(201, 120)), 0.8);
    QImage other = grey(320, 180);
    QPainter(&other).fillRect(QRect(200, 120, 80, 6), Qt::black); // a bar, as a title bar's
    EXPECT_LT(contentLikeness(a, box(40, 30), other, box(200, 120)), 0.7);
    EXPECT_EQ(contentLikeness(a, box(40, 30), grey(320, 180), box(200, 120)), 0);
    EXPECT_EQ(contentLikeness(a, box(40, 30), b, box(400, 120)), 0);
}

} // namespace
} // namespace nembor
