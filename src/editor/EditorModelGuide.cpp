// The editor model's guide: the embedded guide model and what it sees of the video, a step at the
// playhead, chapters, and steps made from the recorded clicks.

#include "editor/EditorModel.h"

#include "guide-editor/GuideEditorTasks.h"
#include "guides/GuidePackage.h"
#include "platform/core/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

std::function<void(const QString&)>& sharedClipboardWriter() {
    static std::function<void(const QString&)> writer;
    return writer;
}

std::function<void()>& sharedBeep() {
    static std::function<void()> beep;
    return beep;
}

// How long the note about an added step stays, and how it waits for the step.
constexpr double addedStepNoteLength = 2.5;
constexpr double stepCheckInterval = 0.1;
constexpr int stepChecks = 20;

// Clicks: a click this soon after the previous kept one and this close to it (points) repeats it;
// a step this close in time to a click stands for it; the picture is taken this much earlier.
constexpr double repeatWindow = 0.4;
constexpr double repeatDistance = 8;
constexpr double stepMatch = 0.3;
constexpr double pictureLead = 0.05;

void sortByTime(std::vector<Chapter>& chapters) {
    std::stable_sort(chapters.begin(), chapters.end(),
                     [](const Chapter& a, const Chapter& b) { return a.time < b.time; });
}

} // namespace

struct EditorModel::ClickRun {
    std::vector<Click> clicks;
    std::size_t next = 0;
    QString folder;
    int largestSide = 1;
    std::vector<GuideEditorModel::ClickRecord> entries;
};

void EditorModel::setSharedClipboardWriter(std::function<void(const QString&)> writer) {
    sharedClipboardWriter() = std::move(writer);
}

void EditorModel::setSharedBeep(std::function<void()> beep) {
    sharedBeep() = std::move(beep);
}

bool EditorModel::hasSharedClipboardWriter() {
    return static_cast<bool>(sharedClipboardWriter());
}

bool EditorModel::hasSharedBeep() {
    return static_cast<bool>(sharedBeep());
}

void EditorModel::beep() const {
    if (sharedBeep()) sharedBeep()();
}

// ---- The embedded guide -------------------------------------------------------------------------

GuideEditorModel& EditorModel::ensureGuideModel() {
    if (guideModel_) return *guideModel_;
    GuideEditorModel::Services services;
    services.clock = clock_;
    services.defaults = defaults_;
    services.storage = storage_;
    const QString package = packageURL();
    guideModel_ = GuideEditorModel::loadFromProject(package, QFileInfo(package).completeBaseName(), services,
                                                    std::exchange(preloadedGuide_, std::nullopt));
    guideModel_->setVideo(this);
    guideModel_->setUndoManager(undoManager_.data());
    Q_EMIT guideModelChanged();
    return *guideModel_;
}

QSize EditorModel::recordingPixelSize() const {
    return QSize(int(file_.project.pixelWidth), int(file_.project.pixelHeight));
}

void EditorModel::pausePlayer() {
    player_->pause();
}

void EditorModel::readRecordingFrame(double sourceTime, int maximumSize,
                                     std::function<void(std::optional<QImage>)> done) {
    frameImage(sourceTime, maximumSize, std::move(done));
}

void EditorModel::addStepAtPlayhead() {
    player_->pause();
    GuideEditorModel& guide = ensureGuideModel();
    const std::size_t before = guide.guide().steps.size();
    if (guide.video()) guide.addStepFromVideoFrame(*this, currentTime_);
    if (stepWatchTimer_) clock_->cancelTimer(*stepWatchTimer_);
    watchForNewStep(before, 0);
}

// Looks for the step the guide model adds, every 0.1 s for up to 2 s; once it is there, names its
// number in the note for 2.5 s.
void EditorModel::watchForNewStep(std::size_t stepsBefore, int checks) {
    stepWatchTimer_.reset();
    if (!guideModel_) return;
    const auto& steps = guideModel_->guide().steps;
    if (steps.size() > stepsBefore) {
        const auto selected = guideModel_->selectedStepIndex();
        const int number = selected ? *selected + 1 : int(steps.size());
        //: Note after a guide step was added at the playhead; %1 is the step's number
        showNote(QCoreApplication::translate("EditorModel", "Added to the guide as step %1").arg(number),
                 addedStepNoteLength);
        return;
    }
    if (checks + 1 >= stepChecks) return;
    stepWatchTimer_ =
        clock_->startTimer(stepCheckInterval, [guard = QPointer<EditorModel>(this), stepsBefore, checks] {
            if (guard) guard->watchForNewStep(stepsBefore, checks + 1);
        });
}

