#pragma once

// The pictures of the sample project: its screen (a made-up projects application acting out the
// script), its camera and its two pointer shapes. Drawn in the sample's point space (1440 × 900,
// origin top-left, y downward) scaled to pixels. Pure; any thread.

#include "model/PointerLog.h"

#include <QImage>

#include <vector>

class QPainter;

namespace nembor {

class SampleScreen {
public:
    // A cursor picture taken for the log: the shape record and its bitmap.
    struct CursorPicture {
        CursorShape shape;
        QImage image;
    };

    // The pointing hand ("cursor-0.png") and the I-beam ("cursor-1.png").
    static std::vector<CursorPicture> cursorPictures();

    // The still part of the screen at the given pixels per point, or a null image when its bitmap
    // cannot be made.
    static QImage makeScreenBase(double pixelsPerPoint = 2.0);
    // The parts that change with time, drawn in point space (top-left origin) over the base.
    static void drawScreenOverlay(QPainter& painter, double t, double pixelsPerPoint = 2.0);
    // One frame of the screen movie.
    static QImage screenFrame(const QImage& base, double t, double pixelsPerPoint = 2.0);
    // One frame of the camera movie, 1280 × 720 times the scale.
    static QImage cameraFrame(double t, double scale = 1.0);
};

} // namespace nembor
