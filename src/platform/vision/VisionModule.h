#pragma once

// The entries of the vision layer's back-end module, nembor-vision.so, which holds the code over
// OpenCV's detectors and trackers and is loaded the first time one is made
// (platform/core/BackendModule.h).

#include "platform/core/BackendModule.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/ObjectTracker.h"

namespace nembor::vision::detail {
// A tracker made by the module's constructor (defined in the module only).
ObjectTracker newObjectTracker();
} // namespace nembor::vision::detail

#define NEMBOR_VISION_ENTRIES(X)                                                                             \
    X(faceDetectorOpen, &::nembor::FaceDetector::open)                                                       \
    X(faceDetectorFaces, &::nembor::FaceDetector::faces)                                                     \
    X(faceDetectorEndState, &::nembor::FaceDetector::StateEnd::operator())                                   \
    X(objectTrackerEndState, &::nembor::ObjectTracker::StateEnd::operator())                                 \
    X(newObjectTracker, &::nembor::vision::detail::newObjectTracker)                                         \
    X(objectTrackerStart, &::nembor::ObjectTracker::start)                                                   \
    X(objectTrackerIsStarted, &::nembor::ObjectTracker::isStarted)                                           \
    X(objectTrackerTrack, &::nembor::ObjectTracker::track)

NEMBOR_MODULE_ENTRIES(vision, "vision", NEMBOR_VISION_ENTRIES)
