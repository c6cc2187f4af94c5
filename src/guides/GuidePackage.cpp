#include "guides/GuidePackage.h"

#include "guides/StepPicture.h"

#include "platform/image/ImageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(guideFiles, "nembor.guides")

constexpr int thumbnailSourcePixels = 960;
constexpr int thumbnailPixels = 640;
constexpr int thumbnailQuality = 80;
constexpr int logoPixels = 1200;

QString upperUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

FileError folderError(const QString& folder) {
    //: A folder could not be made; %1 is its path
    return FileError{
        QCoreApplication::translate("GuidePackage", "The folder “%1” could not be created.").arg(folder)};
}

// The package's own subfolder, made when missing; one that is a link out of the package is
// refused, so that nothing is written through it into another folder.
std::expected<QString, FileError> makeSubfolder(const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name);
    if (!QDir().mkpath(path) || !resolvesInside(folder, path)) return std::unexpected(folderError(path));
    return path;
}

std::optional<QString> plainPathIn(const QString& folder, const QString& subfolder, const QString& name) {
    auto path = fileInsideFolder(QDir(folder).filePath(subfolder), name);
    if (!path || !resolvesInside(folder, *path)) return std::nullopt;
    return path;
}

void removeEntriesExcept(const QString& package, const QString& subfolder, const QSet<QString>& keep) {
    const QString folder = QDir(package).filePath(subfolder);
    // A subfolder that links out of the package is not the package's: nothing in it is removed.
    if (!resolvesInside(package, folder)) return;
    QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (keep.contains(entry)) continue;
        const QString path = dir.filePath(entry);
        const bool removed = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()
                                 ? QDir(path).removeRecursively()
                                 : QFile::remove(path);
        if (!removed) qCWarning(guideFiles) << "could not remove unused" << path;
    }
}

} // namespace

std::expected<QString, FileError> makeGuidePackage(const QString& stagingFolder) {
    const QString package =
        QDir(stagingFolder).filePath(upperUuid() + QLatin1Char('.') + guidePackageExtension);
    if (auto images = makeSubfolder(package, guideImagesFolderName); !images)
        return std::unexpected(images.error());
    return package;
}

std::expected<void, FileError> saveGuide(const Guide& guide, const QString& folder) {
    if (!QDir().mkpath(folder)) return std::unexpected(folderError(folder));
    auto bytes = encodeGuide(guide);
    if (!bytes) {
        //: The guide could not be turned into its file; %1 says why
        return std::unexpected(
            FileError{QCoreApplication::translate("GuidePackage", "The guide could not be saved: %1")
                          .arg(bytes.error().message())});
    }
    return writeFileAtomically(QDir(folder).filePath(guideDocumentName), *bytes);
}

GuideResult<Guide> loadGuide(const QString& folder) {
    const QString path = QDir(folder).filePath(guideDocumentName);
    auto bytes = readWholeFile(path, Guide::maxDocumentBytes);
    const bool tooLarge = !bytes && QFileInfo(path).size() > Guide::maxDocumentBytes;
    if (!bytes && !tooLarge) return std::unexpected(GuideFailure(bytes.error()));
    auto guide = tooLarge ? std::expected<Guide, GuideDecodeError>(std::unexpected(guideTooLarge()))
                          : decodeGuide(*bytes);
    if (!guide) {
        if (guide.error().guideError) return std::unexpected(GuideFailure(*guide.error().guideError));
        //: "guide.json" could not be read; %1 says why
        return std::unexpected(
            GuideFailure(QCoreApplication::translate("GuidePackage", "The guide could not be read: %1")
                             .arg(guide.error().message())));
    }
    return std::move(*guide);
}

std::expected<QString, FileError> storeStepPicture(const QImage& picture, const QString& folder,
                                                   int quality) {
    auto images = makeSubfolder(folder, guideImagesFolderName);
    if (!images) return std::unexpected(images.error());
    const QString name = upperUuid() + QStringLiteral(".png");
    if (auto written = writeImageFile(picture, QDir(*images).filePath(name), "png", quality); !written)
        return std::unexpected(written.error());
    return name;
}

GuideResult<QString> storeGuideLogo(const QString& pictureFile, const QString& folder) {
    const auto picture = loadImageFile(pictureFile, logoPixels);
    if (!picture) return std::unexpected(GuideFailure(GuideError::unreadableImage));
    auto assets = makeSubfolder(folder, guideAssetsFolderName);
    if (!assets) return std::unexpected(GuideFailure(assets.error()));
    const QString name = QStringLiteral("logo-") + upperUuid().left(8) + QStringLiteral(".png");
    if (auto written = writeImageFile(*picture, QDir(*assets).filePath(name), "png"); !written)
        return std::unexpected(GuideFailure(written.error()));
    return name;
}

void writeGuideThumbnail(const Guide& guide, const QString& folder) {
    const QString target = QDir(folder).filePath(guideThumbnailName);
    const auto first =
        std::ranges::find_if(guide.steps, [](const GuideStep& s) { return s.image.has_value(); });
    std::optional<QImage> thumbnail;
    if (first != guide.steps.end()) {
        if (const auto path = guideImagePath(folder, *first->image)) {
            if (const auto picture = loadImageFile(*path, thumbnailSourcePixels))
                thumbnail =
                    renderStepPicture(*first, *picture, thumbnailPixels, guide.branding.effectiveAccent());
        }
    }
    if (!thumbnail) {
        QFile::remove(target);
        return;
    }
    if (auto written = writeImageFile(*thumbnail, target, "jpg", thumbnailQuality); !written)
        qCWarning(guideFiles) << "thumbnail not written:" << written.error().message;
}

void removeUnusedGuideFiles(const QString& folder, const Guide& guide) {
    removeEntriesExcept(folder, guideImagesFolderName, guide.imageNames());
    QSet<QString> logo;
    if (guide.branding.logo) logo.insert(*guide.branding.logo);
    removeEntriesExcept(folder, guideAssetsFolderName, logo);
}

std::optional<QString> guideImagePath(const QString& folder, const QString& name) {
    return plainPathIn(folder, guideImagesFolderName, name);
}

std::optional<QString> guideAssetPath(const QString& folder, const QString& name) {
    return plainPathIn(folder, guideAssetsFolderName, name);
}

} // namespace nembor
