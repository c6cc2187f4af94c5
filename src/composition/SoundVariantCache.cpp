#include "composition/SoundVariantCache.h"

#include "platform/core/AppEnvironment.h"

#include "composition/CafFile.h"
#include "composition/SoundVariant.h"
#include "platform/core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <filesystem>

namespace nembor {

QString SoundVariantCache::folder() {
    const QString base = applicationCacheFolder();
    const QString folder = QDir(base).filePath(QStringLiteral("Sounds-v%1").arg(version));
    if (!QFileInfo(folder).isDir()) {
        // Variants of older rules; only inside the application's own cache folder.
        const QDir baseDir(base);
        for (const QString& name :
             baseDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!name.startsWith(QLatin1String("Sounds-v"))) continue;
            const QString path = baseDir.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        QDir().mkpath(folder);
    }
    return folder;
}

std::expected<QString, SoundError> SoundVariantCache::file(const QString& prefix, const QStringList& sources,
                                                           SoundKind kind, int variant) {
    const QString name =
        QStringLiteral("%1-%2-%3.caf").arg(prefix, QString::fromLatin1(jsonText(kind))).arg(variant);
    if (!isPlainFileName(name))
        return std::unexpected(SoundError{SoundError::Code::noSuchFile,
                                          QStringLiteral("No sound set is named %1.").arg(prefix)});
    const QString target = QDir(folder()).filePath(name);
    if (QFileInfo::exists(target)) return target;
    auto made = SoundVariant::make(sources, kind, variant);
    if (!made) return std::unexpected(made.error());
    if (auto written = write(*made, target); !written) return std::unexpected(written.error());
    return target;
}

std::optional<std::vector<float>> SoundVariantCache::samples(const QString& file) {
    const auto header = CafFile::readHeader(file);
    if (!header || header->sampleRate != SoundVariant::rate || header->channels != 1) return std::nullopt;
    auto read = CafFile::read(file, std::size_t(SoundVariant::maxSamples));
    if (!read) return std::nullopt;
    return std::move(read->samples);
}

std::expected<void, SoundError> SoundVariantCache::write(std::span<const float> samples,
                                                         const QString& target) {
    //: A short sound could not be saved in the cache.
    const QString failed = QCoreApplication::translate("SoundBank", "The sound could not be prepared.");
    if (samples.empty()) return std::unexpected(SoundError{SoundError::Code::writeUnknown, failed});
    const QString folder = QFileInfo(target).absolutePath();
    const QString temporary = QDir(folder).filePath(
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf"));
    if (auto written = CafFile::write(temporary, samples, SoundVariant::rate); !written) {
        QFile::remove(temporary);
        return std::unexpected(soundErrorOf(written.error()));
    }
    // rename() replaces any file at the target in one step.
    std::error_code ec;
    std::filesystem::rename(temporary.toStdString(), target.toStdString(), ec);
    if (ec) {
        QFile::remove(temporary);
        return std::unexpected(SoundError{SoundError::Code::writeUnknown, failed});
    }
    return {};
}

void SoundVariantCache::removeWithPrefix(const QString& prefix) {
    const QString start = prefix + QLatin1Char('-');
    const QDir cache(folder());
    for (const QString& name : cache.entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(start)) QFile::remove(cache.filePath(name));
}

} // namespace nembor
