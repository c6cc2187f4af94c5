#include "guides/GuidePackage.h"

#include "guides/StepPicture.h"

#include "platform/image/ImageFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A guide folder that is itself a symbolic link (a project's "Guide" leading to a folder of the
// person's) is not the package's: nothing in it is read, written or removed.
bool isLinkedFolder(const QString& folder) {
    struct stat status {};
    return ::lstat(QFile::encodeName(QDir::cleanPath(folder)).constData(), &status) == 0 &&
           S_ISLNK(status.st_mode);
}

FileError linkedFolderError(const QString& folder) {
    //: A guide's folder is a link to a folder elsewhere; %1 is its path
    return FileError{QCoreApplication::translate("GuidePackage",
                                                 "The guide folder “%1” is a link to another folder, so "
                                                 "nothing in it is opened or changed.")
                         .arg(QDir::cleanPath(folder)),
                     true};
}

// The package's own subfolder, made when missing; one that is a link, or lies in a linked guide
// folder, is refused, so that nothing is written through it into another folder.
std::expected<QString, FileError> makeSubfolder(const QString& folder, const QString& name) {
    if (isLinkedFolder(folder)) return std::unexpected(linkedFolderError(folder));
    const QString path = QDir(folder).filePath(name);
    if (entryInsideFolder(folder, name) == EntryKind::missing) QDir().mkpath(path);
    if (entryInsideFolder(folder, name) != EntryKind::folder) return std::unexpected(folderError(path));
    return path;
}

std::optional<QString> plainPathIn(const QString& folder, const QString& subfolder, const QString& name) {
    if (!isPlainFileName(name) || isLinkedFolder(folder) ||
        entryInsideFolder(folder, subfolder + QLatin1Char('/') + name) != EntryKind::file)
        return std::nullopt;
    return QDir(folder).filePath(subfolder + QLatin1Char('/') + name);
}

std::optional<QImage> pictureIn(const QString& folder, const QString& subfolder, const QString& name,
                                int maxPixels) {
    if (!isPlainFileName(name) || isLinkedFolder(folder)) return std::nullopt;
    return loadImageFileInside(folder, subfolder + QLatin1Char('/') + name, maxPixels);
}

void removeEntriesExcept(const QString& package, const QString& subfolder, const QSet<QString>& keep) {
    // A subfolder that is a link, or lies in a linked guide folder, is not the package's: nothing
    // in it is removed. Entries go from the subfolder's own descriptor, a link as itself.
    if (isLinkedFolder(package)) return;
    const auto opened = openInsideFolder(package, subfolder, O_RDONLY | O_DIRECTORY);
    if (!opened) return;
    const int descriptor = *opened;
    const QString folder = QDir(package).filePath(subfolder);
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (keep.contains(entry)) continue;
        const QByteArray name = QFile::encodeName(entry);
        struct stat status {};
        if (::fstatat(descriptor, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const bool removed = S_ISDIR(status.st_mode) ? QDir(QDir(folder).filePath(entry)).removeRecursively()
                                                     : ::unlinkat(descriptor, name.constData(), 0) == 0;
        if (!removed) qCWarning(guideFiles) << "could not remove unused" << QDir(folder).filePath(entry);
    }
    ::close(descriptor);
}

// Where a path leads once it is made: absolute, each symbolic link on the way followed and "." and
// ".." taken in turn as the file system takes them; the part that does not exist yet stays as
// written.
QString resolvedPlace(const QString& path) {
    const QString absolute =
        QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QString resolved = QStringLiteral("/");
    for (const QString& part : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            resolved = QFileInfo(resolved).path();
            continue;
        }
        const QString next =
            resolved.endsWith(QLatin1Char('/')) ? resolved + part : resolved + QLatin1Char('/') + part;
        const QString canonical = QFileInfo(next).canonicalFilePath();
        resolved = canonical.isEmpty() ? next : canonical;
    }
    return resolved;
}

} // namespace

std::expected<QString, FileError> makeGuidePackage(const QString& stagingFolder) {
    const QString package =
        QDir(stagingFolder).filePath(upperUuid() + QLatin1Char('.') + guidePackageExtension);
    if (!QDir().mkpath(package)) return std::unexpected(folderError(package));
    if (auto images = makeSubfolder(package, guideImagesFolderName); !images)
        return std::unexpected(images.error());
    return package;
}

