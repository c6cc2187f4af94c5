// Things the user brings into the project and the look edits beside them: background music, a
// logo, a background picture, a saved look, the brand colour and the camera moments. Chosen files
// are copied into the package under fresh names the model makes, so the project never depends on
// where the original lies. Every change is an undo step of its own.

#include "editor/EditorModel.h"

#include "model/BrandKit.h"
#include "model/GuideError.h"
#include "platform/image/ImageFiles.h"
#include "render/CameraLayoutState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace nembor {

namespace {

constexpr int logoLongestSide = 1024;
constexpr int wallpaperLongestSide = 3840;
constexpr int wallpaperQuality = 90;

EditorModel::FileChooser& sharedChooser() {
    static EditorModel::FileChooser chooser;
    return chooser;
}

// The first 8 characters of a new UUID, lower case.
QString freshTag() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
}

void choose(QWidget* window, const QString& message, const QString& prompt, const QStringList& types,
            std::function<void(std::optional<QString>)> completion) {
    if (!sharedChooser()) {
        completion(std::nullopt);
        return;
    }
    sharedChooser()(message, prompt, types, window, std::move(completion));
}

const QStringList imageTypes{QStringLiteral("image/png"),  QStringLiteral("image/jpeg"),
                             QStringLiteral("image/gif"),  QStringLiteral("image/bmp"),
                             QStringLiteral("image/webp"), QStringLiteral("image/tiff"),
                             QStringLiteral("image/heic"), QStringLiteral("image/svg+xml")};

} // namespace

void EditorModel::setSharedFileChooser(FileChooser chooser) {
    sharedChooser() = std::move(chooser);
}

bool EditorModel::hasSharedFileChooser() {
    return static_cast<bool>(sharedChooser());
}

// ---- Music --------------------------------------------------------------------------------------

void EditorModel::chooseMusic(QWidget* window) {
    QPointer<EditorModel> self(this);
    choose(window, tr("Choose music you have the rights to use."), tr("Use Music"),
           {QStringLiteral("audio/*")}, [self](std::optional<QString> file) {
               if (self && file) self->importMusic(*file);
           });
}

void EditorModel::importMusic(const QString& chosen) {
    const QFileInfo info(chosen);
    const QString extension = info.suffix().isEmpty() ? QStringLiteral("m4a") : info.suffix();
    const QString name = QStringLiteral("music-") + freshTag() + QLatin1Char('.') + extension;
    const QString copy = QDir(packageURL()).filePath(name);
    if (!info.isFile()) {
        setExportError(tr("The file “%1” could not be read.").arg(info.fileName()));
        return;
    }
    QFile source(chosen);
    if (!source.copy(copy)) {
        setExportError(tr("The file “%1” could not be copied into the project: %2")
                           .arg(info.fileName(), source.errorString()));
        return;
    }
    ProjectStyle next = style_;
    BackgroundMusic music;
    music.file = name;
    music.title = info.completeBaseName();
    music.volume = style_.music ? style_.music->volume : 0.25;
    music.ducks = style_.music ? style_.music->ducks : true;
    next.music = music;
    assignOwnStep(next);
}

void EditorModel::removeMusic() {
    ProjectStyle next = style_;
    next.music.reset();
    assignOwnStep(next);
}

// ---- Look, logo, brand colour, wallpaper --------------------------------------------------------

void EditorModel::applyLook(const Look& look) {
    assignOwnStep(Look::apply(style_, look.style));
}

void EditorModel::chooseLogo(QWidget* window) {
    QPointer<EditorModel> self(this);
    choose(window, tr("Choose a logo. A PNG with a clear background looks best."), QString(), imageTypes,
           [self](std::optional<QString> file) {
               if (self && file) self->importLogo(*file);
           });
}

void EditorModel::importLogo(const QString& picture) {
    const std::optional<QImage> image = loadImageFile(picture, logoLongestSide);
    if (!image) {
        setExportError(message(GuideError(GuideError::unreadableImage)));
        return;
    }
    const QString name = QStringLiteral("logo-") + freshTag() + QStringLiteral(".png");
    if (auto written = writeImageFile(*image, QDir(packageURL()).filePath(name), "png"); !written) {
        setExportError(written.error().message);
        return;
    }
    ProjectStyle next = style_;
    ProjectLogo logo = style_.logo.value_or(ProjectLogo{});
    logo.file = name;
    next.logo = logo;
    assignOwnStep(next);
}

