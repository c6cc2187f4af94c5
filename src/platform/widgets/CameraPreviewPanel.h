#pragma once

// The camera's live preview while recording: a small round, mirrored picture in a floating panel
// near the lower right corner of a screen. It never takes the keyboard focus, stays above other
// windows and can be dragged anywhere by its picture.
//
// Threads: main thread only; needs a QApplication. showFrame may be given pictures from any
// thread: they reach the panel by queued call.

#include <QImage>

#include <memory>

class QScreen;

namespace nembor {

class CameraPreviewPanel {
public:
    // Makes the panel on the screen given (the primary screen when none); none without a screen.
    static std::unique_ptr<CameraPreviewPanel> show(QScreen* screen = nullptr);
    ~CameraPreviewPanel();
    CameraPreviewPanel(const CameraPreviewPanel&) = delete;
    CameraPreviewPanel& operator=(const CameraPreviewPanel&) = delete;

    // The newest camera picture; drawn mirrored, filling the circle and cropped.
    void showFrame(const QImage& picture);
    void close();
    // Takes the panel off the screen (while the recording is paused) and brings it back, where
    // it was, without taking the focus.
    void orderOut();
    void orderFront();

    class View;
    View* view() const; // for tests

private:
    CameraPreviewPanel() = default;
    std::unique_ptr<View> view_;
};

} // namespace nembor
