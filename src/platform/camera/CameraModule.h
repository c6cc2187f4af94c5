#pragma once

// The entries of the camera layer's back-end module, nembor-camera.so, which holds the code over
// FFmpeg's devices and is loaded the first time cameras are listed or one is opened
// (platform/core/BackendModule.h).

#include "platform/camera/CameraCapture.h"
#include "platform/core/BackendModule.h"

#define NEMBOR_CAMERA_ENTRIES(X)                                                                             \
    X(listCameras, &::nembor::listCameras)                                                                   \
    X(open, &::nembor::CameraCapture::open)

NEMBOR_MODULE_ENTRIES(camera, "camera", NEMBOR_CAMERA_ENTRIES)
