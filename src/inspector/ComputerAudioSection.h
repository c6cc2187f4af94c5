#pragma once

// The "Computer Audio" section of the sound page (only for a recording with the computer's
// sound): its volume.
//
// Threads: main thread only.

#include <QWidget>

namespace nembor {

class EditorModel;

class ComputerAudioSection : public QWidget {
    Q_OBJECT
public:
    explicit ComputerAudioSection(EditorModel& model, QWidget* parent = nullptr);
};

} // namespace nembor
