#include "settings-kit/ListSidebarWidth.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace nembor {

int listSidebarWidth(const QStringList& titles, const std::vector<double>& extras, int sizeMode,
                     const QFont& base) {
    const int pixels = sizeMode == 1 ? 11 : sizeMode == 3 ? 15 : 13;
    const double room = sizeMode == 1 ? 62 : sizeMode == 3 ? 70 : 66;
    QFont font(base);
    font.setPixelSize(pixels);
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        const double extra = std::size_t(i) < extras.size() ? extras[std::size_t(i)] : 0.0;
        widest = std::max(widest, metrics.horizontalAdvance(titles[i]) + extra);
    }
    return std::max(160, int(std::ceil(widest + room + 8)));
}

} // namespace nembor
