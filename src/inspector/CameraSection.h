#pragma once

// The "Camera" section of the look page (only for a project with a camera recording): "Show
// camera", and, disabled while the camera is not shown, its shape, size, position, mirroring, the
// background behind the person and "Move out of the way".
//
// Threads: main thread only.

#include <QWidget>

#include <vector>

class QComboBox;
class QToolButton;

namespace nembor {

class EditorModel;
class PositionGrid;

class CameraSection : public QWidget {
    Q_OBJECT
public:
    explicit CameraSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    EditorModel& model_;
    QWidget* rows_ = nullptr;
    std::vector<QToolButton*> shapes_;
    PositionGrid* position_ = nullptr;
    QComboBox* background_ = nullptr;
};

} // namespace nembor
