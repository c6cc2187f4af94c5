#pragma once

// The centre pane of a guide window while a step with a picture is selected: the step's picture
// fitted into the pane with its marks drawn in a fixed order (redactions, highlights, clicks,
// arrows), the crop overlay while the crop tool is chosen, and the selection marks of the selected
// mark. The pointer draws, selects, moves, resizes and crops through the gesture machine
// (CanvasGesture.h); only a release changes the model, as one undo step. Delete removes the
// selected mark and Escape drops the selection (and a gesture under way) while the canvas has the
// keyboard focus.
//
// A canvas shows one step, named by its id, and reads it from the model at every paint; the host
// makes a fresh canvas for another step. The picture is the model's display image; the scaled copy
// and the shadow under it are kept between paints while the picture and the size stay the same.
//
// Threads: main thread only.

#include "guide-editor-ui/CanvasGesture.h"

#include <QImage>
#include <QPixmap>
#include <QUuid>
#include <QWidget>

class QProgressBar;

namespace nembor {

class GuideEditorModel;

class GuideCanvas : public QWidget {
    Q_OBJECT
public:
    GuideCanvas(GuideEditorModel& model, const QUuid& stepID, QWidget* parent = nullptr);

    const QUuid& stepID() const { return stepID_; }
    // The layout at the canvas's present size; the step as an empty one when it is gone.
    CanvasLayout layout() const;
    const CanvasGesture& gesture() const { return gesture_; }

    // The accessible value: the names of the saved marks, or "Nothing drawn".
    static QString accessibilityValueText(const GuideStep& step);
    // Draws the marks of `list` in their fixed order (for the canvas and its benchmark).
    static void paintAnnotations(QPainter& painter, const std::vector<GuideAnnotation>& list,
                                 const CanvasLayout& layout, const QColor& accent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<GuideStep> step() const;
    CanvasContext context() const;
    void advance(const CanvasEvent& event);
    void apply(const CanvasCommit& commit);
    void refreshPicture();
    void refreshAccessibility();
    void paintPicture(QPainter& painter, const CanvasLayout& layout);
    void paintCropOverlay(QPainter& painter, const CanvasLayout& layout, const GuideStep& step);
    void paintSelection(QPainter& painter, const CanvasLayout& layout,
                        const std::vector<GuideAnnotation>& list);
    QColor accent() const;

    GuideEditorModel& model_;
    QUuid stepID_;
    CanvasGesture gesture_;
    QPointF pressPoint_;
    bool pressed_ = false;
    QImage image_;
    QProgressBar* busy_ = nullptr;
    // Kept between paints: the picture scaled to the size it is drawn at, and its shadow.
    QPixmap scaled_;
    qint64 scaledKey_ = 0;
    QSize scaledSize_;
    QPixmap shadow_;
    QSize shadowSize_;
};

} // namespace nembor
