#include "inspector/ZoomAreaPicker.h"

#include "editor/EditorModel.h"
#include "platform/media/MovieImageGenerator.h"
#include "render/ZoomSegment.h"

#include <QFutureWatcher>
#include <QHash>
#include <QPair>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace nembor {

double zoomPictureMoment(const ZoomEdit& zoom, double depth, double speed) {
    const double ramp = ZoomSegment::timing(depth, speed).ramp;
    return zoom.start + std::min((zoom.end - zoom.start) * 0.5, ramp);
}

double zoomPictureAspect(int pixelWidth, int pixelHeight) {
    return double(pixelWidth) / std::max(double(pixelHeight), 1.0);
}

QSizeF zoomDragHold(QPointF start, QSizeF size, const std::optional<QRectF>& area) {
    if (!area || !area->contains(start)) return {0, 0};
    const double w = std::max(size.width(), 1.0);
    const double h = std::max(size.height(), 1.0);
    return {start.x() / w - area->center().x() / size.width(),
            start.y() / h - area->center().y() / size.height()};
}

FocusPoint zoomDragFocus(QPointF pointer, QSizeF size, QSizeF hold) {
    const double w = std::max(size.width(), 1.0);
    const double h = std::max(size.height(), 1.0);
    return {std::clamp(pointer.x() / w - hold.width(), 0.0, 1.0),
            std::clamp(pointer.y() / h - hold.height(), 0.0, 1.0)};
}

// ---- The loader ----------------------------------------------------------------------------------

// The open decoder, used by one job at a time, and the newest request's generation, which a
// running decode checks between frames so that it stops once a newer moment was asked for.
struct ZoomFrameLoader::Decoder {
    std::unique_ptr<MovieImageGenerator> generator;
    std::atomic<std::uint64_t> newest{0};
};

namespace {

// Opening a large recording's decoder costs far more than one picture, and the selected-zoom
// section comes and goes with the selection: a loader that goes while idle parks its decoder here
// for the next loader of the same recording and size.
using ParkedDecoders = QHash<QPair<QString, int>, std::shared_ptr<void>>;
ParkedDecoders& parkedDecoders() {
    static ParkedDecoders parked;
    return parked;
}

} // namespace

ZoomFrameLoader::ZoomFrameLoader(QString recording, int maximumSize, QObject* parent)
    : QObject(parent), recording_(std::move(recording)), maximumSize_(maximumSize) {
    if (auto parked = parkedDecoders().take({recording_, maximumSize_}))
        decoder_ = std::static_pointer_cast<Decoder>(parked);
    else
        decoder_ = std::make_shared<Decoder>();
}

ZoomFrameLoader::~ZoomFrameLoader() {
    decoder_->newest.store(0, std::memory_order_relaxed); // a decode still running stops
    if (!running_ && decoder_->generator) {
        parkedDecoders().clear(); // one at a time: the newest recording is the likely next one
        parkedDecoders().insert({recording_, maximumSize_}, decoder_);
    }
}

void ZoomFrameLoader::request(double seconds) {
    ++generation_;
    decoder_->newest.store(generation_, std::memory_order_relaxed);
    if (running_) {
        waiting_ = std::pair{seconds, generation_};
        return;
    }
    start(seconds, generation_);
}

void ZoomFrameLoader::start(double seconds, std::uint64_t generation) {
    running_ = true;
    using Result = std::optional<QImage>;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, seconds, generation] {
        watcher->deleteLater();
        running_ = false;
        const Result image = watcher->result();
        if (generation == generation_) Q_EMIT loaded(seconds, image);
        if (waiting_) {
            const auto [next, nextGeneration] = *waiting_;
            waiting_.reset();
            if (nextGeneration == generation_) start(next, nextGeneration);
        }
    });
    watcher->setFuture(QtConcurrent::run([decoder = decoder_, recording = recording_, size = maximumSize_,
                                          seconds, generation]() -> Result {
        const auto replaced = [&decoder, generation] {
            return decoder->newest.load(std::memory_order_relaxed) != generation;
        };
        if (replaced()) return std::nullopt;
        if (!decoder->generator) {
            // The exact frame: no tolerance before or after the time.
            auto opened =
                MovieImageGenerator::open(recording, MovieImageGeneratorSettings{QSize(size, size), 0, true});
            if (!opened) return std::nullopt;
            decoder->generator = std::move(*opened);
        }
        decoder->generator->setStopCheck(replaced);
        auto frame = decoder->generator->imageAt(seconds);
        decoder->generator->setStopCheck({});
        if (!frame) {
            if (!replaced()) decoder->generator.reset(); // a damaged spot: start afresh next time
            return std::nullopt;
        }
        return std::move(frame->image);
    }));
}

