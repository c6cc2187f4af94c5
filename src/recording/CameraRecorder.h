#pragma once

// Records a camera into the project's "camera.mov" while a video session runs, and shows the
// person a small round, mirrored live preview. Paused stretches are cut out with the same rules as
// the screen movie, on the same clock, and stop() gives the capture-clock time of the first
// written frame so the editor can line the two movies up.
//
// Threads: the recorder belongs to the main thread. Its capture state lives on its serial queue
// ("KavrelNembor.camera"): frames arrive there, and start, pause, resume and stop are enqueued
// there, so they are handled in order with the frames.

#include "platform/camera/CameraCapture.h"
#include "platform/core/SerialQueue.h"
#include "recording/MediaPauses.h"

#include <QString>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QScreen;

namespace nembor {

class CameraPreviewPanel;
class LiveMovieWriter;

class CameraRecorder {
public:
    static std::vector<CameraDevice> availableCameras();
    // The camera with the id; else the first camera; none when there is none.
    static std::optional<CameraDevice> chooseCamera(const std::optional<QString>& uniqueId);
    static std::optional<CameraDevice> chooseCamera(const std::optional<QString>& uniqueId,
                                                    const std::vector<CameraDevice>& cameras);
    // Cameras need no permission prompt here: a camera that cannot be opened is left out.
    static bool requestAccess();

    // A recorder of the chosen camera into `moviePath`; none when no camera can be used.
    static std::unique_ptr<CameraRecorder> make(const std::optional<QString>& uniqueId,
                                                const QString& moviePath);
    static std::unique_ptr<CameraRecorder> make(const CameraDevice& camera, const QString& moviePath);
    ~CameraRecorder();
    CameraRecorder(const CameraRecorder&) = delete;
    CameraRecorder& operator=(const CameraRecorder&) = delete;

    void start();
    void pause(double time);
    void resume(double time);
    // Stops, completes the movie and gives the capture-clock time of its first frame; none when
    // nothing was written (no file is left then) or the movie could not be completed.
    std::optional<double> stop();
    // Any thread: the capture-clock time of the movie's first frame, once one was written.
    std::optional<double> firstFrameTime() const;

    // Shows the round preview on the screen (the primary one when none). Needs a QApplication.
    void showPreview(QScreen* screen = nullptr);
    CameraPreviewPanel* preview() const { return preview_.get(); }

private:
    CameraRecorder() = default;
    void handle(CameraFrame frame); // on the queue

    QString url_;
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<CameraCapture> capture_;
    std::unique_ptr<CameraPreviewPanel> preview_;
    std::mutex previewLock_; // guards forwarding frames to preview_
    CameraPreviewPanel* previewTarget_ = nullptr;

    // Queue only.
    std::unique_ptr<LiveMovieWriter> writer_;
    std::optional<double> firstFrame_;
    std::atomic<double> firstFrameSeen_{std::numeric_limits<double>::quiet_NaN()};
    std::optional<double> lastTime_;
    bool stopped_ = false;
    MediaPauses pauses_;
};

} // namespace nembor
