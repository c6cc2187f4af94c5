// Step pictures of the guide editor model: the step list's thumbnails (from a cached small copy
// of each picture file) and the canvas's large pictures.

#include "guide-editor/GuideEditorModel.h"

#include "guide-editor/GuideEditorTasks.h"
#include "guides/GuidePackage.h"
#include "guides/StepPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace nembor {

namespace {

struct ThumbnailResult {
    std::optional<QImage> small; // the source picture, when it had to be read from its file
    std::optional<QImage> thumbnail;
    bool readFile = false;
};

// Whether a step picture's header gives more pixels than a picture may hold, so that it is never
// read. Only the header is read; a drawing (SVG) is never looked into.
bool isTooLarge(const QString& folder, const QString& name) {
    const auto path = guideImagePath(folder, name);
    if (!path) return false;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QImageReader reader(&file);
    const QByteArray format = reader.format();
    if (format.isEmpty() || format.startsWith("svg")) return false;
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() > maxPicturePixels;
}

} // namespace

RGBA GuideEditorModel::accent() const {
    return guide_.branding.accent.value_or(defaultAccent());
}

void GuideEditorModel::refreshThumbnails() {
    std::set<QUuid> ids;
    for (const GuideStep& step : guide_.steps)
        ids.insert(step.id);
    const std::size_t before = thumbnails_.size();
    std::erase_if(thumbnails_, [&](const auto& entry) { return !ids.contains(entry.first); });
    bool announce = thumbnails_.size() != before;
    std::erase_if(thumbnailKeys_, [&](const auto& entry) { return !ids.contains(entry.first); });

    const RGBA colour = accent();
    const QString folder = guideFolderURL();
    for (const GuideStep& step : guide_.steps) {
        ThumbnailKey key{step, colour};
        const auto known = thumbnailKeys_.find(step.id);
        if (known != thumbnailKeys_.end() && known->second == key) continue;
        thumbnailKeys_[step.id] = std::move(key);
        if (!step.image) {
            announce = thumbnails_.erase(step.id) > 0 || announce;
            continue;
        }
        startThumbnail(step, colour, folder);
    }
    if (announce) Q_EMIT thumbnailsChanged();
}

void GuideEditorModel::startThumbnail(const GuideStep& step, const RGBA& colour, const QString& folder) {
    const QString name = *step.image;
    std::optional<QImage> cached;
    if (const auto found = smallImages_.find(name); found != smallImages_.end()) cached = found->second;
    runInBackground(
        this,
        [step, name, cached, folder, colour] {
            ThumbnailResult result;
            std::optional<QImage> source = cached;
            if (!source) {
                if (const auto path = guideImagePath(folder, name)) {
                    result.readFile = true;
                    source = loadImageFile(*path, smallImageLongestSide);
                }
                result.small = source;
            }
            if (source) result.thumbnail = renderStepPicture(step, *source, thumbnailLongestSide, colour);
            return result;
        },
        [this, key = ThumbnailKey{step, colour}, name](ThumbnailResult result) {
            if (result.readFile) ++thumbnailFileReads_;
            const auto current = thumbnailKeys_.find(key.step.id);
            if (current == thumbnailKeys_.end() || !(current->second == key)) return;
            if (result.small) smallImages_[name] = *result.small;
            if (result.thumbnail)
                thumbnails_[key.step.id] = *result.thumbnail;
            else if (thumbnails_.erase(key.step.id) == 0)
                return;
            Q_EMIT thumbnailsChanged();
        });
}

std::optional<QImage> GuideEditorModel::displayImage(const GuideStep& step) {
    if (!step.image) return std::nullopt;
    const QString name = *step.image;
    if (const auto found = displayImages_.find(name); found != displayImages_.end()) return found->second;
    if (loadingImages_.contains(name)) return std::nullopt;
    loadingImages_.insert(name);
    struct DisplayLoad {
        std::optional<QImage> picture;
        bool tooLarge = false;
    };
    runInBackground(
        this,
        [folder = guideFolderURL(), name]() -> DisplayLoad {
            DisplayLoad load{loadGuideImage(folder, name, displayImageLongestSide)};
            if (!load.picture) load.tooLarge = isTooLarge(folder, name);
            return load;
        },
        [this, name](DisplayLoad load) {
            loadingImages_.erase(name);
            if (!load.picture) {
                // Shown as a missing picture, rather than as a canvas waiting for it.
                unreadableImages_.insert(name);
                if (load.tooLarge) oversizedImages_.insert(name);
                Q_EMIT displayImagesChanged();
                return;
            }
            if (int(displayImages_.size()) >= displayImageLimit) displayImages_.clear();
            displayImages_[name] = *load.picture;
            Q_EMIT displayImagesChanged();
        });
    return std::nullopt;
}

bool GuideEditorModel::isPictureMissing(const GuideStep& step) const {
    if (!step.image) return false;
    return unreadableImages_.contains(*step.image) ||
           !guideImagePath(guideFolderURL(), *step.image).has_value();
}

bool GuideEditorModel::isPictureTooLarge(const GuideStep& step) const {
    return step.image && oversizedImages_.contains(*step.image);
}

} // namespace nembor