void EditorModel::removeLogo() {
    ProjectStyle next = style_;
    next.logo.reset();
    assignOwnStep(next);
}

void EditorModel::applyBrandColor() {
    applyBrandColor(BrandKit::shared().color());
}

void EditorModel::applyBrandColor(const std::optional<RGBA>& brandColor) {
    if (!brandColor) return;
    ProjectStyle next = style_;
    next.backgroundKind = BackgroundKind::color;
    next.color = *brandColor;
    next.captionHighlight = *brandColor;
    next.cursorHaloColor = RGBA{brandColor->red, brandColor->green, brandColor->blue, 0.45};
    assignOwnStep(next);
}

void EditorModel::chooseWallpaper(QWidget* window) {
    QPointer<EditorModel> self(this);
    choose(window, tr("Choose a picture for the background. A calm one works best."), tr("Use Picture"),
           imageTypes, [self](std::optional<QString> file) {
               if (self && file) self->importWallpaper(*file);
           });
}

void EditorModel::importWallpaper(const QString& picture) {
    const std::optional<QImage> image = loadImageFile(picture, wallpaperLongestSide);
    if (!image) {
        setExportError(message(GuideError(GuideError::unreadableImage)));
        return;
    }
    const QString name = QStringLiteral("wallpaper-") + freshTag() + QStringLiteral(".jpg");
    if (auto written = writeImageFile(*image, QDir(packageURL()).filePath(name), "jpg", wallpaperQuality);
        !written) {
        setExportError(written.error().message);
        return;
    }
    ProjectStyle next = style_;
    next.wallpaper = name;
    next.backgroundKind = BackgroundKind::wallpaper;
    assignOwnStep(next);
}

void EditorModel::removeWallpaper() {
    ProjectStyle next = style_;
    next.wallpaper.reset();
    if (next.backgroundKind == BackgroundKind::wallpaper) next.backgroundKind = BackgroundKind::gradient;
    assignOwnStep(next);
}

// ---- Camera moments -----------------------------------------------------------------------------

void EditorModel::addCameraMoment(CameraMoment::Layout layout) {
    const double d = duration();
    CameraMoment moment;
    moment.id = QUuid::createUuid();
    moment.layout = layout;
    moment.start = std::min(std::max(d - 0.5, 0.0), std::max(currentTime_, 0.0));
    moment.end = std::min(d, moment.start + 4);
    ProjectStyle next = style_;
    std::vector<CameraMoment> moments = next.cameraMoments;
    moments.push_back(moment);
    next.cameraMoments = normalized(moments, d);
    assignOwnStep(next);
    // Focused only when it survived: normalising drops a moment squeezed below its shortest length.
    const bool kept =
        std::ranges::any_of(style_.cameraMoments, [&](const CameraMoment& m) { return m.id == moment.id; });
    setFocusedMomentID(kept ? std::optional(moment.id) : std::nullopt);
    player_->pause();
    seek(std::min(moment.end, moment.start + 0.6));
}

void EditorModel::saveCameraMoment(const CameraMoment& moment) {
    auto found = std::ranges::find(style_.cameraMoments, moment.id, &CameraMoment::id);
    if (found == style_.cameraMoments.end()) return;
    ProjectStyle next = style_;
    next.cameraMoments[std::size_t(found - style_.cameraMoments.begin())] = moment;
    next.cameraMoments = normalized(next.cameraMoments, duration());
    assignOwnStep(next);
}

void EditorModel::removeCameraMoment(const QUuid& id) {
    ProjectStyle next = style_;
    std::erase_if(next.cameraMoments, [&](const CameraMoment& m) { return m.id == id; });
    assignOwnStep(next);
    if (focusedMomentID_ == id) setFocusedMomentID(std::nullopt);
}

void EditorModel::focusCameraMoment(const QUuid& id) {
    auto found = std::ranges::find(style_.cameraMoments, id, &CameraMoment::id);
    if (found == style_.cameraMoments.end()) return;
    const CameraMoment moment = *found;
    setFocusedMomentID(id);
    player_->pause();
    seek(std::min((moment.start + moment.end) / 2, moment.start + 0.6));
}

void EditorModel::setFocusedMomentID(std::optional<QUuid> id) {
    if (focusedMomentID_ == id) return;
    focusedMomentID_ = id;
    Q_EMIT focusedMomentIDChanged();
}

} // namespace nembor
