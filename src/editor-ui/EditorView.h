#pragma once

// The Video tab of a project window: the preview with the timeline (its row of controls and the
// strip) under it on the left, a divider, and the inspector at a fixed 300 points on the right.
// The inspector comes from the factory the application installs (the inspector is a library of
// its own); without one the column stays empty.
//
// Threads: main thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace nembor {

struct Callout;
class CalloutEditor;
class CleanupPanel;
class EditorModel;
class GuideEditorModel;
class PreviewView;
class StatusNote;
class TimelineControls;
class ZoomStrip;

class EditorView : public QWidget {
    Q_OBJECT
public:
    using InspectorFactory = std::function<QWidget*(EditorModel& model, QWidget* parent)>;
    static constexpr int inspectorWidth = 300;

    static void setInspectorFactory(InspectorFactory factory);

    // The Guide tab's editor for the project's guide, from the factory the application installs
    // (the guide editor is a library of its own); nullptr without one.
    using GuideViewFactory = std::function<QWidget*(GuideEditorModel& guide, QWidget* parent)>;
    static void setGuideViewFactory(GuideViewFactory factory);
    static QWidget* makeGuideView(GuideEditorModel& guide, QWidget* parent);

    explicit EditorView(EditorModel& model, QWidget* parent = nullptr);

    PreviewView& preview() const { return *preview_; }
    ZoomStrip& strip() const { return *strip_; }
    TimelineControls& controls() const { return *controls_; }
    QWidget* inspector() const { return inspector_; }
    // The pauses and filler words sheet while the model shows the cleanup; null otherwise.
    CleanupPanel* cleanupPanel() const;
    // The callout sheet while a callout is being edited; null otherwise.
    CalloutEditor* calloutEditor() const;
    // The status line over the timeline.
    StatusNote& note() const { return *note_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Space anywhere in the view plays and pauses, unless the focused control takes it: a text
    // field, or a control reached with the keyboard that has a use for it (a button presses).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCleanup();
    void showCalloutEditor(const Callout& callout, bool isNew);

    EditorModel& model_;
    QPointer<CleanupPanel> cleanup_;
    QPointer<CalloutEditor> callout_;
    StatusNote* note_ = nullptr;
    PreviewView* preview_ = nullptr;
    ZoomStrip* strip_ = nullptr;
    TimelineControls* controls_ = nullptr;
    QWidget* inspector_ = nullptr;
    bool keyboardFocus_ = false; // the focused control was reached with Tab or a shortcut
};

} // namespace nembor
