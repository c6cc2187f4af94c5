// Export runs: the frame rates an export offers, the note about a destination's length limit and
// the run that renders every version, one after the other, into the staging folder and then puts
// each finished file in place.
//
// A version renders on a worker thread (the exporter blocks its caller) and is placed there too,
// so a move across file systems never holds up the window. Progress and results come back to the
// main thread and are dropped when the model is gone. A cancel is noted on the run itself and
// every step checks it, so a cancel that comes while a composition is built, while a file is
// placed or between two versions stops the run as well as one that reaches the running export.

#include "editor/EditorModel.h"

#include "editor/EditorTimeText.h"

#include "composition/ExportVersions.h"
#include "composition/GifExporter.h"
#include "composition/VideoExporter.h"
#include "model/ExportDestination.h"
#include "model/ProjectLibrary.h"
#include "model/SafeFileName.h"
#include "model/StorageLocations.h"
#include "platform/core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace nembor {

namespace {

constexpr std::array standardFrameRates{24, 25, 30, 48, 50, 60, 90, 100, 120, 144, 165, 240};

QString destinationLabel(ExportDestination destination) {
    switch (destination) {
    case ExportDestination::youtube:
        return QStringLiteral("YouTube");
    case ExportDestination::youtube4K:
        return QStringLiteral("YouTube 4K");
    case ExportDestination::shorts:
        return QStringLiteral("Shorts");
    case ExportDestination::linkedIn:
        return QStringLiteral("LinkedIn");
    case ExportDestination::x:
        return QStringLiteral("X");
    case ExportDestination::custom:
        break;
    }
    return {};
}

EditorModel::SaveChooser& sharedSaveChooser() {
    static EditorModel::SaveChooser chooser;
    return chooser;
}

void chooseSaveFile(const QString& name, const QString& message, const QString& mimeType, QWidget* window,
                    std::function<void(std::optional<QString>)> completion) {
    if (!sharedSaveChooser()) {
        completion(std::nullopt);
        return;
    }
    const QString start = StorageLocations::shared().exportFolder().value_or(QString());
    sharedSaveChooser()(name, start, message, mimeType, window, std::move(completion));
}

void removeQuietly(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

} // namespace

// One run: its worker thread, the exporter of the version being rendered and the cancel that
// every step checks. Going away cancels the version that renders and waits for its thread.
struct EditorModel::ExportRun {
    std::vector<ExportVersion> versions;
    ExportPlacement placement;
    ProjectStyle style;
    bool gif = false; // one GIF instead of movie versions
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<FrameExporter> exporter;
    std::thread worker;

