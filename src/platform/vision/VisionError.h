#pragma once

#include <QString>

namespace nembor {

// Why a frame could not be looked at: one sentence for the user.
struct VisionError {
    QString message;
};

} // namespace nembor
