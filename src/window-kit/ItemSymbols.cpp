#include "window-kit/ItemSymbols.h"

namespace nembor {

QString calloutSymbolName(Callout::Kind kind) {
    switch (kind) {
    case Callout::Kind::box:
        return QStringLiteral("rectangle");
    case Callout::Kind::circle:
        return QStringLiteral("circle");
    case Callout::Kind::arrow:
        return QStringLiteral("arrow.up.right");
    case Callout::Kind::spotlight:
        return QStringLiteral("light.max");
    case Callout::Kind::number:
        return QStringLiteral("1.circle.fill");
    case Callout::Kind::note:
        return QStringLiteral("text.bubble");
    }
    return {};
}

QString cameraLayoutSymbolName(CameraMoment::Layout layout) {
    switch (layout) {
    case CameraMoment::Layout::cameraOnly:
        return QStringLiteral("person.crop.rectangle.fill");
    case CameraMoment::Layout::sideBySide:
        return QStringLiteral("rectangle.split.2x1");
    case CameraMoment::Layout::screenOnly:
        return QStringLiteral("rectangle.on.rectangle.slash");
    }
    return {};
}

} // namespace nembor
