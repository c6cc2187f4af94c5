#pragma once

// The Animation page: the capture animation menu ("Standard", a divider, the eleven other styles)
// and a live preview that plays the chosen style on a sample desktop, drawn on every display frame
// while the page shows and stopped while it is hidden. Play, a change of the style and a change of
// the desktop's reduced-motion setting start the preview from its beginning.
//
// Threads: main thread only; each frame is drawn on the main thread.

#include "model/CaptureAnimationStyle.h"
#include "settings-kit/RZPage.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <functional>

class QComboBox;

namespace nembor {

class Preferences;

// The moving picture: 352 × 220 points, the 800 × 500-point stage drawn at exactly that size.
class AnimationPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit AnimationPreviewView(QWidget* parent = nullptr);

    static constexpr QSize frameSize{352, 220};
    // The stage's pixels per point for a display scale: the frame over the 800-point stage.
    static double pixelScale(double displayScale) { return displayScale * 0.44; }
    // The pixel size of one preview picture at a display scale.
    static QSize pixelSize(double displayScale);
    // The sample desktop behind the captures, made once per process.
    static const QImage& backdrop();

    // Where the seconds since the start come from (a steady clock unless set; a fixed time gives a
    // still picture).
    void setClock(std::function<double()> elapsed) { elapsed_ = std::move(elapsed); }

    void setStyle(CaptureAnimationStyle style, bool reduceMotion);
    // Starts the animation from time 0.
    void restart();
    bool isRunning() const { return ticker_.isActive(); }
    // The picture of the frame at a time (seconds since the start).
    QImage frame(double time) const;

    QSize sizeHint() const override { return frameSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CaptureAnimationStyle style_ = CaptureAnimationStyle::standard;
    bool reduceMotion_ = false;
    QElapsedTimer clock_;
    std::function<double()> elapsed_;
    QTimer ticker_;
};

class AnimationSettings : public RZPage {
    Q_OBJECT
public:
    AnimationSettings(Preferences& preferences, std::function<bool()> reduceMotion,
                      QWidget* parent = nullptr);

    QComboBox* styleMenu() const { return menu_; }
    AnimationPreviewView* preview() const { return preview_; }
    QWidget* reduceMotionNote() const { return note_; }
    // Reads the desktop's reduced-motion setting again (restarting the preview on a change).
    void reloadReduceMotion();

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    Preferences& preferences_;
    std::function<bool()> reduceMotionSource_;
    bool reduceMotion_ = false;
    QComboBox* menu_;
    AnimationPreviewView* preview_;
    QWidget* note_;
};

} // namespace nembor
