#include "platform/camera/CameraModule.h"

NEMBOR_MODULE_TABLE(camera, NEMBOR_CAMERA_ENTRIES)
