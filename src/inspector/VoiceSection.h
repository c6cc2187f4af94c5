#pragma once

// The "Voice" section of the sound page (only for a recording with the microphone): its volume,
// "Enhance voice" and "Reduce background noise", each switch with a line on what it does.
//
// Threads: main thread only.

#include <QWidget>

namespace nembor {

class EditorModel;

class VoiceSection : public QWidget {
    Q_OBJECT
public:
    explicit VoiceSection(EditorModel& model, QWidget* parent = nullptr);
};

} // namespace nembor
