#include "recording-ui/SessionControlPanel.h"

#include "platform/core/SettingsStore.h"
#include "platform/input/OwnWindows.h"
#include "recording-ui/SessionControlView.h"
#include "settings-kit/RZStyle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace nembor {

namespace {

constexpr qreal cornerRadius = 14;
constexpr int bottomGap = 28;

// The bar's window: paints the rounded translucent plate and moves with a drag on its background
// (the buttons take their own presses; labels pass them on).
//
// It keeps the size its content asks for. Its place is the frame it has at its usual size, without
// a note, where the person left it. A note (or a pause's reason) makes it taller: it grows away from
// the edge of that frame that is nearer to the screen's edge beside it, upward at its usual place
// near the bottom of the screen, downward near the top, and moves as little as it must to lie whole
// inside the screen's available area, so a note is never pushed past the screen's edge. Size and
// place change in one step; when the note goes, the bar is back at its place. A bar moved while
// grown takes its place from where it was put, at the edge it grows away from there. The place
// itself lies whole inside the screen's available area: a bar dropped partly past an edge (or grown
// past it while dragged) settles at that edge when the drag ends, so its buttons stay within reach
// and the place kept for the next bar is one that bar accepts.
class ControlBarWindow : public QWidget {
public:
    ControlBarWindow() {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                       Qt::WindowDoesNotAcceptFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("sessionControlBar"));
    }

    void setView(SessionControlView* view) { view_ = view; }

    // The bar's place: the top-left corner of its frame at its usual size.
    QPoint place() const { return place_ ? place_->topLeft() : pos(); }

    // The bar's size without a note.
    QSize usualSize() const {
        if (!view_ || !layout()) return sizeHint();
        return view_->sizeHintWithoutNote().grownBy(layout()->contentsMargins() + contentsMargins());
    }

    // Puts the bar's usual frame's top-left corner at `origin` and fits it there.
    void placeAt(QPoint origin) {
        const QRect usual(origin, usualSize());
        growsDown_ = !standsLow(usual);
        place_ = usual;
        fitContent(true);
    }

    // Gives the window the size its content asks for, placed as above.
    void fitContent(bool evenIfSized = false) {
        const QSize wanted = sizeHint();
        if (!wanted.isValid()) return;
        // A hidden window hears of no move until it shows: one made while hidden counts now.
        if (!isVisible()) followMove();
        if (!evenIfSized && wanted == size() && minimumSize() == wanted && maximumSize() == wanted) return;
        if (!place_) {
            place_ = QRect(pos(), usualSize());
            growsDown_ = !standsLow(*place_);
        }
        *place_ = aligned(*place_, usualSize());
        const QScreen* shownOn = screenOf(*place_);
        if (shownOn) *place_ = keptInside(*place_, shownOn->availableGeometry());
        QRect frame = aligned(*place_, wanted);
        if (shownOn) frame = keptInside(frame, shownOn->availableGeometry());
        if (!showsNote()) place_ = frame;
        placed_ = frame;
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setGeometry(frame);
        setFixedSize(wanted);
    }

    // A content that changed while the bar was hidden is fitted before it shows.
    void setVisible(bool visible) override {
        if (visible) fitContent();
        QWidget::setVisible(visible);
    }

protected:
    bool event(QEvent* event) override {
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest) fitContent();
        return handled;
    }

    // A move the window system reports follows a frame the bar asked for (or, after one asked for
    // just before, an earlier one): only a move made here (a drag, a call) is a new place.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (!event->spontaneous()) followMove();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(plate, cornerRadius, cornerRadius);
        QColor fill = RZColor::background.resolve(this);
        fill.setAlphaF(0.92);
        painter.fillPath(path, fill);
        QColor border = RZColor::text.resolve(this);
        border.setAlphaF(0.12);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        dragOffset_ = event->globalPosition().toPoint() - pos();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragOffset_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
        move(event->globalPosition().toPoint() - *dragOffset_);
        event->accept();
    }
    // The drag ends: the bar settles at its place, inside the screen.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (dragOffset_ && event->button() == Qt::LeftButton) {
            dragOffset_.reset();
            fitContent(true);
            event->accept();
            return;
        }
        QWidget::mouseReleaseEvent(event);
    }

