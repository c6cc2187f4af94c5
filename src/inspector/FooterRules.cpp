#include "inspector/FooterRules.h"

#include "window-kit/InterfaceLocale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("OutputFooter", text);
}

} // namespace

QString exportSummary(const ProjectStyle& style, int frameRate) {
    const QSize size = outputPixelSize(style);
    const bool hevc = style.destination == ExportDestination::custom && style.codec == VideoCodec::hevc;
    return QStringLiteral("%1 x %2, %3 fps, %4")
        .arg(size.width())
        .arg(size.height())
        .arg(frameRate)
        .arg(hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264"));
}

QString exportPercentText(double progress) {
    return numberText(std::round(std::clamp(progress, 0.0, 1.0) * 100), 0) + QLatin1Char('%');
}

QString exportVersionsText(int count) {
    if (count < 2) return {};
    return tr("Exporting %1 versions…").arg(count);
}

QString exportFolderLine(const std::optional<QString>& displayPath) {
    return displayPath ? tr("Saves to %1").arg(*displayPath) : tr("Asks where to save the first time");
}

QString exportButtonHelp(const std::optional<QString>& displayPath) {
    return displayPath ? tr("Export to %1").arg(*displayPath)
                       : tr("Export, choosing the export folder first");
}

QString exportedFileText(const QString& file, const std::optional<QString>& exportFolder,
                         const std::function<QString(const QString&)>& displayPath) {
    const QFileInfo info(file);
    if (exportFolder && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(*exportFolder))
        return info.fileName();
    return displayPath(info.absoluteFilePath());
}

QString frameRateText(int rate) {
    return tr("%1 fps").arg(rate);
}

} // namespace nembor
