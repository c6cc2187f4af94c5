#include "model/OutputPreset.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace nembor {

QSize pixelSize(OutputPreset preset) {
    switch (preset) {
    case OutputPreset::landscape1080:
        return {1920, 1080};
    case OutputPreset::landscape4K:
        return {3840, 2160};
    case OutputPreset::vertical1080:
        return {1080, 1920};
    case OutputPreset::square1080:
        return {1080, 1080};
    }
    return {1920, 1080};
}

QSizeF fittedSize(OutputPreset preset, double limit) {
    const QSize size = pixelSize(preset);
    const double longest = std::max(size.width(), size.height());
    double scale = std::min(limit / longest, 1.0);
    if (std::isnan(scale)) scale = 1.0;
    // std::round rounds halves away from zero.
    return {2 * std::round(size.width() * scale / 2), 2 * std::round(size.height() * scale / 2)};
}

QString label(OutputPreset preset) {
    switch (preset) {
    case OutputPreset::landscape1080:
        //: Export: format choice
        return QCoreApplication::translate("OutputPreset", "1080p");
    case OutputPreset::landscape4K:
        //: Export: format choice
        return QCoreApplication::translate("OutputPreset", "4K");
    case OutputPreset::vertical1080:
        //: Export: format choice
        return QCoreApplication::translate("OutputPreset", "Vertical 9:16");
    case OutputPreset::square1080:
        //: Export: format choice
        return QCoreApplication::translate("OutputPreset", "Square 1:1");
    }
    return {};
}

} // namespace nembor
