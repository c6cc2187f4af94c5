#pragma once

// The "Background" section of the look page: the background picker, the colour well while the
// background is a solid colour, the wallpaper row ("Replace…", remove) and its "Blur" while it is
// the project's picture, "Move slowly", and the "Padding", "Corners" and "Shadow" sliders. Which
// rows show follows the style at every change.
//
// Threads: main thread only.

#include <QWidget>

namespace nembor {

class BackgroundPicker;
class ColorWell;
class EditorModel;

class BackgroundSection : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundSection(EditorModel& model, QWidget* parent = nullptr);
    BackgroundPicker* picker() const { return picker_; }

private:
    void refresh();

    EditorModel& model_;
    BackgroundPicker* picker_ = nullptr;
    QWidget* colorRow_ = nullptr;
    QWidget* wallpaperRows_ = nullptr;
};

} // namespace nembor
