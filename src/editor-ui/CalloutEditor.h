#pragma once

// The sheet that adds or edits one callout: its kind, where it sits on a still picture of the
// playhead (the canvas), its colour, its text for numbers and notes, its entrance and its time
// range. Every control edits the sheet's own copy; Done (Return) hands the copy to the editor
// model's save, which clamps it and makes one undo step; Cancel (Escape) drops it; Delete, only
// for a callout already in the project, removes it.
//
// Threads: main thread only. The still picture is read by the model on a worker and arrives
// later; until then the canvas turns its busy indicator and the callout is placed all the same.

#include "model/Callout.h"

#include <QAbstractButton>
#include <QDialog>

#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

namespace nembor {

class CalloutCanvas;
class EditorModel;

// A colour swatch: a 20-point disc with a thin outline, and a ring in the accent colour when its
// colour is the callout's.
class CalloutSwatch : public QAbstractButton {
    Q_OBJECT
public:
    CalloutSwatch(const RGBA& color, QWidget* parent = nullptr);
    const RGBA& color() const { return color_; }
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RGBA color_;
};

class CalloutEditor : public QDialog {
    Q_OBJECT
public:
    CalloutEditor(EditorModel& model, const Callout& callout, bool isNew, QWidget* parent = nullptr);

    const Callout& callout() const { return callout_; }
    bool isNew() const { return isNew_; }
    CalloutCanvas& canvas() const { return *canvas_; }

    void changeKind(Callout::Kind kind);

private:
    void setCallout(const Callout& callout);
    void refresh();
    void save();
    void remove();

    EditorModel& model_;
    Callout callout_;
    bool isNew_;
    QButtonGroup* kinds_ = nullptr;
    QLabel* hint_ = nullptr;
    CalloutCanvas* canvas_ = nullptr;
    QWidget* swatches_ = nullptr;
    std::vector<CalloutSwatch*> swatchButtons_;
    QLineEdit* text_ = nullptr;
    QWidget* entranceBox_ = nullptr;
    QComboBox* entrance_ = nullptr;
    QLabel* times_ = nullptr;
};

} // namespace nembor
