#include "editor-ui/BlurEditor.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "editor-ui/AreaCanvas.h"
#include "editor-ui/SheetFooter.h"
#include "hidden-areas/BlurTrackingTask.h"
#include "model/EnumCases.h"
#include "model/PackageLayout.h"
#include "model/WindowLog.h"
#include "platform/core/Files.h"
#include "platform/gui/Theme.h"
#include "settings-kit/RZText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {

constexpr double smallestBox = 0.005;

bool readableWindowData(const QString& package, double duration) {
    const auto path = fileInsideFolder(package, QString::fromLatin1(PackageLayout::windowsFile));
    if (!path) return false;
    const auto log = WindowLog::read(*path, duration);
    return log && !log->snapshots.empty();
}

double boxDistance(const NormalizedBox& a, const NormalizedBox& b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.width - b.width) +
           std::abs(a.height - b.height);
}

void setBox(BlurRegion& region, const NormalizedBox& box) {
    region.x = box.x;
    region.y = box.y;
    region.width = box.width;
    region.height = box.height;
}

} // namespace

std::optional<BlurSheetNote> blurSheetNote(std::optional<BlurTracking::Failure> failure, FollowChoice choice,
                                           bool hasWindowData, const BlurRegion& copy) {
    if (failure) return BlurSheetNote{BlurTracking::message(*failure), true};
    if (choice == FollowChoice::window && !hasWindowData)
        return BlurSheetNote{
            BlurEditor::tr("This recording has no window data. Recordings of a whole screen made "
                           "from this version on have it."),
            false};
    if (choice == FollowChoice::face)
        return BlurSheetNote{BlurEditor::tr("Faces are found on this computer. Nothing is uploaded."), false};
    const std::optional<BlurFollow::Target> target = followTarget(choice);
    if (target && copy.follow && copy.follow->target == *target) {
        const auto lost = copy.follow->lostRanges();
        if (!lost.empty())
            return BlurSheetNote{
                BlurEditor::tr("The area lost its target at %1. Add a keyframe there to correct it.")
                    .arg(editorTimeText(lost.front().first)),
                true};
    }
    return std::nullopt;
}

bool blurDoneEnabled(const NormalizedBox& box, bool tracking, FollowChoice choice, bool hasWindowData) {
    if (box.width < smallestBox || box.height < smallestBox || tracking) return false;
    return !(choice == FollowChoice::window && !hasWindowData);
}

bool coversWholeRecording(const BlurRegion& area, double duration) {
    return area.start <= 0.01 && area.end >= duration - 0.01;
}

BlurKeyframeButton blurKeyframeButton(bool isNew, const std::optional<BlurFollow>& stored,
                                      FollowChoice choice, double time) {
    const std::optional<BlurFollow::Target> target = followTarget(choice);
    if (isNew || !stored || !target || stored->target != *target) return BlurKeyframeButton::none;
    const bool there = std::ranges::any_of(
        stored->keyframes, [&](const BlurKeyframe& k) { return BlurKeyframe::sameTime(k.time, time); });
    return there ? BlurKeyframeButton::remove : BlurKeyframeButton::add;
}

BlurRegion blurForDone(BlurRegion copy, const NormalizedBox& box, const NormalizedBox& boxAtOpen,
                       FollowChoice choice, double time, bool isNew) {
    const std::optional<BlurFollow::Target> target = followTarget(choice);
    if (!target) {
        copy.follow.reset();
        setBox(copy, box);
        return copy;
    }
    if (!isNew && copy.follow && copy.follow->target == *target) {
        if (boxDistance(box, boxAtOpen) <= 0.001) return copy;
        if (BlurKeyframe::sameTime(copy.follow->anchor.time, time)) {
            copy.follow->anchor = BlurKeyframe::at(time, box);
            setBox(copy, box);
        } else {
            copy.follow->setKeyframe(box, time);
        }
        return copy;
    }
    BlurFollow follow;
    follow.target = *target;
    follow.anchor = BlurKeyframe::at(time, box);
    copy.follow = follow;
    setBox(copy, box);
    return copy;
}

