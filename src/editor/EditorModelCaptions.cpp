// Captions of the editor model: the caption language, caption runs with their run numbers, edits
// of single cues and the SubRip file of the edited video.

#include "editor/EditorModel.h"

#include "composition/ExportVersions.h"
#include "model/ExportDestination.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/Files.h"
#include "speech/Captions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nembor {

StorageLocations& EditorModel::storage() const {
    return storage_ ? *storage_ : StorageLocations::shared();
}

void EditorModel::loadCaptionLanguages() {
    std::vector<QString> languages = speechLanguages_ ? speechLanguages_() : Transcriber::languages();
    if (languages == captionLanguages_) return;
    captionLanguages_ = std::move(languages);
    Q_EMIT captionLanguagesChanged();
}

QString EditorModel::captionLocale() const {
    return Transcriber::matchingLocale(captionLanguage_, captionLanguages_).value_or(captionLanguage_);
}

Transcriber::Request EditorModel::speechRequest() const {
    Transcriber::Request request;
    request.packageFolder = packageURL();
    request.project = file_.project;
    request.locale = captionLocale();
    return request;
}

void EditorModel::createCaptions() {
    if (captionStage_) return;
    setCaptionStage(Transcriber::Stage::listening(0));
    setCaptionError(std::nullopt);
    const std::uint64_t run = ++captionRun_;
    if (captionLanguages_.empty()) loadCaptionLanguages();

    auto* job = new TranscriptionJob(speechRequest(), true, transcribe_, this);
    captionTask_ = job;
    connect(job, &TranscriptionJob::progressed, this,
            [this, run](const Transcriber::Stage& stage) { reportCaptionStage(stage, run); });
    connect(job, &TranscriptionJob::finished, this, [this, job, run] { finishCaptions(job, run); });
    job->start();
}

void EditorModel::finishCaptions(TranscriptionJob* job, std::uint64_t run) {
    job->deleteLater();
    // A cancelled run is no longer the caption task; an overtaken one no longer the current run.
    if (job != captionTask_.data() || run != captionRun_) return;
    captionTask_ = nullptr;
    const Transcriber::Result& result = *job->result();
    if (!result) {
        if (result.error().kind == Transcriber::Error::Kind::cancelled) return;
        setCaptionError(result.error().message());
        setCaptionStage(std::nullopt);
        return;
    }
    // One undo step brings back the captions and the switch as they were before the run.
    startOwnUndoStep();
    ProjectStyle next = style_;
    next.captions = Captions::cues(*result);
    next.showCaptions = true;
    setStyle(next);
    if (result->empty())
        setCaptionError(QCoreApplication::translate("EditorModel", "No speech was found in this recording.",
                                                    "Caption run that recognised no word"));
    setCaptionStage(std::nullopt);
}

void EditorModel::reportCaptionStage(const Transcriber::Stage& stage, std::uint64_t run) {
    if (run != captionRun_ || !captionStage_) return;
    setCaptionStage(stage);
}

void EditorModel::cancelCaptions() {
    if (captionTask_) captionTask_->cancel();
    captionTask_ = nullptr;
    setCaptionStage(std::nullopt);
}

void EditorModel::removeCaptionCue(const QUuid& id) {
    startOwnUndoStep();
    ProjectStyle next = style_;
    std::erase_if(next.captions, [&](const CaptionCue& cue) { return cue.id == id; });
    setStyle(next);
}

void EditorModel::updateCaptionCue(const CaptionCue& cue) {
    const auto found = std::find_if(style_.captions.begin(), style_.captions.end(),
                                    [&](const CaptionCue& c) { return c.id == cue.id; });
    if (found == style_.captions.end()) return;
    ProjectStyle next = style_;
    next.captions[std::size_t(found - style_.captions.begin())] = cue;
    setStyle(next);
}

void EditorModel::exportCaptions() {
    const QString text = Captions::srt(style_.captions, editsInForce());
    const OutputPreset preset = outputPresetOf(style_);
    const QString baseName = fileName(QFileInfo(packageURL()).completeBaseName(), style_.destination, preset);

    if (const auto folder = storage().exportFolder()) {
        writeCaptionFile(text, baseName, *folder);
        return;
    }
    QPointer<EditorModel> self(this);
    storage().choose(StorageLocations::Kind::exports, nullptr, std::nullopt,
                     [self, text, baseName](std::optional<QString> folder) {
                         if (self && folder) self->writeCaptionFile(text, baseName, *folder);
                     });
}

void EditorModel::writeCaptionFile(const QString& text, const QString& baseName, const QString& folder) {
    const QString staged =
        QDir(storage().stagingFolder())
            .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".srt"));
    if (auto written = writeFileAtomically(staged, text.toUtf8()); !written) {
        setExportError(written.error().message);
        return;
    }
    auto* watcher = new QFutureWatcher<std::expected<QString, PackageError>>(this);
    connect(watcher, &QFutureWatcher<std::expected<QString, PackageError>>::finished, this,
            [this, watcher, staged] {
                watcher->deleteLater();
                const auto moved = watcher->result();
                if (!moved) {
                    // Nothing else will ever pick the staged file up.
                    QFile::remove(staged);
                    setExportError(moved.error().message);
                    return;
                }
                setExportedURL(*moved);
                setExportNote(std::nullopt);
            });
    watcher->setFuture(QtConcurrent::run([staged, folder, baseName] {
        return ProjectLibrary::movePackage(staged, folder, baseName, QStringLiteral("srt"));
    }));
}

void EditorModel::setCaptionStage(std::optional<Transcriber::Stage> value) {
    if (captionStage_ == value) return;
    captionStage_ = value;
    Q_EMIT captionStageChanged();
}

void EditorModel::setCaptionError(std::optional<QString> value) {
    if (captionError_ == value) return;
    captionError_ = std::move(value);
    Q_EMIT captionErrorChanged();
}

} // namespace nembor
