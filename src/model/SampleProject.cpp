#include "model/SampleProject.h"

#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/Files.h"
#include "platform/image/ImageFiles.h"
#include "platform/media/MovieWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

namespace nembor {

namespace {

constexpr double kScreenFrameRate = 60;
constexpr double kCameraFrameRate = 30;

void reportProgress(const std::function<void(double)>& progress, double value) {
    if (progress) progress(std::clamp(value, 0.0, 1.0));
}

bool isCancelled(const std::atomic<bool>* flag) {
    return flag && flag->load();
}

SampleError cancelledError() {
    //: Error when the making of the sample project was stopped
    return SampleError{QCoreApplication::translate("SampleProject", "The sample was cancelled.")};
}

SampleError couldNotBeWritten() {
    //: Error when a movie of the sample project could not be written
    return SampleError{QCoreApplication::translate("SampleProject", "The sample could not be written.")};
}

std::expected<void, SampleError> writeMovie(const QString& path, const MovieWriterSettings& settings,
                                            int frames, const std::function<QImage(int)>& draw,
                                            const std::atomic<bool>* cancelled,
                                            const std::function<void(double)>& progress) {
    auto writer = MovieWriter::create(path, settings);
    if (!writer) return std::unexpected(SampleError{writer.error().message});
    for (int n = 0; n < frames; ++n) {
        if (isCancelled(cancelled)) {
            (*writer)->cancel();
            return std::unexpected(cancelledError());
        }
        const QImage frame = draw(n);
        if (frame.isNull()) continue; // a buffer that cannot be made leaves out that frame
        if (auto appended = (*writer)->appendPicture(frame, MediaTime::ofFrame(n, settings.video.frameRate));
            !appended) {
            (*writer)->cancel();
            return std::unexpected(SampleError{appended.error().message});
        }
        reportProgress(progress, double(n + 1) / frames);
    }
    if (auto finished = (*writer)->finish(); !finished) {
        return std::unexpected(finished.error().message.isEmpty() ? couldNotBeWritten()
                                                                  : SampleError{finished.error().message});
    }
    return {};
}

// The sub-range [from, to] of the whole build's progress.
std::function<void(double)> part(const std::function<void(double)>& progress, double from, double to) {
    if (!progress) return {};
    return [progress, from, to](double f) { progress(from + (to - from) * f); };
}

} // namespace

PointerLog SampleProject::pointerLog(const std::vector<CursorPicture>& taken) {
    std::vector<CursorShape> shapes;
    for (const CursorPicture& picture : taken)
        shapes.push_back(picture.shape);
    return SampleScript::pointerLog(shapes);
}

Project SampleProject::projectRecord(const Options& options) {
    Project project;
    project.id = QUuid::createUuid();
    //: Name of the sample project made from the welcome window
    project.name = QCoreApplication::translate("SampleProject", "Sample Project");
    project.created = wholeSecondUtc(QDateTime::currentDateTimeUtc());
    project.sourceKind = Project::SourceKind::window;
    project.sourceName = QStringLiteral("Sample");
    project.duration = options.screenFrames / kScreenFrameRate;
    project.pixelWidth = std::lround(screenWidth * options.pixelsPerPoint);
    project.pixelHeight = std::lround(screenHeight * options.pixelsPerPoint);
    project.scale = options.pixelsPerPoint;
    project.cameraLead = 0.5;
    project.framesPerSecond = std::int64_t(kScreenFrameRate);
    return project;
}

// ---- the movies ----

std::expected<void, SampleError>
SampleProject::writeScreenMovie(const QString& path, const Options& options,
                                const std::function<void(double)>& progress) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.codec = VideoEncoding::Codec::hevc;
    settings.video.width = int(std::lround(screenWidth * options.pixelsPerPoint));
    settings.video.height = int(std::lround(screenHeight * options.pixelsPerPoint));
    settings.video.frameRate = kScreenFrameRate;
    settings.video.averageBitRate = 20'000'000;
    // A key frame every second, as the recorder writes them, so a seek decodes at most a second.
    settings.video.maxKeyFrameInterval = int(kScreenFrameRate);
    settings.video.allowFrameReordering = false;
    // The encoder's fastest preset, as a recording's own: the screen is still but for the pointer
    // and a few small changes, which the bit rate holds at full quality, and the slower presets
    // spent most of the sample's time finding savings it does not need.
    settings.video.speed = VideoEncoding::Speed::realtime;
    const QImage base = makeScreenBase(options.pixelsPerPoint);
    if (base.isNull()) {
        //: Error when the still picture of the sample's screen could not be made
        return std::unexpected(
            SampleError{QCoreApplication::translate("SampleProject", "Could not draw the sample.")});
    }
    return writeMovie(
        path, settings, options.screenFrames,
        [&](int n) { return screenFrame(base, n / kScreenFrameRate, options.pixelsPerPoint); },
        options.cancelled, progress);
}

