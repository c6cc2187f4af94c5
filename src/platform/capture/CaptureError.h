#pragma once

#include <QString>

namespace nembor {

// Why the screen could not be read or captured: one sentence for the person.
struct CaptureError {
    QString message;
};

} // namespace nembor
