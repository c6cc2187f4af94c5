#include "platform/widgets/OverlayPanel.h"

#include "platform/capture/OwnOverlays.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/CompositingManager.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QSurfaceFormat>

namespace nembor {

class OverlayPanel::Window : public QRasterWindow {
public:
    QImage picture;

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(event->rect(), Qt::transparent);
        if (!picture.isNull()) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), size()), picture);
        }
    }
};

bool OverlayPanel::canShow() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return hasCompositingManager();
    return true;
}

OverlayPanel::OverlayPanel(const QRect& geometry) : window_(std::make_unique<Window>()) {
    QSurfaceFormat format = window_->format();
    format.setAlphaBufferSize(8);
    window_->setFormat(format);
    window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                      Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                      Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    window_->setGeometry(geometry);
}

OverlayPanel::~OverlayPanel() {
    hide();
}

void OverlayPanel::setPicture(const QImage& picture) {
    window_->picture = picture;
    window_->update();
}

const QImage& OverlayPanel::picture() const {
    return window_->picture;
}

void OverlayPanel::show() {
    if (!window_->isVisible()) overlayToken_ = OwnOverlays::shown(monotonicSeconds());
    window_->show();
    window_->raise();
}

void OverlayPanel::hide() {
    if (!window_->isVisible()) return;
    window_->hide();
    OwnOverlays::hidden(overlayToken_, monotonicSeconds());
}

bool OverlayPanel::isVisible() const {
    return window_->isVisible();
}

QRect OverlayPanel::geometry() const {
    return window_->geometry();
}

QWindow* OverlayPanel::window() const {
    return window_.get();
}

} // namespace nembor
