#include "model/ExportDestination.h"

#include <QCoreApplication>

namespace nembor {

QString label(ExportDestination destination) {
    switch (destination) {
    case ExportDestination::youtube:
        return QStringLiteral("YouTube");
    case ExportDestination::youtube4K:
        return QStringLiteral("YouTube 4K");
    case ExportDestination::shorts:
        //: Export destination
        return QCoreApplication::translate("ExportDestination", "Shorts, Reels, TikTok");
    case ExportDestination::linkedIn:
        return QStringLiteral("LinkedIn");
    case ExportDestination::x:
        return QStringLiteral("X");
    case ExportDestination::custom:
        //: Export destination
        return QCoreApplication::translate("ExportDestination", "Custom");
    }
    return {};
}

std::optional<ExportDurationLimit> durationLimit(ExportDestination destination) {
    switch (destination) {
    case ExportDestination::shorts:
        //: Export warning: the platform's length limit
        return ExportDurationLimit{
            180, QCoreApplication::translate(
                     "ExportDestination", "Shorts, Reels and TikTok show videos up to 3:00 to new viewers.")};
    case ExportDestination::linkedIn:
        //: Export warning: the platform's length limit
        return ExportDurationLimit{
            900, QCoreApplication::translate("ExportDestination",
                                             "LinkedIn takes videos up to 15:00 (10:00 from a phone).")};
    case ExportDestination::x:
        //: Export warning: the platform's length limit
        return ExportDurationLimit{
            140,
            QCoreApplication::translate("ExportDestination", "X takes videos up to 2:20 without Premium.")};
    case ExportDestination::youtube:
    case ExportDestination::youtube4K:
    case ExportDestination::custom:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ExportFileSizeLimit> fileSizeLimit(ExportDestination destination) {
    switch (destination) {
    case ExportDestination::linkedIn:
        //: Export warning: the platform's file-size limit
        return ExportFileSizeLimit{
            5'000'000'000,
            QCoreApplication::translate("ExportDestination", "LinkedIn takes files up to 5 GB.")};
    case ExportDestination::x:
        //: Export warning: the platform's file-size limit
        return ExportFileSizeLimit{
            512'000'000,
            QCoreApplication::translate("ExportDestination", "X takes files up to 512 MB without Premium.")};
    case ExportDestination::youtube:
    case ExportDestination::youtube4K:
    case ExportDestination::shorts:
    case ExportDestination::custom:
        return std::nullopt;
    }
    return std::nullopt;
}

OutputPreset impliedPreset(ExportDestination destination, OutputPreset customOutput) {
    switch (destination) {
    case ExportDestination::youtube:
    case ExportDestination::linkedIn:
    case ExportDestination::x:
        return OutputPreset::landscape1080;
    case ExportDestination::youtube4K:
        return OutputPreset::landscape4K;
    case ExportDestination::shorts:
        return OutputPreset::vertical1080;
    case ExportDestination::custom:
        return customOutput;
    }
    return customOutput;
}

} // namespace nembor