BlurEditor::BlurEditor(EditorModel& model, const BlurRegion& region, bool isNew,
                       std::function<void()> onClose, QWidget* parent)
    : QDialog(parent), model_(model), region_(region), isNew_(isNew), onClose_(std::move(onClose)),
      time_(model.currentTime()),
      hasWindowData_(readableWindowData(model.packageURL(), model.file().project.duration)),
      box_(region.box(time_)), boxAtOpen_(box_), choice_(followChoice(region)) {
    setObjectName(QStringLiteral("blurEditor"));
    auto* column = sheetColumn(this, isNew ? tr("Hide an Area") : tr("Edit Hidden Area"), 760);
    column->addWidget(
        RZText::secondary(tr("Drag over the part of the recording to hide, such as an email address "
                             "or a name. It stays hidden at every zoom."),
                          12, this));

    canvas_ = new AreaCanvas(this);
    canvas_->setBox(box_);
    canvas_->setKind(region_.kind);
    connect(canvas_, &AreaCanvas::boxChanged, this, [this](const NormalizedBox& box) {
        box_ = box;
        refresh();
    });
    column->addWidget(canvas_, 1);

    // Style and strength.
    auto* styleRow = new QHBoxLayout();
    styleRow->setSpacing(16);
    kindPicker_ = new QWidget(this);
    auto* segments = new QHBoxLayout(kindPicker_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* kinds = new QButtonGroup(kindPicker_);
    for (BlurRegion::Kind kind : allCases<BlurRegion::Kind>()) {
        auto* segment = new QToolButton(kindPicker_);
        segment->setText(BlurRegion::title(kind));
        segment->setAccessibleName(BlurRegion::title(kind));
        segment->setCheckable(true);
        segment->setChecked(kind == region_.kind);
        kinds->addButton(segment, int(kind));
        segments->addWidget(segment);
    }
    connect(kinds, &QButtonGroup::idClicked, this, [this](int id) {
        region_.kind = BlurRegion::Kind(id);
        canvas_->setKind(region_.kind);
    });
    styleRow->addWidget(new QLabel(tr("Style"), this));
    styleRow->addWidget(kindPicker_);
    styleRow->addWidget(new QLabel(tr("Strength"), this));
    strength_ = new QSlider(Qt::Horizontal, this);
    strength_->setAccessibleName(tr("Strength"));
    strength_->setFixedWidth(140);
    strength_->setRange(0, 100);
    strength_->setValue(int(std::lround(region_.strength.value_or(0.5) * 100)));
    connect(strength_, &QSlider::valueChanged, this, [this](int value) { region_.strength = value / 100.0; });
    styleRow->addWidget(strength_);
    styleRow->addStretch(1);
    column->addLayout(styleRow);

    // Follow.
    auto* followBlock = new QVBoxLayout();
    followBlock->setSpacing(4);
    auto* followRow = new QHBoxLayout();
    followRow->setSpacing(10);
    followRow->addWidget(new QLabel(tr("Follow"), this));
    follow_ = new QComboBox(this);
    follow_->setObjectName(QStringLiteral("follow"));
    follow_->setAccessibleName(tr("Follow"));
    for (FollowChoice choice : allCases<FollowChoice>())
        follow_->addItem(nembor::title(choice), int(choice));
    connect(follow_, &QComboBox::activated, this,
            [this](int index) { setChoice(FollowChoice(follow_->itemData(index).toInt())); });
    followRow->addWidget(follow_);
    keyframe_ = new QPushButton(this);
    keyframe_->setAutoDefault(false);
    connect(keyframe_, &QPushButton::clicked, this, [this] {
        if (!region_.follow) return;
        if (blurKeyframeButton(isNew_, region_.follow, choice_, time_) == BlurKeyframeButton::remove)
            region_.follow->removeKeyframes(time_);
        else
            region_.follow->setKeyframe(box_, time_);
        refresh();
    });
    followRow->addWidget(keyframe_);
    followRow->addStretch(1);
    followBlock->addLayout(followRow);
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    QFont caption = note_->font();
    if (caption.pointSizeF() > 0)
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
    else
        caption.setPixelSize(std::max(9, int(caption.pixelSize() * 0.85)));
    note_->setFont(caption);
    followBlock->addWidget(note_);
    column->addLayout(followBlock);

    // Times.
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(16);
    whole_ = new QCheckBox(tr("Whole recording"), this);
    connect(whole_, &QCheckBox::clicked, this, [this](bool on) {
        const double duration = model_.file().project.duration;
        if (on) {
            region_.start = 0;
            region_.end = duration;
        } else {
            region_.start = model_.currentTime();
            region_.end = std::min(model_.currentTime() + 3, duration);
        }
        refresh();
    });
    timeRow->addWidget(whole_);
    rangeControls_ = new QWidget(this);
    auto* range = new QHBoxLayout(rangeControls_);
    range->setContentsMargins(0, 0, 0, 0);
    range->setSpacing(16);
    startText_ = new QLabel(rangeControls_);
    endText_ = new QLabel(rangeControls_);
    auto* startHere = new QPushButton(tr("Start at Playhead"), rangeControls_);
    auto* endHere = new QPushButton(tr("End at Playhead"), rangeControls_);
    for (QPushButton* button : {startHere, endHere})
        button->setAutoDefault(false);
    connect(startHere, &QPushButton::clicked, this, [this] {
        region_.start = model_.currentTime();
        refresh();
    });
    connect(endHere, &QPushButton::clicked, this, [this] {
        region_.end = model_.currentTime();
        refresh();
    });
    range->addWidget(new QLabel(tr("Start"), rangeControls_));
    range->addWidget(startText_);
    range->addWidget(startHere);
    range->addWidget(new QLabel(tr("End"), rangeControls_));
    range->addWidget(endText_);
    range->addWidget(endHere);
    timeRow->addWidget(rangeControls_);
    timeRow->addStretch(1);
    column->addLayout(timeRow);

    progressBar_ = new QProgressBar(this);
    progressBar_->setFixedWidth(120);
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    progressBar_->setAccessibleName(tr("Following…"));
    following_ = RZText::secondary(tr("Following…"), 12, this);
    following_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    SheetFooter::Actions actions;
    if (!isNew_)
        actions.remove = [this] {
            model_.removeBlur(region_.id);
            close();
        };
    actions.cancel = [this] { cancel(); };
    actions.done = [this] { done(); };
    const SheetFooter footer = SheetFooter::make(this, std::move(actions), {progressBar_, following_});
    delete_ = footer.remove;
    done_ = footer.done;
    column->addLayout(footer.row);

    refresh();

    QPointer<BlurEditor> self(this);
    model_.frameImage(time_, 1600, [self](std::optional<QImage> image) {
        if (self && image) self->canvas_->setFrame(*image);
    });
}

BlurEditor::~BlurEditor() = default;

void BlurEditor::setChoice(FollowChoice choice) {
    if (choice == choice_) return;
    choice_ = choice;
    failure_.reset();
    refresh();
}

void BlurEditor::refresh() {
    follow_->setCurrentIndex(follow_->findData(int(choice_)));
    const BlurKeyframeButton key = blurKeyframeButton(isNew_, region_.follow, choice_, time_);
    keyframe_->setVisible(key != BlurKeyframeButton::none);
    keyframe_->setText(key == BlurKeyframeButton::remove ? tr("Remove Keyframe") : tr("Add Keyframe"));
    const auto note = blurSheetNote(failure_, choice_, hasWindowData_, region_);
    note_->setVisible(note.has_value());
    if (note) {
        note_->setText(note->text);
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, note->warning
                                                   ? QColor(0xFF, 0x95, 0x00)
                                                   : themeColor(ThemeRole::secondaryText, palette()));
        note_->setPalette(colours);
    }
    const bool whole = coversWholeRecording(region_, model_.file().project.duration);
    whole_->setChecked(whole);
    rangeControls_->setVisible(!whole);
    startText_->setText(editorTimeText(region_.start));
    endText_->setText(editorTimeText(region_.end));
    if (delete_) delete_->setEnabled(!progress_);
    progressBar_->setVisible(progress_.has_value());
    following_->setVisible(progress_.has_value());
    if (progress_) progressBar_->setValue(int(std::lround(*progress_ * 1000)));
    done_->setEnabled(blurDoneEnabled(box_, progress_.has_value(), choice_, hasWindowData_));
}

