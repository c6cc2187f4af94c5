#pragma once

// The sheet that adds or edits one hidden area: its box drawn on a still picture of the playhead
// (AreaCanvas), blur or pixelate and how strongly, what it follows (nothing, a window, a face or
// what is in the area) with keyframes that correct the following, and its time range. Every
// control edits the sheet's own copy. Done stores an area that stays in place at once; one that
// follows something is first tracked on a worker while the sheet shows the progress, and is
// stored (one undo step) when the tracking ends; a failure shows under the Follow row and nothing
// is stored; Cancel stops the tracking at once and stores nothing.
//
// Faces are found on this computer; nothing is uploaded.
//
// Threads: main thread only; the tracking task reports here by queued signals.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/FollowChoice.h"
#include "model/BlurRegion.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QWidget;

namespace nembor {

class AreaCanvas;
class BlurTrackingTask;
class EditorModel;

// The note under the Follow row; `warning` is shown in orange.
struct BlurSheetNote {
    QString text;
    bool warning = false;
    bool operator==(const BlurSheetNote&) const = default;
};
std::optional<BlurSheetNote> blurSheetNote(std::optional<BlurTracking::Failure> failure, FollowChoice choice,
                                           bool hasWindowData, const BlurRegion& copy);
bool blurDoneEnabled(const NormalizedBox& box, bool tracking, FollowChoice choice, bool hasWindowData);
// "Whole recording" is on when the range reaches within 0.01 s of both ends.
bool coversWholeRecording(const BlurRegion& area, double duration);
enum class BlurKeyframeButton { none, add, remove };
BlurKeyframeButton blurKeyframeButton(bool isNew, const std::optional<BlurFollow>& stored,
                                      FollowChoice choice, double time);
// The copy as Done hands it on: without a follow and with the box for "Stay in Place"; with its
// follow kept, its anchor moved or a keyframe set when an existing area keeps its target; else
// with a new follow anchored at the box.
BlurRegion blurForDone(BlurRegion copy, const NormalizedBox& box, const NormalizedBox& boxAtOpen,
                       FollowChoice choice, double time, bool isNew);

class BlurEditor : public QDialog {
    Q_OBJECT
public:
    BlurEditor(EditorModel& model, const BlurRegion& region, bool isNew, std::function<void()> onClose,
               QWidget* parent = nullptr);
    ~BlurEditor() override;

    const BlurRegion& region() const { return region_; }
    const NormalizedBox& box() const { return box_; }
    FollowChoice choice() const { return choice_; }
    // Present while a tracking run started by Done is under way.
    const std::optional<double>& progress() const { return progress_; }
    const std::optional<BlurTracking::Failure>& failure() const { return failure_; }
    AreaCanvas& canvas() const { return *canvas_; }

    void setChoice(FollowChoice choice);
    void done();
    void cancel();

protected:
    void reject() override;

private:
    void refresh();
    void close();
    void finishTracking();

    EditorModel& model_;
    BlurRegion region_;
    bool isNew_;
    std::function<void()> onClose_;
    double time_;
    bool hasWindowData_;
    NormalizedBox box_;
    NormalizedBox boxAtOpen_;
    FollowChoice choice_;
    std::optional<double> progress_;
    std::optional<BlurTracking::Failure> failure_;
    std::unique_ptr<BlurTrackingTask> work_;
    bool closed_ = false;

    AreaCanvas* canvas_ = nullptr;
    QWidget* kindPicker_ = nullptr;
    QSlider* strength_ = nullptr;
    QComboBox* follow_ = nullptr;
    QPushButton* keyframe_ = nullptr;
    QLabel* note_ = nullptr;
    QCheckBox* whole_ = nullptr;
    QWidget* rangeControls_ = nullptr;
    QLabel* startText_ = nullptr;
    QLabel* endText_ = nullptr;
    QPushButton* delete_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* following_ = nullptr;
    QPushButton* done_ = nullptr;
};

} // namespace nembor
