#include "editor/ProjectPreload.h"

#include "guides/GuidePackage.h"
#include "model/PackageLayout.h"
#include "platform/core/Files.h"
#include "platform/core/Logging.h"
#include "render/RenderCache.h"
#include "render/RenderPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nembor {

std::optional<ProjectStyle> readProjectStyle(const QString& package) {
    auto bytes =
        readFileInside(package, QLatin1String(PackageLayout::styleFile), ProjectPreload::maxStyleBytes);
    if (!bytes) return std::nullopt;
    auto json = parseJson(*bytes);
    if (!json) return std::nullopt;
    auto style = decodeJson<ProjectStyle>(*json);
    if (!style) return std::nullopt;
    style->versionOverride.reset();
    return std::move(*style);
}

std::expected<std::optional<PointerLog>, QString> readProjectPointerLog(const ProjectFile& file) {
    if (const auto pointerPath =
            fileInsideFolder(file.url, QString::fromLatin1(PackageLayout::pointerFile))) {
        if (QFileInfo(*pointerPath).size() > ProjectPreload::maxPointerBytes)
            //: A project was not opened: its pointer log file is too large; %1 is the size in megabytes.
            return std::unexpected(
                QCoreApplication::translate(
                    "ProjectPreload",
                    "The project's pointer log is larger than %1 MB, more than a project may hold.")
                    .arg(ProjectPreload::maxPointerBytes >> 20));
        auto decoded = PointerLog::read(*pointerPath, file.project.duration);
        if (decoded) return std::move(*decoded);
        qCWarning(logEditor) << "pointer log unreadable:" << decoded.error().message();
    }
    return std::nullopt;
}

std::expected<ProjectPreload, QString> ProjectPreload::read(const ProjectFile& file,
                                                            const std::atomic<bool>& cancelled) {
    const QDir package(file.url);
    ProjectPreload read;

    auto log = readProjectPointerLog(file);
    if (!log) return std::unexpected(log.error());
    read.log = std::move(*log);
    if (cancelled.load()) return std::unexpected(QString());

    // A style that is a link is not read (the model says so); one that cannot be read is left
    // for the model to keep aside.
    if (entryInsideFolder(file.url, QLatin1String(PackageLayout::styleFile)) == EntryKind::file)
        read.style = readProjectStyle(file.url);
    if (cancelled.load()) return std::unexpected(QString());

    const QString guideFolder = package.filePath(QLatin1String(PackageLayout::guideFolder));
    // A guide folder that is a link is handed to loadGuide, which refuses it with its sentence.
    if (QFileInfo::exists(QDir(guideFolder).filePath(guideDocumentName)) ||
        QFileInfo(guideFolder).isSymLink())
        read.guide = loadGuide(guideFolder);
    if (cancelled.load()) return std::unexpected(QString());

    // The first preview plan's cursor tracks, camera placement and audio analysis go into the
    // cache that the model takes over, so that its first plan finds them made.
    read.cache = std::make_shared<RenderCache>();
    const PointerLog none;
    const RenderPlan warm(file.project, read.log ? *read.log : none, read.style.value_or(ProjectStyle{}),
                          file.url, RenderPlan::Purpose::preview, 60, read.cache.get(), {});
    if (cancelled.load()) return std::unexpected(QString());
    return read;
}

} // namespace nembor
