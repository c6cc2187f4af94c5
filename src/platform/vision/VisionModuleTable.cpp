#include "platform/vision/VisionModule.h"

namespace nembor::vision::detail {

ObjectTracker newObjectTracker() {
    return ObjectTracker();
}

} // namespace nembor::vision::detail

NEMBOR_MODULE_TABLE(vision, NEMBOR_VISION_ENTRIES)
