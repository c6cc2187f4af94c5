// Step operations, marks and crop of the guide editor model.

#include "guide-editor/GuideEditorModel.h"

#include "guide-editor/GuideEditorTasks.h"
#include "guides/GuidePackage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// A picture read from a file and stored in "Images".
struct StoredPicture {
    QString name;
    int width = 0;
    int height = 0;
};

std::optional<StoredPicture> readAndStore(const QString& file, const QString& folder) {
    const auto picture = loadImageFile(file, GuideEditorModel::importedLongestSide);
    if (!picture) return std::nullopt;
    auto name = storeStepPicture(*picture, folder);
    if (!name) return std::nullopt;
    return StoredPicture{*name, picture->width(), picture->height()};
}

} // namespace

GuideStep GuideEditorModel::newStep(const QString& image, int width, int height, GuideStep::Origin origin,
                                    std::optional<double> videoTime) const {
    GuideStep step;
    step.id = QUuid::createUuid();
    step.image = image;
    step.pixelWidth = width;
    step.pixelHeight = height;
    step.origin = origin;
    step.videoTime = videoTime;
    step.created = QDateTime::currentDateTimeUtc();
    return step;
}

// Inserts after the selected step, or at the end, as an undo step of its own, and selects it.
void GuideEditorModel::insertStep(GuideStep step) {
    const QUuid id = step.id;
    const auto selected = selectedStepIndex();
    startOwnUndoStep();
    changeGuide([&](Guide& guide) {
        const std::size_t at =
            selected ? std::min(std::size_t(*selected) + 1, guide.steps.size()) : guide.steps.size();
        guide.steps.insert(guide.steps.begin() + std::ptrdiff_t(at), std::move(step));
    });
    selectStep(id);
}

std::expected<QUuid, QString> GuideEditorModel::addStep(const QImage& picture, GuideStep::Origin origin,
                                                        std::optional<double> videoTime) {
    if (refusesFiles()) return std::unexpected(*message());
    auto name = storeStepPicture(picture, guideFolderURL());
    if (!name) return std::unexpected(name.error().message);
    GuideStep step = newStep(*name, picture.width(), picture.height(), origin, videoTime);
    const QUuid id = step.id;
    insertStep(std::move(step));
    return id;
}

void GuideEditorModel::importPictures(QWidget* window) {
    if (!desktop_.chooseFiles) return;
    desktop_.chooseFiles(
        //: Message of the open panel that adds pictures to a guide
        QCoreApplication::translate("GuideEditorModel", "Choose pictures to add as steps."),
        //: Button of the open panel that adds pictures to a guide
        QCoreApplication::translate("GuideEditorModel", "Add"), {QStringLiteral("image/*")}, true, window,
        [guard = QPointer<GuideEditorModel>(this)](QStringList files) {
            if (guard && !files.isEmpty()) guard->importFiles(files);
        });
}

void GuideEditorModel::importFiles(const QStringList& files, std::function<void()> done) {
    if (refusesFiles()) {
        if (done) done();
        return;
    }
    importNext(std::make_shared<QStringList>(files), std::make_shared<QStringList>(), guideFolderURL(),
               std::move(done));
}

void GuideEditorModel::importNext(std::shared_ptr<QStringList> files, std::shared_ptr<QStringList> failures,
                                  QString folder, std::function<void()> done) {
    if (files->isEmpty()) {
        if (!failures->isEmpty())
            //: Some chosen files could not be imported into a guide; followed by their names
            setMessage(QCoreApplication::translate("GuideEditorModel",
                                                   "These files are not pictures Kavrel Nembor can read: ") +
                       failures->join(QStringLiteral(", ")));
        if (done) done();
        return;
    }
    const QString file = files->takeFirst();
    runInBackground(
        this, [file, folder] { return readAndStore(file, folder); },
        [this, file, files, failures, folder, done](std::optional<StoredPicture> stored) {
            if (!stored)
                failures->append(QFileInfo(file).fileName());
            else
                insertStep(newStep(stored->name, stored->width, stored->height, GuideStep::Origin::imported,
                                   std::nullopt));
            importNext(files, failures, folder, done);
        });
}

