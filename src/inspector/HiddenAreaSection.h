#pragma once

// The "Hide Areas" section of the edit page: one row per hidden area of the style (its kind, its
// time span, what it follows, edit and remove), a note under an area whose following lost its
// target (a click goes to that moment), and "Hide an Area…", which opens the hidden-area sheet on
// a new area. The sheet is the inspector's: rows ask the InspectorView they stand in.
//
// Threads: main thread only.

#include "model/BlurRegion.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace nembor {

class EditorModel;
class SectionRows;

// "Whole recording" for an area that covers the recording (to 0.01 s), else "0:03.2 - 0:07.5".
QString hiddenAreaTimeText(double start, double end, double duration);
// The time of the first lost stretch of a following area; none for an area that stays in place
// or never lost its target.
std::optional<double> firstLostTime(const BlurRegion& area);
// "The area lost its target at 0:12.3. Add a keyframe there to correct it."
QString lostTargetText(double time);
// The area "Hide an Area…" starts with: a centred box of 30 % by 12 % over the whole recording.
BlurRegion newHiddenArea(double duration);

class HiddenAreaSection : public QWidget {
    Q_OBJECT
public:
    explicit HiddenAreaSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void rebuildRows();
    QWidget* makeRow(const BlurRegion& area);
    void openSheet(const BlurRegion& area, bool isNew);

    EditorModel& model_;
    SectionRows* rows_ = nullptr;
};

} // namespace nembor