// ---- The picker ----------------------------------------------------------------------------------

ZoomAreaPicker::ZoomAreaPicker(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), loader_(new ZoomFrameLoader(model.source(), 640, this)) {
    setObjectName(QStringLiteral("zoomAreaPicker"));
    setAccessibleName(tr("Zoom area"));
    setToolTip(QString());
    setCursor(Qt::OpenHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(loader_, &ZoomFrameLoader::loaded, this, [this](double, const std::optional<QImage>& image) {
        image_ = image;
        scaled_ = QImage();
        update();
        Q_EMIT pictureShown();
    });
}

void ZoomAreaPicker::setZoom(const ZoomEdit& zoom) {
    zoom_ = zoom;
    const double moment = zoomPictureMoment(zoom, model_.style().zoomDepth, model_.style().zoomSpeed);
    if (moment_ != moment) {
        moment_ = moment;
        loader_->request(moment);
    }
    update();
}

int ZoomAreaPicker::heightForWidth(int width) const {
    const auto& project = model_.file().project;
    return int(std::lround(width / zoomPictureAspect(project.pixelWidth, project.pixelHeight)));
}

QSize ZoomAreaPicker::sizeHint() const {
    return {268, heightForWidth(268)};
}

std::optional<QRectF> ZoomAreaPicker::drawnArea() const {
    const auto viewport = model_.zoomViewport(zoom_);
    if (!viewport) return std::nullopt;
    const double W = width();
    const double H = height();
    return QRectF(viewport->x() * W, viewport->y() * H, viewport->width() * W, viewport->height() * H);
}

void ZoomAreaPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF whole(rect());
    QPainterPath clip;
    clip.addRoundedRect(whole, 6, 6);
    painter.setClipPath(clip);
    if (image_) {
        if (scaled_.size() != size())
            scaled_ = image_->scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(0, 0, scaled_);
    } else {
        QColor faint = palette().color(QPalette::PlaceholderText);
        faint.setAlphaF(0.12f);
        painter.fillRect(whole, faint);
    }
    const auto area = drawnArea();
    if (!area) return;
    QPainterPath dimming;
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(whole);
    dimming.addRect(*area);
    painter.fillPath(dimming, QColor(0, 0, 0, int(0.45 * 255)));
    // The frame: a soft dark edge under a white line drawn inside the area's border.
    const QRectF inside = area->adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, int(0.4 * 255 / 2)), 4));
    painter.drawRoundedRect(inside, 3, 3);
    painter.setPen(QPen(QColor(0, 0, 0, int(0.4 * 255)), 3));
    painter.drawRoundedRect(inside, 3, 3);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRoundedRect(inside, 3, 3);
}

void ZoomAreaPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragStart_ = event->position();
    hold_.reset();
    model_.startOwnUndoStep();
    setCursor(Qt::ClosedHandCursor);
    dragTo(event->position());
}

void ZoomAreaPicker::mouseMoveEvent(QMouseEvent* event) {
    if (dragStart_) dragTo(event->position());
}

void ZoomAreaPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragStart_.reset();
    hold_.reset();
    setCursor(Qt::OpenHandCursor);
}

void ZoomAreaPicker::dragTo(QPointF pointer) {
    const QSizeF size(width(), height());
    if (!hold_) hold_ = zoomDragHold(*dragStart_, size, drawnArea());
    ZoomEdit changed = zoom_;
    changed.focus = zoomDragFocus(pointer, size, *hold_);
    model_.updateZoom(changed);
}

} // namespace nembor
