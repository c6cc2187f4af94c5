// The cleanup panel of the editor model: the words it works on (the captions' or heard once by
// listening), the proposed pauses and filler words, previews and removals.

#include "editor/EditorModel.h"

#include "editor/EditorTimeText.h"
#include "model/EditMap.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace nembor {

namespace {

// Played before and after a proposed cut by its preview.
constexpr double previewMargin = 1;
constexpr double shortestPreview = 0.2;

} // namespace

std::vector<CaptionWord> EditorModel::captionWords() const {
    std::vector<const CaptionCue*> cues;
    for (const CaptionCue& cue : style_.captions)
        cues.push_back(&cue);
    std::ranges::stable_sort(cues, {}, [](const CaptionCue* cue) { return cue->start; });
    std::vector<CaptionWord> words;
    for (const CaptionCue* cue : cues) {
        std::vector<CaptionWord> timed = CaptionCue::timedWords(*cue);
        words.insert(words.end(), timed.begin(), timed.end());
    }
    return words;
}

void EditorModel::openCleanup() {
    player_->pause();
    setShowsCleanup(true);
    setCleanupError(std::nullopt);
    if (!style_.captions.empty()) {
        setCleanupFromCaptions(true);
        cleanupWords_ = captionWords();
        Q_EMIT cleanupWordsChanged();
        return;
    }
    setCleanupFromCaptions(false);
    // Words heard once are kept while the model lives.
    if (cleanupWords_ || isListeningForCleanup_) return;
    setIsListeningForCleanup(true);
    if (captionLanguages_.empty()) loadCaptionLanguages();
    auto* job = new TranscriptionJob(speechRequest(), false, transcribe_, this);
    cleanupTask_ = job;
    connect(job, &TranscriptionJob::finished, this, [this, job] { finishCleanupListening(job); });
    job->start();
}

void EditorModel::finishCleanupListening(TranscriptionJob* job) {
    job->deleteLater();
    if (job != cleanupTask_.data()) return; // closed meanwhile
    cleanupTask_ = nullptr;
    const Transcriber::Result& result = *job->result();
    if (!result) {
        if (result.error().kind == Transcriber::Error::Kind::cancelled) return;
        setCleanupError(result.error().message());
        setIsListeningForCleanup(false);
        return;
    }
    cleanupWords_ = *result;
    Q_EMIT cleanupWordsChanged();
    setIsListeningForCleanup(false);
}

std::vector<CleanupItem> EditorModel::cleanupItems() const {
    std::vector<CaptionWord> words;
    if (cleanupFromCaptions_)
        words = captionWords();
    else if (cleanupWords_)
        words = *cleanupWords_;
    else
        return {};
    // The language part of the locale's identifier, else its first two characters.
    const QString locale = captionLocale();
    QString language = locale.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
    if (language.isEmpty()) language = locale.left(2);
    return CleanupItem::detect(words, language.toLower(), style_.edits, log_.activityTimes(),
                               cleanupThreshold_, duration());
}

void EditorModel::previewCleanupItem(double start, double end) {
    if (previewTimer_) clock_->cancelTimer(*previewTimer_);
    previewTimer_.reset();
    const EditMap& map = editsInForce();
    const double from = map.outputTime(std::max(0.0, start - previewMargin));
    const double to = map.outputTime(std::min(duration(), end + previewMargin));
    seekOutput(from);
    player_->play();
    previewTimer_ = clock_->startTimer(std::max(shortestPreview, to - from), [this] {
        previewTimer_.reset();
        player_->pause();
    });
}

void EditorModel::removeCleanupItems(const std::vector<CleanupItem>& items) {
    if (items.empty()) return;
    if (previewTimer_) clock_->cancelTimer(*previewTimer_);
    previewTimer_.reset();
    player_->pause();

    const double length = duration();
    const CleanupItem::Removal removal = CleanupItem::apply(items, style_.edits, style_.captions, length);
    const double shortening =
        EditMap(style_.edits, length, 0, 0).duration - EditMap(removal.edits, length, 0, 0).duration;
    std::vector<ClosedRange> itemRanges;
    for (const CleanupItem& item : items)
        itemRanges.push_back(item.range);
    const std::vector<ClosedRange> removed = removal.edits.removedRanges(length, itemRanges);
    const std::vector<ClosedRange> kept = style_.edits.keptRanges(length);

    ProjectStyle next = style_;
    next.edits = removal.edits;
    next.captions = removal.cues;
    next = next.removingRanges(removed, kept);
    // Neither the edit before nor the one after joins this step.
    startOwnUndoStep();
    setStyle(next);
    if (undoManager_)
        undoManager_->setActionName(
            QCoreApplication::translate("EditorModel", "Remove Pauses and Filler Words", "Undo action name"));
    startOwnUndoStep();

    showNote(QCoreApplication::translate("EditorModel", "Removed %1 items. The video is %2 shorter.",
                                         "Status after removing. %1 = count, %2 = duration")
                 .arg(qint64(items.size()))
                 .arg(editorTimeText(shortening)));
}

void EditorModel::closeCleanup() {
    if (cleanupTask_) cleanupTask_->cancel();
    cleanupTask_ = nullptr;
    setIsListeningForCleanup(false);
    if (previewTimer_) clock_->cancelTimer(*previewTimer_);
    previewTimer_.reset();
    setShowsCleanup(false);
}

void EditorModel::setShowsCleanup(bool value) {
    if (showsCleanup_ == value) return;
    showsCleanup_ = value;
    Q_EMIT showsCleanupChanged();
}

void EditorModel::setCleanupFromCaptions(bool value) {
    if (cleanupFromCaptions_ == value) return;
    cleanupFromCaptions_ = value;
    Q_EMIT cleanupFromCaptionsChanged();
}

void EditorModel::setIsListeningForCleanup(bool value) {
    if (isListeningForCleanup_ == value) return;
    isListeningForCleanup_ = value;
    Q_EMIT isListeningForCleanupChanged();
}

void EditorModel::setCleanupError(std::optional<QString> value) {
    if (cleanupError_ == value) return;
    cleanupError_ = std::move(value);
    Q_EMIT cleanupErrorChanged();
}

} // namespace nembor
