#pragma once

// The picture of the selected zoom: the recording's exact frame at the moment the zoom is fully in,
// the area the zoom shows there outlined and the rest darkened. Dragging on it gives the zoom a
// fixed focus (the point at the centre of the area); a drag that starts inside the area moves it
// without a jump, a press elsewhere puts the focus under the pointer.
//
// The frame is decoded on a worker (ZoomFrameLoader): a new moment replaces the one asked for
// before, a result for an older moment is dropped, and the picture shown stays until the new one
// is there.
//
// Threads: main thread only; the decoding runs on the global thread pool.

#include "model/ZoomEdit.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace nembor {

class EditorModel;

// The moment whose frame the picker shows: the end of the zoom-in ramp for the project's depth and
// speed, but never later than the middle of the zoom.
double zoomPictureMoment(const ZoomEdit& zoom, double depth, double speed);
// Width over height of the recording; a height of 0 counts as 1.
double zoomPictureAspect(int pixelWidth, int pixelHeight);
// The grab offset of a drag that starts at `start` in a picker of `size`: from the centre of the
// drawn area to the start in fractions of the picker, or none when no area is drawn or the start
// lies outside it.
QSizeF zoomDragHold(QPointF start, QSizeF size, const std::optional<QRectF>& area);
// The focus for the pointer at `pointer` with that grab offset, each component held in 0...1.
FocusPoint zoomDragFocus(QPointF pointer, QSizeF size, QSizeF hold);

// Decodes single frames of one recording on a worker, one at a time: the newest request waits for
// the running one and replaces any other waiting request; a result that is no longer the newest
// request is dropped. The decoder stays open between requests, so a new moment in the same group
// of pictures decodes on from where the last one stopped. A loader that goes while idle leaves its
// decoder to the next loader of the same recording (one decoder is kept, with its file open).
class ZoomFrameLoader : public QObject {
    Q_OBJECT
public:
    ZoomFrameLoader(QString recording, int maximumSize, QObject* parent = nullptr);
    ~ZoomFrameLoader() override;

    // Asks for the frame at a time of the recording.
    void request(double seconds);
    // The generation of the newest request.
    std::uint64_t generation() const { return generation_; }

Q_SIGNALS:
    // The frame of the newest request, or none when it could not be made.
    void loaded(double seconds, const std::optional<QImage>& image);

private:
    struct Decoder;
    void start(double seconds, std::uint64_t generation);

    QString recording_;
    int maximumSize_;
    std::shared_ptr<Decoder> decoder_;
    std::uint64_t generation_ = 0;
    bool running_ = false;
    std::optional<std::pair<double, std::uint64_t>> waiting_;
};

class ZoomAreaPicker : public QWidget {
    Q_OBJECT
public:
    ZoomAreaPicker(EditorModel& model, QWidget* parent = nullptr);

    // Shows the zoom (the section passes the current version of the selected zoom); loads a new
    // picture when the moment changed.
    void setZoom(const ZoomEdit& zoom);
    const ZoomEdit& zoom() const { return zoom_; }
    // The moment of the picture asked for last, and the picture shown.
    std::optional<double> pictureMoment() const { return moment_; }
    const std::optional<QImage>& image() const { return image_; }
    // The drawn area in the picker's coordinates, when the current plan has one.
    std::optional<QRectF> drawnArea() const;
    ZoomFrameLoader* loader() const { return loader_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void pictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(QPointF pointer);

    EditorModel& model_;
    ZoomEdit zoom_;
    ZoomFrameLoader* loader_ = nullptr;
    std::optional<double> moment_;
    std::optional<QImage> image_;
    QImage scaled_; // image_ at the picker's size, made once per picture and size
    std::optional<QPointF> dragStart_;
    std::optional<QSizeF> hold_;
};

} // namespace nembor
