#pragma once

// The preview of the finished video: the player's pictures at the preview's output aspect ratio,
// fitted inside 20 points of padding, with rounded corners and a soft shadow on the backdrop, and
// floating controls over the picture (play and pause, the time, a scrubber, full screen). The
// controls show while the pointer is over the view, while it or one of them has the keyboard focus
// and while the scrubber is dragged; otherwise they hide and leave the whole picture to see.
//
// The view tells the player the size it shows the picture at (in device pixels), and the player
// renders at that size, so pictures arrive as shared QImages (no copy) ready to draw as they are.
// One of another size (made before a resize, or larger than the player renders) is scaled once on
// a worker thread, newest first: while one scaling runs, only the latest picture that arrived
// meanwhile waits; a result made for an older size, or of a picture older than the one drawn, is
// dropped. While a full-screen copy is open,
// the copy's size is the one the player renders at.
//
// Threads: main thread; the scaling runs on the global thread pool.

#include "editor/EditorFacets.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <cstdint>

class QLabel;
class QSlider;
class QToolButton;

namespace nembor {

class MediaPreviewPlayer;
class Player;

// Where the picture goes inside the preview area: the output's aspect ratio fitted into the area
// less `padding` on every side, centred; empty when nothing fits.
QRectF previewPictureRect(QSizeF area, QSize output, double padding = 20);

class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(EditorPlayerFacet model, QWidget* parent = nullptr);
    ~PreviewView() override;

    // The picture's place in the view.
    QRectF pictureRect() const;
    // The output size whose aspect ratio the picture keeps.
    QSize outputSize() const { return output_; }
    // Pictures shown since the view was made (for benchmarks and tests).
    std::uint64_t framesShown() const { return framesShown_; }
    // The pictures received from the player, counted from 1, and the number of the one drawn (for
    // benchmarks that tell which picture shows).
    std::uint64_t picturesReceived() const { return latestSerial_; }
    std::uint64_t shownPicture() const { return shownSerial_; }
    // The picture as last drawn (scaled to the shown size); null before the first.
    QImage shownFrame() const { return shown_; }

    void toggleFullScreen();
    bool isFullScreenPreview() const { return !fullScreen_.isNull(); }
    // Whether the floating controls show now.
    bool showsControls() const;

Q_SIGNALS:
    void frameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateOutputSize();
    bool fitsOutput(QSize picture) const;
    void receive(const QImage& frame);
    void startScaling();
    // Shows `picture`, made for `target` from the picture received as number `serial`.
    void scaled(QImage picture, QSize target, std::uint64_t serial);
    void placeControls();
    void refreshControls();
    // The picture's size in device pixels.
    QSize targetSize() const;
    void askPictureSize();

    EditorPlayerFacet model_;
    QPointer<Player> player_;
    QPointer<MediaPreviewPlayer> media_;
    QSize output_;
    QImage latest_; // the newest picture from the player
    QImage shown_;  // what is drawn, at the shown size
    bool scaling_ = false;
    bool waiting_ = false;
    std::uint64_t latestSerial_ = 0; // counts the pictures received
    std::uint64_t shownSerial_ = 0;  // the number of the picture drawn
    std::uint64_t framesShown_ = 0;
    QPixmap shadow_;
    QSize shadowSize_;

    QWidget* controls_ = nullptr;
    QToolButton* play_ = nullptr;
    QLabel* time_ = nullptr;
    QSlider* scrubber_ = nullptr;
    QToolButton* fullScreenButton_ = nullptr;
    bool scrubbing_ = false;
    bool pointerInside_ = false;
    bool tabbedIn_ = false; // the view has the focus from the keyboard
    // The full-screen copy of this view, and for that copy the view it was made from.
    QPointer<PreviewView> fullScreen_;
    QPointer<PreviewView> fullScreenOf_;
};

} // namespace nembor