std::expected<void, FileError> saveGuide(const Guide& guide, const QString& folder) {
    if (isLinkedFolder(folder)) return std::unexpected(linkedFolderError(folder));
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

std::expected<void, FileError> saveGuidePackageCopy(const Guide& guide, const QString& fromFolder,
                                                    const QString& package) {
    // The package copied from may be removed once the copy stands: a place that is that package, or
    // lies inside it however it is named (through a link, or ".."), is refused.
    const QString source = resolvedPlace(fromFolder);
    const QString place = resolvedPlace(package);
    if (place == source) {
        //: A guide was to be saved as a new package in place of the package it is saved from; %1 is
        //: that package's path
        return std::unexpected(
            FileError{QCoreApplication::translate("GuidePackage", "“%1” is the guide’s own package.")
                          .arg(QDir::cleanPath(package))});
    }
    if (place.startsWith(source + QLatin1Char('/'))) {
        //: A guide was to be saved as a new package inside the package it is saved from; %1 is the
        //: place chosen, %2 the guide's package
        return std::unexpected(FileError{
            QCoreApplication::translate("GuidePackage", "“%1” lies inside the guide’s own package “%2”.")
                .arg(QDir::cleanPath(package), QDir::cleanPath(fromFolder))});
    }
    const QFileInfo target(package);
    if (target.exists() || target.isSymLink()) {
        //: A guide was to be saved as a new package where something is already; %1 is its path
        return std::unexpected(FileError{QCoreApplication::translate("GuidePackage", "“%1” already exists.")
                                             .arg(QDir::cleanPath(package))});
    }
    if (!QDir().mkpath(package)) return std::unexpected(folderError(package));
    const auto failed = [&package](FileError error) {
        QDir(package).removeRecursively();
        return std::unexpected(std::move(error));
    };
    // Each file the guide names, when the folder has it; one that is gone stays gone in the copy.
    const auto copy = [&](const QString& subfolder, const std::optional<QString>& from,
                          const QString& name) -> std::expected<void, FileError> {
        if (!from) return {};
        auto into = makeSubfolder(package, subfolder);
        if (!into) return std::unexpected(into.error());
        const QString to = QDir(*into).filePath(name);
        QFile file(*from);
        if (!file.copy(to)) {
            //: A picture of a guide could not be copied into its new package; %1 is the new file, %2 why
            return std::unexpected(
                FileError{QCoreApplication::translate("GuidePackage", "%1 could not be written: %2")
                              .arg(to, file.errorString())});
        }
        return {};
    };
    for (const QString& name : guide.imageNames())
        if (auto copied = copy(guideImagesFolderName, guideImagePath(fromFolder, name), name); !copied)
            return failed(copied.error());
    if (guide.branding.logo)
        if (auto copied = copy(guideAssetsFolderName, guideAssetPath(fromFolder, *guide.branding.logo),
                               *guide.branding.logo);
            !copied)
            return failed(copied.error());
    if (auto saved = saveGuide(guide, package); !saved) return failed(saved.error());
    writeGuideThumbnail(guide, package);
    return {};
}

GuideResult<Guide> loadGuide(const QString& folder) {
    if (isLinkedFolder(folder)) return std::unexpected(GuideFailure(linkedFolderError(folder)));
    auto bytes = readFileInside(folder, guideDocumentName, Guide::maxDocumentBytes);
    if (!bytes && bytes.error().link) {
        //: "guide.json" is a link to a file elsewhere; %1 is its path
        return std::unexpected(GuideFailure(
            QCoreApplication::translate(
                "GuidePackage", "The guide file “%1” is a link to another file, so it was not opened.")
                .arg(QDir(folder).filePath(guideDocumentName))));
    }
    const bool tooLarge =
        !bytes && QFileInfo(QDir(folder).filePath(guideDocumentName)).size() > Guide::maxDocumentBytes;
    if (!bytes && !tooLarge) return std::unexpected(GuideFailure(bytes.error()));
    auto guide = tooLarge ? std::expected<Guide, GuideDecodeError>(std::unexpected(guideTooLarge()))
                          : decodeGuide(*bytes);
    if (!guide) {
        if (guide.error().guideError) return std::unexpected(GuideFailure(*guide.error().guideError));
        //: Why a guide cannot be opened: %1 is its record's file name, %2 the package's name,
        //: %3 what is wrong with the record (such as "is not valid JSON: …")
        return std::unexpected(
            GuideFailure(QCoreApplication::translate("GuidePackage", "\"%1\" in \"%2\" %3.")
                             .arg(guideDocumentName, QDir(folder).dirName(), guide.error().message())));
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
    if (isLinkedFolder(folder)) return;
    const QString target = QDir(folder).filePath(guideThumbnailName);
    const auto first =
        std::ranges::find_if(guide.steps, [](const GuideStep& s) { return s.image.has_value(); });
    std::optional<QImage> thumbnail;
    if (first != guide.steps.end()) {
        if (const auto picture = loadGuideImage(folder, *first->image, thumbnailSourcePixels))
            thumbnail =
                renderStepPicture(*first, *picture, thumbnailPixels, guide.branding.effectiveAccent());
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

std::optional<QImage> loadGuideImage(const QString& folder, const QString& name, int maxPixels) {
    return pictureIn(folder, guideImagesFolderName, name, maxPixels);
}

std::optional<QImage> loadGuideAsset(const QString& folder, const QString& name, int maxPixels) {
    return pictureIn(folder, guideAssetsFolderName, name, maxPixels);
}

} // namespace nembor
