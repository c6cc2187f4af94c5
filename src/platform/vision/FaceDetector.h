#pragma once

// Faces in a frame, found on this computer with OpenCV's frontal-face cascade (Debian's
// opencv-data). Nothing leaves the computer.
//
// A detector belongs to one thread at a time; open one per thread.

#include "platform/vision/VisionError.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

namespace nembor {

class FaceDetector {
public:
    // The cascade that opencv-data installs.
    static QString defaultCascadePath();
    // Loads the cascade; fails when the file is missing or is no cascade.
    static std::expected<FaceDetector, VisionError> open(const QString& cascadePath = defaultCascadePath());

    FaceDetector(FaceDetector&&) noexcept;
    FaceDetector& operator=(FaceDetector&&) noexcept;
    ~FaceDetector();

    // The faces of the frame as fractions of its width and height, y downward, in the order the
    // detector reports them; an empty list when there is none. Fails for an empty frame.
    std::expected<std::vector<QRectF>, VisionError> faces(const QImage& frame);

private:
    struct State;
    explicit FaceDetector(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
