#pragma once

// The inspector while the guide's cover is selected: the guide's title and introduction, and its
// look (the logo at the top of exports and the accent colour of step numbers and marks). Every
// change goes through the model; the logo file stays in the package when the logo is removed, so
// undo brings it back.
//
// Threads: main thread only.

#include <QWidget>

class QColorDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace nembor {

class GuideEditorModel;
class PlaceholderTextEditor;

class GuideSections : public QWidget {
    Q_OBJECT
public:
    explicit GuideSections(GuideEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    // The accent a colour chosen in the panel gives (opaque); none when it is not a valid colour.
    void chooseAccent(const QColor& colour);

private:
    void openColourPanel();

    GuideEditorModel& model_;
    QLineEdit* title_ = nullptr;
    PlaceholderTextEditor* introduction_ = nullptr;
    QLabel* logo_ = nullptr;
    QPushButton* removeLogo_ = nullptr;
    QPushButton* chooseLogo_ = nullptr;
    QPushButton* colour_ = nullptr;
    QPushButton* useDefault_ = nullptr;
};

} // namespace nembor
