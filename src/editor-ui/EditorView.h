#pragma once

// The Video tab of a project window: the preview with the timeline (its row of controls and the
// strip) under it on the left, a divider, and the inspector at a fixed 300 points on the right.
// The inspector comes from the factory the application installs (the inspector is a library of
// its own); without one the column stays empty.
//
// Threads: main thread only.

#include <QWidget>

#include <functional>

namespace nembor {

class EditorModel;
class PreviewView;
class TimelineControls;
class ZoomStrip;

class EditorView : public QWidget {
    Q_OBJECT
public:
    using InspectorFactory = std::function<QWidget*(EditorModel& model, QWidget* parent)>;
    static constexpr int inspectorWidth = 300;

    static void setInspectorFactory(InspectorFactory factory);

    explicit EditorView(EditorModel& model, QWidget* parent = nullptr);

    PreviewView& preview() const { return *preview_; }
    ZoomStrip& strip() const { return *strip_; }
    TimelineControls& controls() const { return *controls_; }
    QWidget* inspector() const { return inspector_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewView* preview_ = nullptr;
    ZoomStrip* strip_ = nullptr;
    TimelineControls* controls_ = nullptr;
    QWidget* inspector_ = nullptr;
};

} // namespace nembor
