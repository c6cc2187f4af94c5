#include "model/CameraShape.h"

#include <QCoreApplication>

namespace nembor {

QString label(CameraShape shape) {
    switch (shape) {
    case CameraShape::circle:
        //: Camera bubble shape
        return QCoreApplication::translate("CameraShape", "Circle");
    case CameraShape::square:
        //: Camera bubble shape
        return QCoreApplication::translate("CameraShape", "Square");
    case CameraShape::wide:
        //: Camera bubble shape: 16:9
        return QCoreApplication::translate("CameraShape", "Wide");
    }
    return {};
}

} // namespace nembor
