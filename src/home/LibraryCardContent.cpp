#include "home/LibraryCardContent.h"

#include "model/Guide.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nembor {

namespace {

QString cloudLine() {
    //: Source line of a library card whose package is still in the cloud
    return QCoreApplication::translate("ProjectGrid", "In the cloud, downloads when opened");
}

QString thumbnailOf(const QString& package) {
    return QDir(package).filePath(QStringLiteral("thumbnail.jpg"));
}

} // namespace

bool isGuidePackage(const QString& url) {
    return QFileInfo(url).suffix() == QLatin1String("kavrelguide");
}

LibraryCardContent libraryCardContent(const LibraryItem& item,
                                      const std::function<bool(const QString&)>& isDownloaded) {
    LibraryCardContent card;
    card.title = QFileInfo(item.url).completeBaseName();
    card.isGuide = isGuidePackage(item.url);
    if (card.isGuide) {
        card.inCloud = !item.guide && !isDownloaded(item.url);
        card.thumbnailPath = thumbnailOf(item.url);
        if (item.guide) {
            // A guide is shown by its own title, which its window renames; the package keeps the
            // name it was saved under.
            card.title = item.guide->title;
            card.detail = Guide::stepCountText(item.guide->stepCount);
        }
        //: Source line of a guide's library card
        card.sourceLine = card.inCloud ? cloudLine() : QCoreApplication::translate("ProjectGrid", "Guide");
        card.kindBadge = QStringLiteral("list.number");
        card.placeholder =
            card.inCloud ? QStringLiteral("icloud.and.arrow.down") : QStringLiteral("list.number");
        return card;
    }
    card.inCloud = !item.file;
    if (card.inCloud) {
        card.sourceLine = cloudLine();
        card.placeholder = QStringLiteral("icloud.and.arrow.down");
    } else {
        card.thumbnailPath = thumbnailOf(item.file->url);
        card.detail = item.file->project.durationText();
        card.sourceLine =
            item.hasGuide
                //: Source line of a project captured with a guide; the recorded display or window follows
                ? QCoreApplication::translate("ProjectGrid", "Video and guide, ") +
                      item.file->project.sourceName
                : item.file->project.sourceName;
    }
    if (item.hasGuide) card.kindBadge = QStringLiteral("film.stack");
    return card;
}

} // namespace nembor
