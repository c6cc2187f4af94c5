#include "model/BackgroundGradient.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

namespace {

std::vector<BackgroundGradient> makePresets() {
    const auto gradient = [](int id, QString name, const char* start, const char* end) {
        return BackgroundGradient{id, std::move(name), RGBA::fromHex(QString::fromLatin1(start)),
                                  RGBA::fromHex(QString::fromLatin1(end))};
    };
    return {
        //: Background gradient
        gradient(0, QCoreApplication::translate("BackgroundGradient", "Amber"), "#F9C04A", "#F0602B"),
        //: Background gradient
        gradient(1, QCoreApplication::translate("BackgroundGradient", "Ocean"), "#1A2980", "#26D0CE"),
        //: Background gradient
        gradient(2, QCoreApplication::translate("BackgroundGradient", "Violet"), "#4A00E0", "#C471ED"),
        //: Background gradient
        gradient(3, QCoreApplication::translate("BackgroundGradient", "Mint"), "#0F9B8E", "#7BE495"),
        //: Background gradient
        gradient(4, QCoreApplication::translate("BackgroundGradient", "Rose"), "#EE5A8F", "#FFC3A0"),
        //: Background gradient
        gradient(5, QCoreApplication::translate("BackgroundGradient", "Sky"), "#56CCF2", "#2F80ED"),
        //: Background gradient
        gradient(6, QCoreApplication::translate("BackgroundGradient", "Graphite"), "#4B4F58", "#141518"),
        //: Background gradient
        gradient(7, QCoreApplication::translate("BackgroundGradient", "Mist"), "#E9E7E3", "#BFC6CF"),
    };
}

} // namespace

const std::vector<BackgroundGradient>& BackgroundGradient::presets() {
    // Made on first use; the initialisation of a local static is thread-safe.
    static const std::vector<BackgroundGradient> list = makePresets();
    return list;
}

std::size_t BackgroundGradient::clampedIndex(std::int64_t index) {
    const auto last = std::int64_t(presets().size()) - 1;
    return std::size_t(std::clamp<std::int64_t>(index, 0, last));
}

} // namespace nembor
