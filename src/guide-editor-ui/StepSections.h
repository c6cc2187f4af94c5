#pragma once

// The inspector of a selected step: its title and text (with the text read from the picture
// offered as a suggestion while the text is empty), the marks on its picture with a button to
// remove each and the crop reset, where its moment lies in the video (for the guide of a
// project), and its picture's size with Replace Picture. Every change goes through the model;
// the widgets show the model's values again after each change.
//
// Threads: main thread only.

#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace nembor {

class GuideEditorModel;
class GuideFormSection;
class PlaceholderTextEditor;
struct GuideStep;

// Where a step's moment lies in the video, as a text and at most one button.
class VideoLinkRow : public QWidget {
    Q_OBJECT
public:
    explicit VideoLinkRow(GuideEditorModel& model, QWidget* parent = nullptr);
    void show(const GuideStep& step);

private:
    GuideEditorModel& model_;
    QLabel* text_ = nullptr;
    QPushButton* action_ = nullptr;
    std::function<void()> run_;
};

class StepSections : public QWidget {
    Q_OBJECT
public:
    explicit StepSections(GuideEditorModel& model, QWidget* parent = nullptr);

    // Shows the selected step; nothing when none is selected.
    void refresh();

private:
    void refreshMarks(const GuideStep& step);

    GuideEditorModel& model_;
    QUuid shown_;
    GuideFormSection* textSection_ = nullptr;
    QLineEdit* title_ = nullptr;
    PlaceholderTextEditor* text_ = nullptr;
    QWidget* suggestionRow_ = nullptr;
    QLabel* suggestion_ = nullptr;
    GuideFormSection* marksSection_ = nullptr;
    QWidget* marks_ = nullptr;
    QPushButton* wholePicture_ = nullptr;
    QString marksKey_;
    GuideFormSection* videoSection_ = nullptr;
    VideoLinkRow* videoRow_ = nullptr;
    QLabel* size_ = nullptr;
    QWidget* sizeRow_ = nullptr;
    QPushButton* replace_ = nullptr;
};

} // namespace nembor
