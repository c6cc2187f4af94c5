#include "recording/StepFlight.h"

#include "platform/core/MonotonicClock.h"
#include "platform/gui/DesktopAppearance.h"
#include "platform/widgets/OverlayPanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// Owns the running flights; a finished flight is released once the event loop is back.
std::vector<std::shared_ptr<StepFlight>>& flights() {
    static std::vector<std::shared_ptr<StepFlight>> list;
    return list;
}

std::vector<QRectF> desktopScreens() {
    std::vector<QRectF> out;
    for (QScreen* screen : QGuiApplication::screens())
        out.emplace_back(screen->geometry());
    return out;
}

std::optional<QRectF> primaryScreen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return QRectF(screen->geometry());
    return std::nullopt;
}

double backingScale(const QRectF& screenFrame) {
    for (QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()) == screenFrame) return screen->devicePixelRatio();
    return 1;
}

int refreshInterval(const QRectF& screenFrame) {
    double rate = 60;
    for (QScreen* screen : QGuiApplication::screens())
        if (QRectF(screen->geometry()) == screenFrame && screen->refreshRate() > 1)
            rate = screen->refreshRate();
    return std::max(1, int(std::lround(1000.0 / rate)));
}

} // namespace

StepFlight::Environment& StepFlight::environment() {
    static Environment env{&monotonicSeconds, &DesktopAppearance::prefersReducedMotion,
                           &OverlayPanel::canShow, &desktopScreens, &primaryScreen};
    return env;
}

std::vector<StepFlight*> StepFlight::active() {
    std::vector<StepFlight*> out;
    for (const auto& flight : flights())
        out.push_back(flight.get());
    return out;
}

void StepFlight::start(CaptureAnimationStyle style, const QImage& picture,
                       const std::optional<QRectF>& controlBar, const QRectF& area) {
    if (style == CaptureAnimationStyle::standard) return;
    Environment& env = environment();
    const auto placed = makeStepFlightScene(area, controlBar, env.screens(), env.mainScreen());
    if (!placed) return;
    if (!env.canShowOverlays()) return;
    const bool reduced = env.reducedMotion();

    for (StepFlight* earlier : active()) {
        if (earlier->timeline_.hasLanded() ||
            (earlier->lastFrame_ && earlier->lastFrame_->phase == StepFlightTimeline::Phase::done))
            continue;
        earlier->timeline_.landNow();
        earlier->advance();
    }

    const CaptureAnimationScene& scene = placed->scene;
    const QRectF bounds(0, 0, placed->screen.width(), placed->screen.height());
    const QRect canvas = scene.source.united(scene.card)
                             .adjusted(-canvasMargin, -canvasMargin, canvasMargin, canvasMargin)
                             .intersected(bounds)
                             .toAlignedRect();
    const double points = std::max(1.0, double(canvas.width()) * double(canvas.height()));
    const double scale =
        std::max(1.0, std::min(std::sqrt(maxCanvasPixels / points), backingScale(placed->screen)));

    std::shared_ptr<StepFlight> flight(
        new StepFlight(picture, StepFlightTimeline(style, scene, reduced), canvas, scale, placed->screen));
    flights().push_back(flight);
    flight->start_ = env.clock();
    flight->advance();
    if (flight->lastFrame_ && flight->lastFrame_->phase == StepFlightTimeline::Phase::done) return;
    flight->panel_->show();
    StepFlight* raw = flight.get();
    QObject::connect(flight->link_.get(), &QTimer::timeout, [raw] { raw->tick(); });
    flight->link_->start(refreshInterval(placed->screen));
}

StepFlight::StepFlight(const QImage& picture, StepFlightTimeline timeline, QRect canvas, double scale,
                       const QRectF& screen)
    : picture_(picture), timeline_(std::move(timeline)), canvas_(canvas), scale_(scale),
      panel_(std::make_unique<OverlayPanel>(canvas.translated(screen.topLeft().toPoint()))),
      link_(std::make_unique<QTimer>()) {
    link_->setTimerType(Qt::PreciseTimer);
}

StepFlight::~StepFlight() = default;

void StepFlight::tick() {
    advance();
}

void StepFlight::advance() {
    if (lastFrame_ && lastFrame_->phase == StepFlightTimeline::Phase::done) return;
    lastFrame_ = timeline_.frame(environment().clock() - start_);
    if (lastFrame_->phase == StepFlightTimeline::Phase::done)
        finish();
    else
        draw(lastFrame_->layers);
}

void StepFlight::draw(const std::vector<AnimationLayer>& layers) {
    auto context = makeBitmapContext(canvas_.width(), canvas_.height(), scale_);
    if (!context) return;
    QPainter painter;
    context->begin(painter);
    painter.translate(-canvas_.x(), -canvas_.y());
    AnimationLayer::draw(layers, picture_, painter, scale_);
    painter.end();
    panel_->setPicture(context->image);
}

void StepFlight::finish() {
    link_->stop();
    panel_->hide();
    auto& list = flights();
    const auto found = std::ranges::find_if(list, [this](const auto& f) { return f.get() == this; });
    if (found == list.end()) return;
    // The timer that called us may still be on the stack: release the flight later.
    std::shared_ptr<StepFlight> keep = *found;
    list.erase(found);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [keep] {}, Qt::QueuedConnection);
}

} // namespace nembor
