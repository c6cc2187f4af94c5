#include "recording-ui/RecordingStatusItem.h"

#include "recording-ui/SessionControlView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace nembor {

namespace {

const QColor markRed(0xFF, 0x3B, 0x30);
const QColor markGrey(0x8E, 0x8E, 0x93);

QPixmap drawMark(bool paused, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal unit = size / 16.0;
    if (paused) {
        painter.setBrush(markGrey);
        painter.drawRoundedRect(QRectF(4 * unit, 3 * unit, 2.6 * unit, 10 * unit), unit * 0.6, unit * 0.6);
        painter.drawRoundedRect(QRectF(9.4 * unit, 3 * unit, 2.6 * unit, 10 * unit), unit * 0.6, unit * 0.6);
    } else {
        painter.setBrush(markRed);
        painter.drawEllipse(QRectF(3 * unit, 3 * unit, 10 * unit, 10 * unit));
    }
    return pixmap;
}

} // namespace

RecordingStatusItem::Title RecordingStatusItem::title(RecordingPhase phase, double elapsed) {
    Title t;
    t.paused = phase.isPaused();
    t.mark = t.paused ? QStringLiteral("\u2016 ") : QStringLiteral("\u25CF ");
    t.time = SessionControlView::elapsedText(elapsed);
    return t;
}

QIcon RecordingStatusItem::markIcon(bool paused) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(drawMark(paused, size));
    return icon;
}

RecordingStatusItem::RecordingStatusItem(SessionControls& controls) : controls_(&controls) {
    item_ = new QSystemTrayIcon(this);
    connect(item_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) stop();
    });
    update();
    item_->show();
    timer_ = new QTimer(this);
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &RecordingStatusItem::update);
    timer_->start();
}

RecordingStatusItem::~RecordingStatusItem() {
    timer_->stop();
    item_->hide();
}

QString RecordingStatusItem::toolTip() const {
    //: Tooltip of the tray item during a recording; clicking the item stops it
    return shown_.text() + QLatin1Char('\n') +
           QCoreApplication::translate("RecordingStatusItem", "Stop Recording");
}

void RecordingStatusItem::update() {
    if (!controls_) return;
    shown_ = title(controls_->phase(), controls_->elapsed());
    if (shownPaused_ != shown_.paused) {
        item_->setIcon(markIcon(shown_.paused));
        shownPaused_ = shown_.paused;
    }
    item_->setToolTip(toolTip());
}

void RecordingStatusItem::stop() {
    // After the click's handling: the stop removes this item.
    QPointer<SessionControls> target = controls_;
    if (!target) return;
    QTimer::singleShot(0, target, [target] {
        if (target) target->stopByUser();
    });
}

} // namespace nembor
