#include "platform/vision/VisionModule.h"

namespace nembor {

using module::vision::call;
using module::vision::Entry;

QString FaceDetector::defaultCascadePath() {
    return QStringLiteral("/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml");
}

std::expected<FaceDetector, VisionError> FaceDetector::open(const QString& cascadePath) {
    return call<Entry::faceDetectorOpen>(cascadePath);
}

FaceDetector::FaceDetector(FaceDetector&&) noexcept = default;
FaceDetector& FaceDetector::operator=(FaceDetector&&) noexcept = default;
FaceDetector::~FaceDetector() = default;

void FaceDetector::StateEnd::operator()(State* state) const noexcept {
    call<Entry::faceDetectorEndState>(this, state);
}

std::expected<std::vector<QRectF>, VisionError> FaceDetector::faces(const QImage& frame) {
    return call<Entry::faceDetectorFaces>(this, frame);
}

ObjectTracker::ObjectTracker() : ObjectTracker(call<Entry::newObjectTracker>()) {}
ObjectTracker::ObjectTracker(ObjectTracker&&) noexcept = default;
ObjectTracker& ObjectTracker::operator=(ObjectTracker&&) noexcept = default;
ObjectTracker::~ObjectTracker() = default;

void ObjectTracker::StateEnd::operator()(State* state) const noexcept {
    call<Entry::objectTrackerEndState>(this, state);
}

bool ObjectTracker::start(const QImage& frame, const QRectF& box) {
    return call<Entry::objectTrackerStart>(this, frame, box);
}

bool ObjectTracker::isStarted() const {
    return call<Entry::objectTrackerIsStarted>(this);
}

std::optional<TrackedObject> ObjectTracker::track(const QImage& frame, const QRectF& lastAccepted) {
    return call<Entry::objectTrackerTrack>(this, frame, lastAccepted);
}

} // namespace nembor
