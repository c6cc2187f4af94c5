#include "platform/vision/FaceDetector.h"

#include "platform/vision/FrameMats.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <opencv2/objdetect.hpp>

namespace nembor {

struct FaceDetector::State {
    cv::CascadeClassifier cascade;
};

FaceDetector::FaceDetector(std::unique_ptr<State> state) : state_(std::move(state)) {}
FaceDetector::FaceDetector(FaceDetector&&) noexcept = default;
FaceDetector& FaceDetector::operator=(FaceDetector&&) noexcept = default;
FaceDetector::~FaceDetector() = default;

QString FaceDetector::defaultCascadePath() {
    return QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml");
}

std::expected<FaceDetector, VisionError> FaceDetector::open(const QString& cascadePath) {
    auto state = std::make_unique<State>();
    bool loaded = false;
    if (QFileInfo(cascadePath).isFile()) {
        try {
            loaded =
                state->cascade.load(QFile::encodeName(cascadePath).toStdString()) && !state->cascade.empty();
        } catch (const cv::Exception&) {
            loaded = false;
        }
    }
    if (!loaded) {
        //: The face detector's data file is missing or damaged; %1 is its path.
        return std::unexpected(
            VisionError{QCoreApplication::translate("nembor::FaceDetector",
                                                    "The face detector’s data “%1” could not be loaded.")
                            .arg(cascadePath)});
    }
    return FaceDetector(std::move(state));
}

std::expected<std::vector<QRectF>, VisionError> FaceDetector::faces(const QImage& frame) {
    if (frame.isNull() || frame.width() < 1 || frame.height() < 1) {
        //: Face detection was given no picture.
        return std::unexpected(VisionError{QCoreApplication::translate(
            "nembor::FaceDetector", "There is no picture to look for faces in.")});
    }
    std::vector<cv::Rect> found;
    try {
        cv::Mat gray = vision::detail::grayOf(vision::detail::bgrOf(frame));
        cv::equalizeHist(gray, gray);
        // Faces from a twentieth of the picture's shorter side (18 px at 640 × 360) upward.
        const int smallest = std::max(16, std::min(gray.cols, gray.rows) / 20);
        state_->cascade.detectMultiScale(gray, found, 1.15, 4, 0, cv::Size(smallest, smallest));
    } catch (const cv::Exception& e) {
        //: Face detection failed inside the detector; %1 is its reason.
        return std::unexpected(VisionError{
            QCoreApplication::translate("nembor::FaceDetector", "Faces could not be looked for (%1).")
                .arg(QString::fromStdString(e.msg))});
    }
    std::vector<QRectF> out;
    out.reserve(found.size());
    const cv::Size size(frame.width(), frame.height());
    for (const cv::Rect& r : found)
        out.push_back(vision::detail::fractionRect(r, size));
    return out;
}

} // namespace nembor
