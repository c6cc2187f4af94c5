#include "recording-ui/CountdownPanel.h"

#include "platform/widgets/OverlayPanel.h"
#include "settings-kit/RZStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace nembor {

namespace {

constexpr int side = 180;
constexpr qreal cornerRadius = 36;

} // namespace

CountdownPanel* CountdownPanel::start(QScreen* screen, int seconds, std::function<void()> done) {
    return start(screen, seconds, std::move(done), Timing{});
}

CountdownPanel* CountdownPanel::start(QScreen* screen, int seconds, std::function<void()> done,
                                      Timing timing) {
    if (!screen || seconds <= 0) {
        QTimer::singleShot(timing.withoutPanel, Qt::PreciseTimer, [done = std::move(done)] {
            if (done) done();
        });
        return nullptr;
    }
    return new CountdownPanel(screen, seconds, std::move(done), timing);
}

CountdownPanel::CountdownPanel(QScreen* screen, int seconds, std::function<void()> done, Timing timing)
    : done_(std::move(done)), timing_(timing) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("countdownPanel"));

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("countdownNumber"));
    label_->setGeometry(0, 30, side, 120);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(rzSystemFont(96, QFont::DemiBold));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(palette);

    // The glass is translucent where the desktop composes windows (an ARGB visual); where nothing
    // composes them, the clear corners would show black, so a shape mask cuts them off instead.
    if (!OverlayPanel::canShow()) setMask(cornerMask());

    // Centred on the screen's whole frame, panels and docks included.
    const QRect frame = screen->geometry();
    setScreen(screen);
    setGeometry(frame.x() + frame.width() / 2 - side / 2, frame.y() + frame.height() / 2 - side / 2, side,
                side);
    QWidget::show();
    raise();
    showNumber(seconds);
}

void CountdownPanel::showNumber(int number) {
    number_ = number;
    label_->setText(QString::number(number));
    Q_EMIT numberShown(number);
    QTimer::singleShot(timing_.perNumber, Qt::PreciseTimer, this, [this] {
        if (number_ > 1)
            showNumber(number_ - 1);
        else
            finish();
    });
}

void CountdownPanel::finish() {
    hide();
    QTimer::singleShot(timing_.afterHide, Qt::PreciseTimer, [done = std::move(done_)] {
        if (done) done();
    });
    deleteLater();
}

QPainterPath CountdownPanel::outline() {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius);
    return path;
}

QRegion CountdownPanel::cornerMask() {
    return QRegion(outline().toFillPolygon().toPolygon());
}

void CountdownPanel::paintEvent(QPaintEvent*) {
    // Heads-up glass: a dark translucent square with round corners.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(), QColor(28, 28, 30, 200));
}

} // namespace nembor
