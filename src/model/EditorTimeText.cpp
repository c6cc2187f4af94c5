#include "model/EditorTimeText.h"

#include <algorithm>
#include <cmath>

namespace nembor {

QString editorTimeText(double seconds) {
    // A hair over the tenth keeps 0.3 (stored as 0.29999…) at 3 tenths.
    const double clamped = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    const auto tenths = static_cast<long long>(std::floor(clamped * 10 + 1e-6));
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

} // namespace nembor