bool GuideEditorModel::canPastePicture() const {
    return desktop_.clipboardHasImage && desktop_.clipboardHasImage();
}

void GuideEditorModel::pastePicture() {
    const auto picture = desktop_.clipboardImage ? desktop_.clipboardImage() : std::nullopt;
    if (!picture || picture->isNull()) {
        beep();
        return;
    }
    if (auto added = addStep(*picture, GuideStep::Origin::imported, std::nullopt); !added)
        setMessage(added.error());
}

void GuideEditorModel::replacePicture(const QUuid& stepID, QWidget* window) {
    if (!desktop_.chooseFiles) return;
    desktop_.chooseFiles({},
                         //: Button of the open panel that replaces a step's picture
                         QCoreApplication::translate("GuideEditorModel", "Replace"),
                         {QStringLiteral("image/*")}, false, window,
                         [guard = QPointer<GuideEditorModel>(this), stepID](QStringList files) {
                             if (guard && !files.isEmpty()) guard->replacePictureWith(stepID, files.front());
                         });
}

void GuideEditorModel::replacePictureWith(const QUuid& stepID, const QString& file) {
    if (refusesFiles()) return;
    const auto picture = loadImageFile(file, importedLongestSide);
    if (!picture) {
        setMessage(nembor::message(GuideError(GuideError::unreadableImage)));
        return;
    }
    auto name = storeStepPicture(*picture, guideFolderURL());
    if (!name) {
        setMessage(name.error().message);
        return;
    }
    updateStep(stepID, false, [&](GuideStep& step) {
        step.image = *name;
        step.imageFailure.reset();
        step.pixelWidth = picture->width();
        step.pixelHeight = picture->height();
        step.annotations.clear();
        step.crop.reset();
        step.click.reset();
        step.origin = GuideStep::Origin::imported;
    });
}

void GuideEditorModel::duplicateStep(const QUuid& stepID) {
    std::vector<GuideStep> steps = guide_.steps;
    const auto copy = nembor::duplicateStep(steps, stepID);
    if (!copy) return;
    startOwnUndoStep();
    changeGuide([&](Guide& guide) { guide.steps = std::move(steps); });
    selectStep(*copy);
}

void GuideEditorModel::deleteStep(const QUuid& stepID) {
    const auto found = std::find_if(guide_.steps.begin(), guide_.steps.end(),
                                    [&](const GuideStep& step) { return step.id == stepID; });
    if (found == guide_.steps.end()) return;
    const std::size_t position = std::size_t(found - guide_.steps.begin());
    const bool wasSelected = selection_ == Selection::step(stepID);
    startOwnUndoStep();
    changeGuide([&](Guide& guide) { guide.steps.erase(guide.steps.begin() + std::ptrdiff_t(position)); });
    if (!wasSelected) return;
    if (guide_.steps.empty())
        selectStep(std::nullopt);
    else
        selectStep(guide_.steps[std::min(position, guide_.steps.size() - 1)].id);
}

void GuideEditorModel::moveSteps(const std::set<int>& positions, int destination) {
    updateSteps([&](const std::vector<GuideStep>& steps) {
        return nembor::moveSteps(steps, positions, destination);
    });
}

void GuideEditorModel::moveStep(const QUuid& stepID, int offset) {
    updateSteps([&](const std::vector<GuideStep>& steps) { return nembor::moveStep(steps, stepID, offset); });
}

void GuideEditorModel::setTitle(const QUuid& stepID, bool merging, const QString& text) {
    updateStep(stepID, merging, [&](GuideStep& step) { step.title = text; });
}