    void cancel() {
        cancelled->store(true);
        if (exporter) exporter->cancel();
    }
    void join() {
        if (worker.joinable()) worker.join();
    }
    ~ExportRun() {
        cancel();
        join();
    }
};

std::vector<int> EditorModel::availablePresets() const {
    const std::int64_t ceiling = file_.project.framesPerSecond && *file_.project.framesPerSecond >= 60
                                     ? *file_.project.framesPerSecond
                                     : 60;
    std::vector<int> rates;
    for (int rate : standardFrameRates)
        if (rate <= ceiling) rates.push_back(rate);
    return rates;
}

int EditorModel::selectedPreset() const {
    if (style_.destination != ExportDestination::custom) return 60;
    const std::vector<int> rates = availablePresets();
    if (rates.empty()) return int(style_.frameRate);
    for (auto it = rates.rbegin(); it != rates.rend(); ++it)
        if (*it <= style_.frameRate) return *it;
    return rates.front();
}

std::optional<QString> EditorModel::durationNote() const {
    const std::optional<ExportDurationLimit> limit = durationLimit(style_.destination);
    if (!limit || !(outputDuration_ > limit->seconds + 0.05)) return std::nullopt;
    return limit->warning + QLatin1Char(' ') + tr("This video is ") + editorTimeText(outputDuration_) +
           QLatin1Char('.');
}

void EditorModel::exportVideo() {
    if (exportProgress_) return;
    StorageLocations& locations = storage();
    if (const std::optional<QString> folder = locations.exportFolder()) {
        exportVersions(*folder);
        return;
    }
    QPointer<EditorModel> self(this);
    locations.choose(StorageLocations::Kind::exports, nullptr, std::nullopt,
                     [self](std::optional<QString> folder) {
                         if (self && folder) self->exportVersions(*folder);
                     });
}

std::vector<EditorModel::ExportVersion> EditorModel::exportVersionList() const {
    const QString base = QFileInfo(file_.url).completeBaseName();
    const FrameShape own = destinationShape(style_.destination, style_.output);
    std::vector<ExportVersion> versions;
    for (FrameShape shape : exportShapes(style_.destination, style_.output, style_.versions)) {
        if (shape == own) {
            versions.push_back({shape, fileName(base, style_.destination, outputPresetOf(style_))});
            continue;
        }
        const QString shapeTitle = title(shape).replace(QLatin1Char(':'), QLatin1Char('x'));
        const QString label = destinationLabel(style_.destination);
        const QString suffix = label.isEmpty() ? shapeTitle : label + QStringLiteral(", ") + shapeTitle;
        versions.push_back({shape, safeFileName(base) + QStringLiteral(" (") + suffix + QLatin1Char(')')});
    }
    return versions;
}

void EditorModel::exportVersions(const QString& folder) {
    runExport(exportVersionList(), [folder](const QString& staged, const QString& name) {
        return placeInFolder(staged, name, folder);
    });
}

void EditorModel::setSharedSaveChooser(SaveChooser chooser) {
    sharedSaveChooser() = std::move(chooser);
}

bool EditorModel::hasSharedSaveChooser() {
    return static_cast<bool>(sharedSaveChooser());
}

void EditorModel::exportVideoAs(QWidget* window) {
    if (exportProgress_) return;
    const QString name =
        fileName(QFileInfo(file_.url).completeBaseName(), style_.destination, outputPresetOf(style_)) +
        QStringLiteral(".mp4");
    QPointer<EditorModel> self(this);
    chooseSaveFile(name, QString(), QStringLiteral("video/mp4"), window, [self](std::optional<QString> file) {
        if (self && file) self->exportVideoTo(*file);
    });
}

void EditorModel::chooseGIFFile(QWidget* window) {
    if (exportProgress_) return;
    QPointer<EditorModel> self(this);
    chooseSaveFile(suggestedGIFName(), gifPanelMessage().value_or(QString()), QStringLiteral("image/gif"),
                   window, [self](std::optional<QString> file) {
                       if (self && file) self->exportGIF(*file);
                   });
}

void EditorModel::exportVideoTo(const QString& file) {
    if (exportProgress_ || file.isEmpty()) return;
    const FrameShape shape =
        previewShape_ ? *previewShape_ : destinationShape(style_.destination, style_.output);
    runExport({{shape, QFileInfo(file).fileName()}},
              [file](const QString& staged, const QString&) { return placeAtURL(staged, file); });
}

std::expected<QString, QString> EditorModel::placeInFolder(const QString& staged, const QString& name,
                                                           const QString& folder) {
    auto moved = ProjectLibrary::movePackage(staged, folder, name, QStringLiteral("mp4"));
    if (!moved) return std::unexpected(moved.error().message);
    return *moved;
}

std::expected<QString, QString> EditorModel::placeAtURL(const QString& staged, const QString& chosen) {
    // The old file goes only once the new one is complete, and stays when the trash refuses it.
    if (QFileInfo::exists(chosen) || QFileInfo(chosen).isSymLink()) {
        if (auto trashed = moveToTrash(chosen); !trashed)
            return std::unexpected(
                tr("The file “%1” could not be moved to the Trash, so it was not replaced.")
                    .arg(QFileInfo(chosen).fileName()));
    }
    if (auto moved = ProjectLibrary::safeMove(staged, chosen); !moved)
        return std::unexpected(moved.error().message);
    return chosen;
}

void EditorModel::runExport(std::vector<ExportVersion> versions, ExportPlacement placement) {
    if (exportProgress_ || versions.empty()) return;
    if (exportRun_) exportRun_->join(); // a finished run's thread
    setExportProgress(0.0);
    setExportVersionCount(int(versions.size()));
    setExportedURL(std::nullopt);
    setExportNote(std::nullopt);
    player_->pause();
    auto run = std::make_shared<ExportRun>();
    run->versions = std::move(versions);
    run->placement = std::move(placement);
    run->style = style_;
    exportRun_ = std::move(run);
    startExportVersion(0);
}

QString EditorModel::suggestedGIFName() const {
    return safeFileName(QFileInfo(file_.url).completeBaseName()) + QStringLiteral(".gif");
}

std::optional<QString> EditorModel::gifPanelMessage() const {
    if (!(outputDuration_ > 60)) return std::nullopt;
    return tr("This video is ") + editorTimeText(outputDuration_) +
           tr(" long. GIFs work best for short clips; long ones get large.");
}

void EditorModel::exportGIF(const QString& destination) {
    if (exportProgress_ || destination.isEmpty()) return;
    if (exportRun_) exportRun_->join();
    setExportProgress(0.0);
    setExportedURL(std::nullopt);
    setExportNote(std::nullopt);
    player_->pause();
    auto run = std::make_shared<ExportRun>();
    run->versions = {
        {destinationShape(style_.destination, style_.output), QFileInfo(destination).fileName()}};
    run->placement = [destination](const QString& staged, const QString&) {
        return placeAtURL(staged, destination);
    };
    run->style = style_;
    run->gif = true;
    exportRun_ = std::move(run);
    startExportVersion(0);
}

void EditorModel::reportGIFProgress(double fraction) {
    if (exportProgress_ && *exportProgress_ != fraction) setExportProgress(fraction);
}

void EditorModel::startExportVersion(std::size_t index) {
    ExportRun& run = *exportRun_;
    run.join();
    if (index >= run.versions.size() || run.cancelled->load() || !exportProgress_) {
        finishExportRun();
        return;
    }
    const ExportVersion version = run.versions[index];
    const ExportDestination destination = run.style.destination;
    const bool ownShape = version.shape == destinationShape(destination, run.style.output);

    VideoExporter::Request request;
    request.project = file_.project;
    request.log = log_;
    request.style = run.style;
    if (!ownShape) request.style.versionOverride = outputPreset(destination, run.style.output, version.shape);
    request.packageFolder = packageURL();
    request.frameRate = selectedPreset();
    request.stagingFolder =
        exportStagingFolder_.isEmpty() ? StorageLocations::shared().stagingFolder() : exportStagingFolder_;
    QDir().mkpath(request.stagingFolder);
    // Partial files of exports that were killed go before this one stages its own.
    if (index == 0) ProjectLibrary::clearStagingLeftovers(request.stagingFolder);
    const bool gif = run.gif;
    request.target = ProjectLibrary::newOwnedStagingFile(request.stagingFolder, gif ? QStringLiteral(".gif")
                                                                                    : QStringLiteral(".mp4"));
    request.soundServices = sounds_;
    request.variants = AudioMix::readVariants(*plan_); // the sound bank is read here, on the main thread

    std::shared_ptr<FrameExporter> exporter;
    if (gif)
        exporter = std::make_shared<GifExporter>();
    else
        exporter = std::make_shared<VideoExporter>();
    run.exporter = exporter;
    if (run.cancelled->load()) exporter->cancel();

    struct Outcome {
        std::optional<QString> placed;
        std::optional<QString> error; // none with no placed file: cancelled
        std::int64_t size = 0;
    };
    const int count = int(run.versions.size());
    QPointer<EditorModel> self(this);
    const std::weak_ptr<ExportRun> weakRun = exportRun_;
    const std::shared_ptr<std::atomic<bool>> cancelled = run.cancelled;
    const ExportPlacement placement = run.placement;
    run.worker = std::thread([=, this] {
        auto post = [&](auto call) { QMetaObject::invokeMethod(self.data(), call, Qt::QueuedConnection); };
        Outcome outcome;
        const auto progress = [&](double fraction) {
            post([self, weakRun, index, count, fraction, gif] {
                if (!self || weakRun.lock() != self->exportRun_) return;
                if (gif)
                    self->reportGIFProgress(fraction);
                else
                    self->reportExportProgress(int(index), count, fraction);
            });
        };
        auto exported = gif ? static_cast<GifExporter&>(*exporter).exportGIF(request, progress)
                            : static_cast<VideoExporter&>(*exporter).exportMovie(request, progress);
        if (!exported) {
            if (!exported.error().isCancelled() && !cancelled->load())
                outcome.error = exported.error().message;
        } else if (!cancelled->load()) {
            outcome.size = QFileInfo(request.target).size();
            auto placed = placement(request.target, version.name);
            if (placed)
                outcome.placed = *placed;
            else
                outcome.error = placed.error();
        }
        removeQuietly(request.target);
        post([self, weakRun, index, ownShape, destination, outcome, gif, this] {
            if (!self || weakRun.lock() != exportRun_) return;
            if (ownShape && outcome.placed && !gif) {
                const std::optional<ExportFileSizeLimit> limit = fileSizeLimit(destination);
                if (limit && outcome.size > limit->bytes)
                    setExportNote(tr("The file is ") +
                                  QLocale().formattedDataSize(outcome.size, 1, QLocale::DataSizeSIFormat) +
                                  QStringLiteral(". ") + limit->warning);
            }
            if (outcome.placed) setExportedURL(outcome.placed);
            if (!outcome.placed) {
                if (outcome.error) setExportError(outcome.error);
                finishExportRun();
                return;
            }
            startExportVersion(index + 1);
        });
    });
}

void EditorModel::finishExportRun() {
    if (exportRun_) exportRun_->exporter.reset();
    setExportProgress(std::nullopt);
    setExportVersionCount(1);
}

void EditorModel::reportExportProgress(int index, int count, double fraction) {
    if (!exportProgress_ || count <= 0) return;
    setExportProgress((index + fraction) / count);
}

void EditorModel::cancelExport() {
    if (exportRun_ && exportProgress_) exportRun_->cancel();
}

void EditorModel::setExportProgress(std::optional<double> value) {
    if (exportProgress_ == value) return;
    exportProgress_ = value;
    Q_EMIT exportProgressChanged();
}

void EditorModel::setExportVersionCount(int value) {
    if (exportVersionCount_ == value) return;
    exportVersionCount_ = value;
    Q_EMIT exportVersionCountChanged();
}

void EditorModel::setExportedURL(std::optional<QString> value) {
    if (exportedURL_ == value) return;
    exportedURL_ = std::move(value);
    Q_EMIT exportedURLChanged();
}

void EditorModel::setExportNote(std::optional<QString> value) {
    if (exportNote_ == value) return;
    exportNote_ = std::move(value);
    Q_EMIT exportNoteChanged();
}

void EditorModel::setExportError(std::optional<QString> value) {
    if (exportError_ == value) return;
    exportError_ = std::move(value);
    Q_EMIT exportErrorChanged();
}

} // namespace nembor