void EditorModel::toggleRemovedAt(double sourceTime) {
    const auto segments = style_.edits.segments(duration());
    const auto found =
        std::find_if(segments.begin(), segments.end(), [sourceTime](const EditList::Segment& s) {
            return s.isRemoved && std::abs(s.start - sourceTime) < EditList::sameTime;
        });
    if (found == segments.end()) return;
    const double start = found->start;
    startOwnUndoStep();
    changeStyle([&](ProjectStyle& style) { style.edits.toggleRemoved(start, duration()); });
}

// ---- Chapters -----------------------------------------------------------------------------------

std::vector<Chapter> EditorModel::outputChapters() const {
    return Chapter::outputChapters(style_.chapters, editsInForce());
}

void EditorModel::addChapter() {
    startOwnUndoStep();
    Chapter chapter;
    chapter.id = QUuid::createUuid();
    chapter.time = currentTime_;
    //: Title of a new chapter; %1 is its number
    chapter.title = QCoreApplication::translate("EditorModel", "Chapter %1").arg(style_.chapters.size() + 1);
    changeStyle([&](ProjectStyle& style) {
        style.chapters.push_back(chapter);
        sortByTime(style.chapters);
    });
}

void EditorModel::updateChapter(const QUuid& id, const QString& title) {
    const auto found = std::find_if(style_.chapters.begin(), style_.chapters.end(),
                                    [&id](const Chapter& c) { return c.id == id; });
    if (found == style_.chapters.end()) return;
    const auto position = found - style_.chapters.begin();
    changeStyle([&](ProjectStyle& style) { style.chapters[std::size_t(position)].title = title; });
}

void EditorModel::deleteChapter(const QUuid& id) {
    startOwnUndoStep();
    changeStyle([&](ProjectStyle& style) {
        std::erase_if(style.chapters, [&id](const Chapter& c) { return c.id == id; });
    });
}

void EditorModel::chaptersFromSteps() {
    if (!guideModel_) return;
    std::vector<Chapter> chapters;
    const auto& steps = guideModel_->guide().steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!steps[i].videoTime) continue;
        Chapter chapter;
        chapter.id = QUuid::createUuid();
        chapter.time = *steps[i].videoTime;
        chapter.title = steps[i].title.trimmed();
        if (chapter.title.isEmpty())
            //: Chapter made from a guide step without a title; %1 is the step's number
            chapter.title = QCoreApplication::translate("EditorModel", "Step %1").arg(i + 1);
        chapters.push_back(std::move(chapter));
    }
    replaceChapters(std::move(chapters));
}

// Puts the made chapters in place of the old ones as one undo step, or beeps when none was made.
void EditorModel::replaceChapters(std::vector<Chapter> chapters) {
    if (chapters.empty()) {
        beep();
        return;
    }
    sortByTime(chapters);
    startOwnUndoStep();
    changeStyle([&](ProjectStyle& style) { style.chapters = std::move(chapters); });
}

void EditorModel::chaptersFromTexts() {
    std::vector<Chapter> chapters;
    for (const TextOverlay& text : style_.texts) {
        Chapter chapter;
        chapter.id = QUuid::createUuid();
        chapter.time = text.start;
        chapter.title = text.text.section(QLatin1Char('\n'), 0, 0);
        chapters.push_back(std::move(chapter));
    }
    replaceChapters(std::move(chapters));
}

void EditorModel::copyChapters() {
    const QString text = Chapter::descriptionText(outputChapters());
    if (text.isEmpty()) {
        beep();
        return;
    }
    if (sharedClipboardWriter()) sharedClipboardWriter()(text);
    //: Note after the chapter list was copied as text
    setExportNote(QCoreApplication::translate(
        "EditorModel", "Chapters copied. Paste them into the video's description on YouTube."));
}

