#pragma once

// Failures of the guide subsystem, each with a sentence for the user.
//
// Header-only: the brand kit of the project model reports an unreadable picture with it, and the
// model does not link the guides library.

#include <QCoreApplication>
#include <QString>

namespace nembor {

enum class GuideError { unreadableImage };

inline QString message(GuideError error) {
    switch (error) {
    case GuideError::unreadableImage:
        //: A chosen picture file could not be opened as a picture
        return QCoreApplication::translate("GuideError", "The picture could not be read.");
    }
    return {};
}

} // namespace nembor
