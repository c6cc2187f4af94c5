#pragma once

// A test movie made with FFmpeg: a textured square moves over a grey background, is covered by a
// plain panel for a while (standing still under it), and comes back and moves on.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>

#include "model/BlurRegion.h"
#include "DrawnMovie.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nembor::test {

struct MovingSquare {
    static constexpr int width = 640;
    static constexpr int height = 360;
    static constexpr int fps = 30;
    static constexpr double duration = 6.0;
    static constexpr int side = 60;
    static constexpr double coverFrom = 2.5; // covered in [coverFrom, coverUntil)
    static constexpr double coverUntil = 3.5;

    // The square's top-left corner in pixels at a time.
    static QPointF corner(double t) {
        const double moving = t < coverFrom ? t : t < coverUntil ? coverFrom : t - (coverUntil - coverFrom);
        return QPointF(100 + 50 * moving, 120 + 12 * moving);
    }
    // The time of the frame shown at t.
    static double frameTime(double t) { return std::floor(t * fps + 1e-6) / fps; }
    static bool covered(double t) {
        const double f = frameTime(t);
        return f >= coverFrom - 1e-9 && f < coverUntil - 1e-9;
    }
    static QRectF cover() {
        return QRectF(corner(coverFrom) - QPointF(25, 25), QSizeF(side + 50, side + 50));
    }

    static QImage texture() {
        QImage t(side, side, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < side; y += 6)
            for (int x = 0; x < side; x += 6) {
                const QColor c =
                    QColor::fromHsv(int(random.bounded(360)), 200, 60 + int(random.bounded(190)));
                for (int dy = 0; dy < 6; ++dy)
                    for (int dx = 0; dx < 6; ++dx)
                        t.setPixel(x + dx, y + dy, c.rgb());
            }
        return t;
    }

    // Draws the tracked boxes over one frame of the movie, for a person to look at.
    static void savePath(const QString& framePath, std::span<const PathSample> samples, const QString& name) {
        QImage picture(framePath);
        if (picture.isNull()) return;
        QPainter p(&picture);
        p.setPen(QPen(Qt::yellow, 1));
        for (const PathSample& s : samples)
            p.drawRect(QRectF(s.box.x * width, s.box.y * height, s.box.width * width, s.box.height * height));
        p.end();
        savePicture(picture, name);
    }

    // Writes the movie into `dir` and returns its path (empty when FFmpeg failed).
    static QString make(const QTemporaryDir& dir) {
        const QImage square = texture();
        return drawnMovie(dir, QStringLiteral("square.mp4"), int(duration * fps), fps, 16, 30, [&](int i) {
            const double t = double(i) / fps;
            QImage frame(width, height, QImage::Format_RGB32);
            frame.fill(QColor(128, 128, 128));
            QPainter p(&frame);
            p.drawImage(corner(t), square);
            if (t >= coverFrom - 1e-9 && t < coverUntil - 1e-9) p.fillRect(cover(), QColor(30, 40, 90));
            p.end();
            return frame;
        });
    }
};

} // namespace nembor::test