private:
    bool showsNote() const { return view_ && view_->showsNote(); }

    // The screen at the frame's centre, else the one it overlaps most (a frame dropped partly past
    // a screen's edge), else the primary screen.
    static const QScreen* screenOf(const QRect& frame) {
        if (const QScreen* found = QGuiApplication::screenAt(frame.center())) return found;
        const QScreen* most = nullptr;
        qint64 mostArea = 0;
        for (const QScreen* s : QGuiApplication::screens()) {
            const QRect common = s->geometry().intersected(frame);
            const qint64 shared = qint64(common.width()) * common.height();
            if (!common.isEmpty() && shared > mostArea) {
                most = s;
                mostArea = shared;
            }
        }
        return most ? most : QGuiApplication::primaryScreen();
    }

    // Whether the frame stands in the lower half of its screen's available area.
    static bool standsLow(const QRect& frame) {
        const QScreen* shownOn = screenOf(frame);
        return shownOn && frame.center().y() > shownOn->availableGeometry().center().y();
    }

    // A frame of the size at `place`: the same left edge, and the same top edge where the bar grows
    // downward, else the same bottom edge.
    QRect aligned(const QRect& place, QSize size) const {
        QRect frame(place.topLeft(), size);
        if (!growsDown_) frame.moveBottom(place.bottom());
        return frame;
    }

    // Takes the bar's place from the frame it was moved to, unless that is the frame it gave itself.
    void followMove() {
        const QRect now = geometry();
        if (!placed_ || now == *placed_) return;
        growsDown_ = !standsLow(now);
        place_ = aligned(now, place_ ? place_->size() : now.size());
        placed_ = now;
    }

    // The frame moved into `area` (its top and left edges win when it is larger).
    static QRect keptInside(QRect frame, const QRect& area) {
        if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
        if (frame.top() < area.top()) frame.moveTop(area.top());
        if (frame.right() > area.right()) frame.moveRight(area.right());
        if (frame.left() < area.left()) frame.moveLeft(area.left());
        return frame;
    }

    SessionControlView* view_ = nullptr;
    std::optional<QRect> place_;  // the frame at the usual size, where the person left the bar
    std::optional<QRect> placed_; // the frame the bar last gave itself
    bool growsDown_ = false;
    std::optional<QPoint> dragOffset_;
};

bool liesInside(const QRectF& inner, const QRectF& outer) {
    return inner.left() >= outer.left() && inner.top() >= outer.top() && inner.right() <= outer.right() &&
           inner.bottom() <= outer.bottom();
}

} // namespace

QString pointText(QPoint point) {
    return QStringLiteral("{%1, %2}").arg(point.x()).arg(point.y());
}

std::optional<QPoint> pointFromText(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*\{\s*([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*,\s*)"
                       R"(([-+]?[0-9]*\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\s*\}\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const double x = match.captured(1).toDouble();
    const double y = match.captured(2).toDouble();
    constexpr double limit = 1.0e9; // far outside any screen, still an int
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > limit || std::abs(y) > limit)
        return std::nullopt;
    return QPoint(qRound(x), qRound(y));
}

SessionControlPanel::SessionControlPanel(SessionControls& controls, QScreen* screen, SettingsStore& settings)
    : settings_(settings) {
    auto window = std::make_unique<ControlBarWindow>();
    ControlBarWindow* bar = window.get();
    window_ = std::move(window);
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSizeConstraint(QLayout::SetNoConstraint); // the window sizes itself (fitContent)
    view_ = new SessionControlView(controls, bar);
    layout->addWidget(view_);
    bar->setView(view_);
    bar->placeAt(initialOrigin(settings_, screen, bar->usualSize()));
    //: Title of the floating session control bar
    window_->setWindowTitle(QCoreApplication::translate("SessionControlView", "Recording Controls"));
    window_->setAccessibleName(window_->windowTitle());
}

SessionControlPanel::~SessionControlPanel() {
    if (const WId id = window_->internalWinId()) OwnWindows::remove(std::uint32_t(id));
}

QWidget* SessionControlPanel::window() const {
    return window_.get();
}

// While shown, the bar's window is one of ours: presses on its buttons are no clicks of the
// session (no guide step, no click in the recording's pointer log).
void SessionControlPanel::show() {
    window_->show();
    window_->raise();
    OwnWindows::add(std::uint32_t(window_->winId()));
}

void SessionControlPanel::hide() {
    settings_.setText(originKey, pointText(static_cast<ControlBarWindow*>(window_.get())->place()));
    OwnWindows::remove(std::uint32_t(window_->winId()));
    window_->hide();
}

std::optional<QRectF> SessionControlPanel::visibleFrame() const {
    if (!window_->isVisible()) return std::nullopt;
    return QRectF(window_->frameGeometry());
}

QPoint SessionControlPanel::initialOrigin(const std::optional<QString>& stored,
                                          const std::vector<QRect>& availableAreas,
                                          const std::optional<QRect>& sessionArea, QSize barSize) {
    if (stored) {
        if (const std::optional<QPoint> point = pointFromText(*stored)) {
            const QRectF bar{QPointF(*point), QSizeF(barSize)};
            for (const QRect& area : availableAreas)
                if (liesInside(bar, QRectF(area))) return *point;
        }
    }
    if (!sessionArea) return {};
    const QRectF area(*sessionArea);
    const double x = area.center().x() - barSize.width() * 0.5;
    const double y = area.bottom() - bottomGap - barSize.height();
    return QPoint(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

QPoint SessionControlPanel::initialOrigin(const SettingsStore& settings, QScreen* screen, QSize barSize) {
    std::vector<QRect> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* s : screens)
        areas.push_back(s->availableGeometry());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen && !screens.isEmpty()) screen = screens.constFirst();
    std::optional<QRect> sessionArea;
    if (screen) sessionArea = screen->availableGeometry();
    return initialOrigin(settings.textValue(originKey), areas, sessionArea, barSize);
}

} // namespace nembor