std::expected<void, SampleError>
SampleProject::writeCameraMovie(const QString& path, double length, const Options& options,
                                const std::function<void(double)>& progress) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.codec = VideoEncoding::Codec::h264;
    settings.video.width = int(std::lround(1280 * options.cameraScale)) & ~1;
    settings.video.height = int(std::lround(720 * options.cameraScale)) & ~1;
    settings.video.frameRate = kCameraFrameRate;
    settings.video.maxKeyFrameInterval = int(kCameraFrameRate); // as the camera recorder's own
    settings.video.speed = VideoEncoding::Speed::realtime;      // likewise
    const int frames = int(std::floor(length * kCameraFrameRate + 1e-9));
    // A camera movie without frames is no movie: the writer then fails, and so does the sample.
    return writeMovie(
        path, settings, frames, [&](int n) { return cameraFrame(n / kCameraFrameRate, options.cameraScale); },
        options.cancelled, progress);
}

// ---- building ----

SampleProject::Options SampleProject::Options::current() {
    Options options;
    const StorageLocations& locations = StorageLocations::shared();
    options.stagingFolder = locations.stagingFolder();
    options.projectsFolder = locations.projectsFolder();
    options.fallbackProjectsFolder = locations.defaultProjectsFolder();
    return options;
}

std::expected<QString, SampleError> SampleProject::create(const Options& options) {
    auto staged = ProjectLibrary::newStagingPackage(options.stagingFolder);
    if (!staged) return std::unexpected(SampleError{staged.error().message});
    const QString package = *staged;
    const QDir dir(package);
    auto fail = [&](SampleError error) -> std::expected<QString, SampleError> {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(package).toStdString(), ignored);
        return std::unexpected(std::move(error));
    };
    reportProgress(options.progress, 0);

    if (auto written = writeScreenMovie(dir.filePath(QLatin1String(PackageLayout::recordingFile)), options,
                                        part(options.progress, 0.0, 0.85));
        !written)
        return fail(written.error());
    if (auto written = writeCameraMovie(dir.filePath(QLatin1String(PackageLayout::cameraFile)),
                                        options.cameraLength, options, part(options.progress, 0.85, 0.97));
        !written)
        return fail(written.error());

    const Project project = projectRecord(options);
    const auto pictures = cursorPictures();
    for (const CursorPicture& picture : pictures) {
        if (!writeImageFile(picture.image, dir.filePath(picture.shape.file), "png")) {
            //: Error when a file of the sample project could not be saved; %1 is the file's name
            return fail(SampleError{
                QCoreApplication::translate("SampleProject", "The file \"%1\" could not be saved.")
                    .arg(picture.shape.file)});
        }
    }

    const PointerLog log = pointerLog(pictures);
    if (auto written = writeFileAtomically(dir.filePath(QLatin1String(PackageLayout::pointerFile)),
                                           ProjectLibrary::encode(log));
        !written)
        return fail(SampleError{written.error().message});
    if (auto written = writeFileAtomically(dir.filePath(QLatin1String(PackageLayout::projectFile)),
                                           ProjectLibrary::encode(project));
        !written)
        return fail(SampleError{written.error().message});

    ProjectLibrary::makeThumbnail(package, project.duration);
    reportProgress(options.progress, 0.99);
    if (isCancelled(options.cancelled)) return fail(cancelledError());

    const QString extension = QLatin1String(PackageLayout::extension);
    auto moved = ProjectLibrary::movePackage(package, options.projectsFolder, project.name, extension);
    if (!moved && !options.fallbackProjectsFolder.isEmpty() &&
        QDir::cleanPath(options.fallbackProjectsFolder) != QDir::cleanPath(options.projectsFolder))
        moved = ProjectLibrary::movePackage(package, options.fallbackProjectsFolder, project.name, extension);
    if (!moved) return fail(SampleError{moved.error().message});
    reportProgress(options.progress, 1);
    return *moved;
}

void SampleProject::start(QObject* context, Options options, std::function<void(double)> progress,
                          std::function<void(std::expected<QString, SampleError>)> completion) {
    QPointer<QObject> target(context);
    options.progress = [target, progress](double value) {
        if (!progress) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, progress, value] {
                if (target) progress(value);
            },
            Qt::QueuedConnection);
    };
    std::thread([target, options = std::move(options), completion = std::move(completion)] {
        auto result = create(options);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, completion, result = std::move(result)] {
                if (target && completion) completion(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace nembor
