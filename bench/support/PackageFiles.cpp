#include "support/PackageFiles.h"

#include "model/BackgroundMusic.h"
#include "composition/SoundBank.h"
#include "model/VoiceSettings.h"
#include "model/PackageLayout.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace nembor::bench {
namespace {

// The largest record file read; a package's JSON files are far smaller.
constexpr qint64 maxRecordBytes = qint64(256) << 20;

// The decoded file, nothing when it does not exist, or a sentence naming it when it cannot be read.
template <class T> std::expected<std::optional<T>, QString> readRecord(const QDir& dir, const char* name) {
    const QString path = dir.filePath(QLatin1String(name));
    if (!QFileInfo(path).isFile()) return std::optional<T>{};
    auto bytes = readWholeFile(path, maxRecordBytes);
    if (!bytes) return std::unexpected(bytes.error().message);
    auto value = decodeJsonBytes<T>(*bytes);
    if (!value)
        return std::unexpected(
            QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, value.error().message()));
    return std::optional<T>(std::move(*value));
}

} // namespace

std::expected<PackageFiles, QString> PackageFiles::read(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return std::unexpected(QStringLiteral("There is no project package at \"%1\".").arg(folder));
    PackageFiles files;
    files.folder = info.absoluteFilePath();
    const QDir dir(files.folder);

    auto project = readRecord<Project>(dir, PackageLayout::projectFile);
    if (!project) return std::unexpected(project.error());
    if (!*project)
        return std::unexpected(QStringLiteral("The package \"%1\" has no \"%2\".")
                                   .arg(files.folder, QLatin1String(PackageLayout::projectFile)));
    files.project = std::move(**project);

    auto log = readRecord<PointerLog>(dir, PackageLayout::pointerFile);
    if (!log) return std::unexpected(log.error());
    if (*log) files.log = std::move(**log);

    auto style = readRecord<ProjectStyle>(dir, PackageLayout::styleFile);
    if (!style) return std::unexpected(style.error());
    if (*style) files.style = std::move(**style);
    return files;
}

RenderPlan PackageFiles::plan(RenderPlan::Purpose purpose) const {
    return plan(style, purpose);
}

RenderPlan PackageFiles::plan(const ProjectStyle& s, RenderPlan::Purpose purpose) const {
    const int rate = int(std::clamp<std::int64_t>(s.frameRate, 1, 240));
    return RenderPlan(project, log, s, folder, purpose, rate, nullptr, soundServices());
}

RenderPlan::SoundServices PackageFiles::soundServices() {
    RenderPlan::SoundServices services;
    services.makeEvents = &SoundBank::makeEvents;
    services.voiceSettings = [](bool enhance, bool reduceNoise,
                                const std::optional<AudioLevels>& microphone) {
        return VoiceSettings(enhance, reduceNoise, microphone);
    };
    services.speechRanges = [](const AudioLevels& levels, double padding, double mergeGap) {
        return levels.speechRanges(padding, mergeGap);
    };
    services.heardRanges = &BackgroundMusic::heardRanges;
    return services;
}

} // namespace nembor::bench
