#pragma once

// The zoom settings of the whole project, first on the edit page: automatic zooms on clicks or
// the project's own zooms (with the way back to the automatic ones), the depth, speed, effect and
// strength every zoom uses, and the motion blur. Every control is a style edit through the editor
// model.
//
// Threads: main thread only.

#include "model/ZoomEffect.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace nembor {

class EditorModel;
class LabeledSlider;
class RZSwitch;

// A title over a slider from "Slow" to "Fast"; the value is 0 at "Slow" and 1 at "Fast".
class SpeedSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int steps = 1000;
    SpeedSlider(const QString& title, QWidget* parent);
    void setValue(double value);
    QSlider* slider() const { return slider_; }

Q_SIGNALS:
    void pressed();
    void moved(double value);

private:
    QSlider* slider_ = nullptr;
};

// The effect picker with the chosen effect's one-line description, and its strength.
class EffectControls : public QWidget {
    Q_OBJECT
public:
    EffectControls(EditorModel& model, QWidget* parent);
    void refresh();

private:
    EditorModel& model_;
    QComboBox* effect_ = nullptr;
    QLabel* detail_ = nullptr;
    LabeledSlider* strength_ = nullptr;
};

class ZoomSection : public QWidget {
    Q_OBJECT
public:
    explicit ZoomSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    EditorModel& model_;
    QWidget* automaticRow_ = nullptr;
    RZSwitch* autoZoom_ = nullptr;
    QWidget* ownRow_ = nullptr;
    QWidget* group_ = nullptr;
    LabeledSlider* depth_ = nullptr;
    SpeedSlider* speed_ = nullptr;
    EffectControls* effect_ = nullptr;
    LabeledSlider* blur_ = nullptr;
    QLabel* footnote_ = nullptr;
};

} // namespace nembor
