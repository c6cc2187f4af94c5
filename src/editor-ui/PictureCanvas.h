#pragma once

// What the callout and hidden-area canvases share: the still picture fitted into the canvas, the
// dark rounded surface it lies on, and the busy indicator shown until the picture arrives (it may
// never arrive; the canvas then stands for the whole frame).
//
// Threads: main thread only.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QPainter;

namespace nembor {

// The picture fitted whole and centred into a canvas of `canvas` size; the whole canvas without a
// picture (or one less than a pixel wide or high).
QRectF fittedImageRect(QSizeF canvas, std::optional<QSizeF> picture);

// A canvas showing a still picture on a dark rounded surface; subclasses draw over it.
class PictureCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    // The still picture; a null picture shows the busy indicator and uses the whole canvas.
    void setFrame(const QImage& frame);
    bool hasFrame() const { return !frame_.isNull(); }
    // Where the picture is drawn, in the canvas's points.
    QRectF imageRect() const;

protected:
    // Paints the surface and the picture (or the busy indicator) and leaves the painter clipped
    // to the surface, antialiased, for the subclass's drawing.
    void paintPicture(QPainter& painter);
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // What is drawn for the picture at `size` points on a device of `pixelRatio`.
    const QImage& shownPicture(QSizeF size, double pixelRatio);

    QImage frame_;
    QImage reduced_; // frame_ reduced to the size last drawn, when that was smaller
    int busyTimer_ = 0;
    int busyPhase_ = 0;
};

} // namespace nembor