void BlurEditor::done() {
    if (!blurDoneEnabled(box_, progress_.has_value(), choice_, hasWindowData_)) return;
    const BlurRegion ready = blurForDone(region_, box_, boxAtOpen_, choice_, time_, isNew_);
    if (!ready.follow) {
        model_.saveBlur(ready);
        close();
        return;
    }
    failure_.reset();
    progress_ = 0;
    work_ = model_.trackBlur(ready.clamped(model_.file().project.duration, 0.01), true);
    connect(work_.get(), &BlurTrackingTask::progressed, this, [this](double fraction) {
        if (!progress_) return;
        // Only the bar changes while tracking.
        progress_ = fraction;
        progressBar_->setValue(int(std::lround(fraction * 1000)));
    });
    connect(work_.get(), &BlurTrackingTask::finished, this, &BlurEditor::finishTracking);
    refresh();
}

void BlurEditor::finishTracking() {
    const std::unique_ptr<BlurTrackingTask> task = std::move(work_);
    progress_.reset();
    const auto& result = *task->result();
    if (result) {
        model_.saveBlur(*result);
        close();
        return;
    }
    if (!result.error().isCancelled()) failure_ = result.error().failure;
    refresh();
}

void BlurEditor::cancel() {
    // The tracker stops before its next frame; the task goes once its worker has ended, so the
    // window never waits for it.
    if (work_) {
        BlurTrackingTask* task = work_.release();
        disconnect(task, nullptr, this, nullptr);
        task->setParent(&model_);
        connect(task, &BlurTrackingTask::finished, task, &QObject::deleteLater);
        task->cancel();
    }
    progress_.reset();
    close();
}

void BlurEditor::reject() {
    cancel();
}

void BlurEditor::close() {
    if (closed_) return;
    closed_ = true;
    QDialog::done(QDialog::Accepted);
    if (onClose_) onClose_();
}

} // namespace nembor
