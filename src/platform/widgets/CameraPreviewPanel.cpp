#include "platform/widgets/CameraPreviewPanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace nembor {

class CameraPreviewPanel::View : public QWidget {
public:
    View()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(160, 160);
    }

    void setPicture(const QImage& picture) {
        picture_ = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.fillPath(clip, QColor::fromRgbF(0.1f, 0.1f, 0.1f));
        if (!picture_.isNull()) {
            painter.save();
            painter.setClipPath(clip);
            // Fill keeping the aspect ratio, cropped, mirrored like a looking glass.
            const QSizeF filled =
                QSizeF(picture_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
            painter.translate(circle.center());
            painter.scale(-1, 1);
            painter.drawImage(QRectF(QPointF(-filled.width() / 2, -filled.height() / 2), filled), picture_);
            painter.restore();
        }
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 2));
        painter.drawEllipse(circle);
    }
    // Dragging anywhere on the picture moves the panel.
    void mousePressEvent(QMouseEvent* event) override { grab_ = event->globalPosition().toPoint() - pos(); }
    void mouseMoveEvent(QMouseEvent* event) override { move(event->globalPosition().toPoint() - grab_); }

private:
    QImage picture_;
    QPoint grab_;
};

std::unique_ptr<CameraPreviewPanel> CameraPreviewPanel::show(QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return nullptr;
    std::unique_ptr<CameraPreviewPanel> panel(new CameraPreviewPanel());
    panel->view_ = std::make_unique<View>();
    const QRect visible = screen->availableGeometry();
    panel->view_->move(visible.right() + 1 - 184, visible.bottom() + 1 - 24 - 160);
    panel->view_->show();
    panel->view_->raise();
    return panel;
}

CameraPreviewPanel::~CameraPreviewPanel() {
    close();
}

void CameraPreviewPanel::showFrame(const QImage& picture) {
    QPointer<QWidget> target = view_.get();
    QMetaObject::invokeMethod(
        view_.get(),
        [target, picture] {
            if (target) static_cast<View*>(target.data())->setPicture(picture);
        },
        Qt::QueuedConnection);
}

void CameraPreviewPanel::close() {
    if (view_) view_->hide();
    view_.reset();
}

void CameraPreviewPanel::orderOut() {
    if (view_) view_->hide();
}

void CameraPreviewPanel::orderFront() {
    if (!view_) return;
    view_->show();
    view_->raise();
}

CameraPreviewPanel::View* CameraPreviewPanel::view() const {
    return view_.get();
}

} // namespace nembor