void GuideEditorModel::setText(const QUuid& stepID, bool merging, const QString& text) {
    updateStep(stepID, merging, [&](GuideStep& step) { step.text = text; });
}

void GuideEditorModel::addStepsFromClicks(const std::vector<ClickRecord>& clicks) {
    std::vector<ClickRecord> sorted = clicks;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ClickRecord& a, const ClickRecord& b) { return a.videoTime < b.videoTime; });
    std::vector<GuideStep> steps = guide_.steps;
    for (const ClickRecord& click : sorted) {
        const int width = int(std::lround(click.pixelWidth));
        const int height = int(std::lround(click.pixelHeight));
        GuideStep step = newStep(click.image, width, height, GuideStep::Origin::click, click.videoTime);
        step.click = GuidePoint{click.x, click.y};
        const double side = std::max(40.0, 0.045 * std::min(click.pixelWidth, click.pixelHeight));
        const double halfX = side / 2 / std::max(1.0, click.pixelWidth);
        const double halfY = side / 2 / std::max(1.0, click.pixelHeight);
        GuideAnnotation ring;
        ring.id = QUuid::createUuid();
        ring.kind = GuideAnnotation::Kind::click;
        ring.start = GuidePoint{click.x - halfX, click.y - halfY};
        ring.end = GuidePoint{click.x + halfX, click.y + halfY};
        step.annotations.push_back(ring);
        const auto later = std::find_if(steps.begin(), steps.end(), [&](const GuideStep& existing) {
            return existing.videoTime && *existing.videoTime > click.videoTime;
        });
        steps.insert(later, std::move(step));
    }
    if (steps == guide_.steps) return;
    startOwnUndoStep();
    changeGuide([&](Guide& guide) { guide.steps = std::move(steps); });
    if (!selectedStepIndex() && !guide_.steps.empty()) selectStep(guide_.steps.front().id);
}

// ---- Marks and crop -----------------------------------------------------------------------------

void GuideEditorModel::addAnnotation(const GuideAnnotation& annotation, const QUuid& stepID) {
    updateStep(stepID, false, [&](GuideStep& step) { step.annotations.push_back(annotation); });
}

void GuideEditorModel::updateAnnotation(const GuideAnnotation& annotation, const QUuid& stepID) {
    updateStep(stepID, false, [&](GuideStep& step) {
        for (GuideAnnotation& existing : step.annotations)
            if (existing.id == annotation.id) {
                existing = annotation;
                return;
            }
    });
}

void GuideEditorModel::removeAnnotation(const QUuid& annotationID, const QUuid& stepID) {
    updateStep(stepID, false, [&](GuideStep& step) {
        std::erase_if(step.annotations, [&](const GuideAnnotation& a) { return a.id == annotationID; });
    });
    if (selectedAnnotationID_ == annotationID) setSelectedAnnotationID(std::nullopt);
}

void GuideEditorModel::deleteSelectedAnnotation() {
    const auto step = selectedStep();
    if (!selectedAnnotationID_ || !step || !selectedStepHasMark(*selectedAnnotationID_)) {
        beep();
        return;
    }
    removeAnnotation(*selectedAnnotationID_, step->id);
}

bool GuideEditorModel::selectedStepHasMark(const QUuid& annotationID) const {
    const auto step = selectedStep();
    return step && std::ranges::any_of(step->annotations,
                                       [&](const GuideAnnotation& a) { return a.id == annotationID; });
}

void GuideEditorModel::setCrop(std::optional<GuideRect> crop, const QUuid& stepID) {
    if (crop) {
        const bool whole = crop->x <= 0.0001 && crop->y <= 0.0001 && crop->x + crop->width >= 0.9999 &&
                           crop->y + crop->height >= 0.9999;
        const bool tiny = crop->width < 0.02 || crop->height < 0.02;
        if (whole || tiny) crop.reset();
    }
    updateStep(stepID, false, [&](GuideStep& step) { step.crop = crop; });
}

} // namespace nembor