// ---- Steps from clicks --------------------------------------------------------------------------

void EditorModel::setMakingStepsFromClicks(bool value) {
    if (makingStepsFromClicks_ == value) return;
    makingStepsFromClicks_ = value;
    Q_EMIT makingStepsFromClicksChanged();
}

void EditorModel::makeStepsFromClicks() {
    // A second run started before the first hands over its steps would see none of them and add
    // every click again.
    if (makingStepsFromClicks_) return;
    GuideEditorModel& guide = ensureGuideModel();
    std::vector<double> stepTimes;
    for (const GuideStep& step : guide.guide().steps)
        if (step.videoTime) stepTimes.push_back(*step.videoTime);

    const auto& ranges = editsInForce().ranges;
    const double scale = file_.project.scale > 0 ? file_.project.scale : 1;
    const double pointsWide = double(file_.project.pixelWidth) / scale;
    const double pointsHigh = double(file_.project.pixelHeight) / scale;
    std::vector<Click> kept;
    for (const Click& click : log_.clicks) {
        const bool inside = std::any_of(ranges.begin(), ranges.end(), [&click](const EditMap::Range& range) {
            return range.start <= click.time && click.time <= range.end;
        });
        if (!inside) continue;
        if (!kept.empty()) {
            const Click& last = kept.back();
            const double distance =
                std::hypot((click.x - last.x) * pointsWide, (click.y - last.y) * pointsHigh);
            if (click.time - last.time < repeatWindow && distance < repeatDistance) continue;
        }
        kept.push_back(click);
    }
    std::erase_if(kept, [&stepTimes](const Click& click) {
        return std::any_of(stepTimes.begin(), stepTimes.end(),
                           [&click](double time) { return std::abs(time - click.time) < stepMatch; });
    });
    if (kept.empty()) {
        //: Note when making guide steps from clicks finds nothing new
        showNote(QCoreApplication::translate("EditorModel", "Every click already has a step."));
        return;
    }

    player_->pause();
    if (stepWatchTimer_) clock_->cancelTimer(*stepWatchTimer_);
    stepWatchTimer_.reset();
    auto run = std::make_shared<ClickRun>();
    run->clicks = std::move(kept);
    run->folder = guide.guideFolderURL();
    run->largestSide = std::max<int>({int(file_.project.pixelWidth), int(file_.project.pixelHeight), 1});
    setMakingStepsFromClicks(true);
    makeNextClickStep(std::move(run));
}

// Takes the picture of the run's next click and stores it, one click after the other; after the
// last one hands every stored step to the guide model at once.
void EditorModel::makeNextClickStep(std::shared_ptr<ClickRun> run) {
    if (run->next >= run->clicks.size()) {
        ensureGuideModel().addStepsFromClicks(run->entries);
        setTab(Tab::guide);
        //: Note after guide steps were made from the recorded clicks; %1 is how many
        showNote(QCoreApplication::translate("EditorModel", "Added %1 steps from clicks.")
                     .arg(run->entries.size()));
        setMakingStepsFromClicks(false);
        return;
    }
    const Click click = run->clicks[run->next];
    ++run->next;
    //: Progress of making guide steps from clicks; %1 of %2 steps
    // Shown until the next one.
    showNote(QCoreApplication::translate("EditorModel", "Making steps: %1 of %2")
                 .arg(run->next)
                 .arg(run->clicks.size()),
             0);
    frameImage(std::max(click.time - pictureLead, 0.0), run->largestSide,
               [this, run, click](std::optional<QImage> picture) {
                   if (!picture || picture->isNull()) {
                       makeNextClickStep(run);
                       return;
                   }
                   runInBackground(
                       this,
                       [picture = *picture, folder = run->folder]() -> std::optional<QString> {
                           auto name = storeStepPicture(picture, folder);
                           if (!name) return std::nullopt;
                           return *name;
                       },
                       [this, run, click, size = picture->size()](std::optional<QString> name) {
                           if (name)
                               run->entries.push_back({*name, double(size.width()), double(size.height()),
                                                       std::clamp(click.x, 0.0, 1.0),
                                                       std::clamp(click.y, 0.0, 1.0), click.time});
                           makeNextClickStep(run);
                       });
               });
}

} // namespace nembor
