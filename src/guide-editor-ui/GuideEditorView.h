#pragma once

// The whole editing surface of one guide: the tool strip over a row of the step list, the centre
// pane and the inspector. The centre pane shows the empty guide's panel, the cover, the selected
// step's canvas (a fresh one for each step), or the panel of a step whose picture is missing or
// that has none. Two alerts show the model's `message` and `exportError`; dismissing one clears its
// field. A guide window shows this view once its guide is loaded; a project window shows it in its
// Guide tab for the guide inside the project.
//
// Threads: main thread only.

#include "guide-editor-ui/GuideEditorRules.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QMessageBox;
class QStackedWidget;

namespace nembor {

class GuideCanvas;
class GuideEditorModel;
class GuideInspector;
class GuideStepList;
class GuideToolbar;

class GuideEditorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int listWidth = 240;

    explicit GuideEditorView(GuideEditorModel& model, QWidget* parent = nullptr);

    GuideEditorModel& model() const { return model_; }
    GuideStepList& stepList() const { return *list_; }
    GuideInspector& inspector() const { return *inspector_; }
    // The canvas while the centre pane shows one; nullptr otherwise.
    GuideCanvas* canvas() const { return canvas_; }
    CentrePane shownPane() const { return pane_; }

private:
    void refreshCentre();
    QWidget* makeCover();
    // A text that quotes a path (`quotesPath`) may break anywhere in it (WrappingText).
    QWidget* makePanel(const QString& symbol, const QString& title, const QString& text,
                       const std::vector<std::pair<QString, std::function<void()>>>& actions,
                       bool prominentFirst, bool quotesPath = false);
    void showAlert(bool exportAlert);

    GuideEditorModel& model_;
    GuideToolbar* toolbar_ = nullptr;
    GuideStepList* list_ = nullptr;
    QStackedWidget* centre_ = nullptr;
    GuideInspector* inspector_ = nullptr;
    GuideCanvas* canvas_ = nullptr;
    CentrePane pane_ = CentrePane::noSteps;
    QUuid paneStep_;
    bool paneMade_ = false;
    QPointer<QMessageBox> alerts_[2];
};

} // namespace nembor
