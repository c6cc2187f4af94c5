#pragma once

// The "Click and Typing Sounds" section of the sound page: the two switches and the volume, which
// is disabled while both are off. "Typing sounds" is disabled, and a footnote says how to record
// typing, when the recording holds no key presses.
//
// Threads: main thread only.

#include <QWidget>

namespace nembor {

class EditorModel;
class LabeledSlider;

// Whether the sound volume applies: clicks or typing sound.
bool soundVolumeApplies(bool clickSounds, bool typingSounds);

class ClickSoundsSection : public QWidget {
    Q_OBJECT
public:
    explicit ClickSoundsSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    EditorModel& model_;
    LabeledSlider* volume_ = nullptr;
};

} // namespace nembor
