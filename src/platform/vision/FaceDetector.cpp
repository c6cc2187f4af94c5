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
    cv::Size searched;
    try {
        // Faces are looked for in a copy of at most 640 px on the longer side, whatever the
        // frame's size: a face is far larger than the detector's smallest window there, and a
        // larger picture only costs time.
        constexpr int largest = 640;
        cv::Mat gray = vision::detail::grayOf(frame);
        const int longer = std::max(gray.cols, gray.rows);
        if (longer > largest) {
            const double scale = double(largest) / longer;
            cv::Mat small;
            cv::resize(gray, small,
                       cv::Size(std::max(1, int(std::lround(gray.cols * scale))),
                                std::max(1, int(std::lround(gray.rows * scale)))),
                       0, 0, cv::INTER_AREA);
            gray = small;
        }
        searched = gray.size();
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
    for (const cv::Rect& r : found)
        out.push_back(vision::detail::fractionRect(r, searched));
    return out;
}

} // namespace nembor
