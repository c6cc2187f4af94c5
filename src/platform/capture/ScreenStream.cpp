#include "platform/capture/ScreenStream.h"

#include "platform/capture/DesktopComposer.h"
#include "platform/capture/XcbSupport.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/CompositingManager.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPainter>

#include <sys/shm.h>

#include <cmath>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(captureLog, "nembor.capture")

namespace nembor {

namespace {

QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Capture", text, comment);
}

using xcb::attachSegment;
using xcb::Segment;

// The capture buffers a stream hands out in its frames. Frames may outlive the stream: the pool
// lives as long as its last frame, and then detaches its segments from this process (the X server
// detaches them itself when the stream's connection closes).
struct SegmentPool {
    std::mutex mutex; // guards busy
    std::vector<Segment> segments;
    std::vector<bool> busy;

    ~SegmentPool() {
        for (Segment& s : segments)
            shmdt(s.address);
    }
    std::optional<std::size_t> acquire() {
        std::lock_guard lock(mutex);
        for (std::size_t i = 0; i < busy.size(); ++i)
            if (!busy[i]) {
                busy[i] = true;
                return i;
            }
        return std::nullopt;
    }
    void release(std::size_t i) {
        std::lock_guard lock(mutex);
        busy[i] = false;
    }
};

} // namespace

struct ScreenStream::State {
    ScreenStreamSource source;
    ScreenStreamConfiguration configuration;
    FrameHandler onFrame;
    StopHandler onStop;

    xcb::Display display;
    std::shared_ptr<SegmentPool> pool;
    std::optional<Segment> scratch; // the source at its own size, when it is scaled
    std::uint8_t damageEvent = 0;
    xcb_damage_damage_t damage = 0;
    xcb_pixmap_t pixmap = 0; // a window's Composite pixmap
    QSize sourceSize;        // pixels of the display area or the window
    // A display's pictures without this application's windows; none without Composite.
    std::unique_ptr<DesktopComposer> composer;
    std::optional<bool> leavingOut; // whether the last picture was composed, for the log

    // What the events said since the last picture (capture thread).
    bool dirty = true; // the first tick always takes a picture
    // When the screen first changed after the last picture, from the X server's time of the
    // change, when the server's clock is ours; unknown when the change came some other way.
    std::optional<double> changedAt;
    bool serverClockNoted = false;
    bool resized = false;    // the recorded window changed its size
    bool windowGone = false; // the recorded window was closed

    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::unique_ptr<CaptureTicks> ticks; // made with the stream, before any thread

    bool isWindow() const { return source.kind == ScreenStreamSource::Kind::window; }
    std::size_t frameBytes() const {
        return std::size_t(configuration.width) * std::size_t(configuration.height) * 4;
    }

    std::expected<void, CaptureError> setUp();
    void tearDown();
    bool nameWindowPixmap();
    void run();
    // Takes one event of the connection.
    void take(const xcb_generic_event_t* event);
    void changed(std::optional<double> at) {
        if (!dirty) changedAt = at;
        dirty = true;
    }
    // Reads the source into the buffer; false when the source is gone.
    bool grab(std::uint8_t* target, const Segment& segment);
    void noteWay(bool composing);
    void lost(const CaptureError& error) {
        if (!stopRequested.load() && onStop) onStop(error);
    }
};

std::expected<void, CaptureError> ScreenStream::State::setUp() {
    auto opened = xcb::open();
    if (!opened) return std::unexpected(opened.error());
    display = std::move(*opened);
    xcb_connection_t* c = display.connection.get();
    if (auto probed = xcb::probeExtensions(c); !probed) return std::unexpected(probed.error());
    damageEvent = xcb_get_extension_data(c, &xcb_damage_id)->first_event;

    const bool composite = xcb::hasComposite(c);
    xcb_drawable_t drawable = display.root;
    if (isWindow()) {
        if (!composite) return std::unexpected(xcb::compositeMissing());
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, source.id, XCB_CW_EVENT_MASK, &mask);
        xcb_composite_redirect_window(c, source.id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        if (!nameWindowPixmap())
            return std::unexpected(CaptureError{tr("The window could not be recorded. It may have closed.",
                                                   "Screen capture: window gone at start")});
        drawable = source.id;
    } else {
        sourceSize = source.frame.size();
        if (sourceSize.isEmpty())
            sourceSize = QSize(display.screen->width_in_pixels, display.screen->height_in_pixels);
        if (composite)
            composer = std::make_unique<DesktopComposer>(
                c, display.root, QRect(source.frame.topLeft(), sourceSize), hasCompositingManager());
        else
            qCWarning(captureLog) << "the X server has no Composite extension: display" << source.id
                                  << "is recorded as shown, this application's own windows included";
    }
    damage = xcb_generate_id(c);
    xcb::Reply<xcb_generic_error_t> error(xcb_request_check(
        c, xcb_damage_create_checked(c, damage, drawable, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY)));
    if (error)
        return std::unexpected(CaptureError{tr("The screen's changes could not be followed for recording.",
                                               "Screen capture: XDamage failed")});

    pool = std::make_shared<SegmentPool>();
    for (int i = 0; i < std::max(1, configuration.queueDepth); ++i) {
        auto segment = attachSegment(c, frameBytes());
        if (!segment) return std::unexpected(segment.error());
        pool->segments.push_back(*segment);
        pool->busy.push_back(false);
    }
    return {};
}

bool ScreenStream::State::nameWindowPixmap() {
    xcb_connection_t* c = display.connection.get();
    if (pixmap) xcb_free_pixmap(c, pixmap);
    pixmap = 0;
    xcb::Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, source.id), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0) return false;
    const xcb_pixmap_t named = xcb_generate_id(c);
    xcb::Reply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, source.id, named)));
    if (error) return false;
    pixmap = named;
    sourceSize = QSize(geometry->width, geometry->height);
    return true;
}

void ScreenStream::State::tearDown() {
    xcb_connection_t* c = display.connection.get();
    if (!c) return;
    composer.reset();
    leavingOut.reset();
    if (damage) xcb_damage_destroy(c, damage);
    if (pixmap) xcb_free_pixmap(c, pixmap);
    if (isWindow()) xcb_composite_unredirect_window(c, source.id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    if (pool)
        for (const Segment& s : pool->segments)
            xcb_shm_detach(c, s.xid);
    if (scratch) {
        xcb::detachSegment(c, *scratch);
        scratch.reset();
    }
    xcb_flush(c);
    damage = 0;
    pixmap = 0;
    display = {};
}

void ScreenStream::State::noteWay(bool composing) {
    if (leavingOut == composing) return;
    leavingOut = composing;
    if (composing)
        qCInfo(captureLog) << "display" << source.id
                           << "is composed from the other windows' Composite pixmaps,"
                           << composer->ownWindowCount() << "of this application's windows left out";
    else
        qCInfo(captureLog) << "display" << source.id
                           << "is read as shown: none of this application's windows is on it";
}

bool ScreenStream::State::grab(std::uint8_t* target, const Segment& segment) {
    xcb_connection_t* c = display.connection.get();
    const xcb_drawable_t drawable = isWindow() ? pixmap : display.root;
    const QPoint from = isWindow() ? QPoint(0, 0) : source.frame.topLeft();
    const QSize out(configuration.width, configuration.height);
    // Our windows are taken out of the picture once it is read: the events read along with it say
    // where they stood up to that moment, also while they move.
    const auto leaveOutOwnWindows = [&](QImage& picture) {
        if (!composer) return true;
        while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_queued_event(c)})
            take(event.get());
        const bool composing = composer->leavesOutOwnWindows();
        noteWay(composing);
        return !composing || composer->repair(picture);
    };
    // A source at most one pixel larger (an odd side made even) is cropped, not scaled.
    const bool direct = sourceSize.width() - out.width() >= 0 && sourceSize.width() - out.width() <= 1 &&
                        sourceSize.height() - out.height() >= 0 && sourceSize.height() - out.height() <= 1;
    if (direct) {
        if (!xcb::readImage(c, drawable, QRect(from, out), segment)) return false;
        QImage canvas(target, out.width(), out.height(), out.width() * 4, QImage::Format_RGB32);
        return leaveOutOwnWindows(canvas);
    }
    const std::size_t needed = std::size_t(sourceSize.width()) * std::size_t(sourceSize.height()) * 4;
    if (!scratch || scratch->size < needed) {
        if (scratch) {
            xcb::detachSegment(c, *scratch);
            scratch.reset();
        }
        auto made = attachSegment(c, needed);
        if (!made) return false;
        scratch = *made;
    }
    if (!xcb::readImage(c, drawable, QRect(from, sourceSize), *scratch)) return false;
    QImage picture(scratch->address, sourceSize.width(), sourceSize.height(), sourceSize.width() * 4,
                   QImage::Format_RGB32);
    if (!leaveOutOwnWindows(picture)) return false;
    QImage frame(target, out.width(), out.height(), out.width() * 4, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = sourceSize.scaled(out, Qt::KeepAspectRatio);
    painter.drawImage(
        QRect(QPoint((out.width() - fitted.width()) / 2, (out.height() - fitted.height()) / 2), fitted),
        picture);
    return true;
}

void ScreenStream::State::take(const xcb_generic_event_t* event) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (composer && composer->handle(event)) {
        changed(std::nullopt);
    } else if (type == damageEvent + XCB_DAMAGE_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        const auto at = CaptureTicks::fromServerTime(notify->timestamp, monotonicSeconds());
        if (!at && !serverClockNoted) {
            serverClockNoted = true;
            qCInfo(captureLog) << "the X server's times are not on the capture clock: ticks passed "
                                  "over count as changed once a change is seen";
        }
        changed(at);
    } else if (isWindow() && type == XCB_CONFIGURE_NOTIFY) {
        resized = true;
        changed(std::nullopt);
    } else if (isWindow() && (type == XCB_DESTROY_NOTIFY || type == XCB_UNMAP_NOTIFY)) {
        windowGone = true;
    }
}

void ScreenStream::State::run() {
    xcb_connection_t* c = display.connection.get();
    dirty = true;
    changedAt.reset();
    serverClockNoted = false;
    resized = false;
    windowGone = false;
    const auto windowClosed = [] {
        return CaptureError{tr("The recorded window was closed.", "Screen capture: the window went away")};
    };
    while (!stopRequested.load()) {
        const double wait = ticks->nextTime() - monotonicSeconds();
        if (wait > 0) {
            timespec span{std::time_t(wait), long((wait - std::floor(wait)) * 1e9)};
            nanosleep(&span, nullptr);
        }
        if (stopRequested.load()) break;
        resized = false;
        while (xcb::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            take(event.get());
            if (windowGone) {
                lost(windowClosed());
                return;
            }
        }
        if (xcb_connection_has_error(c)) {
            lost(CaptureError{
                tr("The connection to the X server was lost.", "Screen capture: X server gone")});
            return;
        }
        if (resized && isWindow() && !nameWindowPixmap()) {
            lost(windowClosed());
            return;
        }
        // The tick this look falls in. A look held up past its tick (a busy machine, a slow grab)
        // takes the screen as it is now, so its picture belongs to the tick it is taken in; the
        // ticks passed over are counted, as changed pictures not taken if the screen changed.
        const double time = ticks->begin(monotonicSeconds(), dirty, changedAt);
        if (!dirty) {
            ticks->end(CaptureTicks::Outcome::unchanged);
            continue;
        }
        const auto index = pool->acquire();
        if (!index) {
            // Every buffer is still held downstream; the next tick tries again.
            ticks->end(CaptureTicks::Outcome::noBuffer);
            continue;
        }
        // Subtract first: a change made while the picture is read is seen at the next tick (also
        // when the events that say so are taken while it is read).
        xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
        dirty = false;
        changedAt.reset();
        const Segment& segment = pool->segments[*index];
        const double readAt = monotonicSeconds();
        if (!grab(segment.address, segment)) {
            pool->release(*index);
            if (isWindow())
                lost(windowClosed());
            else
                lost(CaptureError{tr("The display could not be read.", "Screen capture: grab failed")});
            return;
        }
        ScreenFrame frame;
        frame.bytes = segment.address;
        frame.width = configuration.width;
        frame.height = configuration.height;
        frame.bytesPerLine = configuration.width * 4;
        frame.time = time;
        frame.readAt = readAt;
        frame.status = FrameStatus::complete;
        std::shared_ptr<SegmentPool> owner = pool;
        const std::size_t i = *index;
        frame.storage =
            std::shared_ptr<const void>(segment.address, [owner, i](const void*) { owner->release(i); });
        ticks->end(CaptureTicks::Outcome::picture);
        onFrame(std::move(frame));
    }
}

ScreenStream::ScreenStream(std::unique_ptr<State> state) : state_(std::move(state)) {}

ScreenStream::~ScreenStream() {
    stop();
}

std::expected<std::unique_ptr<ScreenStream>, CaptureError>
ScreenStream::make(const ScreenStreamSource& source, const ScreenStreamConfiguration& configuration,
                   FrameHandler onFrame, StopHandler onStop) {
    if (configuration.width < 2 || configuration.height < 2 || configuration.width > 16384 ||
        configuration.height > 16384 || configuration.framesPerSecond < 1 ||
        configuration.framesPerSecond > 1000)
        return std::unexpected(
            CaptureError{tr("The screen cannot be recorded at the size or frame rate asked for.",
                            "Screen capture: bad settings")});
    auto state = std::make_unique<State>();
    state->source = source;
    state->configuration = configuration;
    state->onFrame = std::move(onFrame);
    state->onStop = std::move(onStop);
    state->ticks = std::make_unique<CaptureTicks>(configuration.framesPerSecond);
    return std::unique_ptr<ScreenStream>(new ScreenStream(std::move(state)));
}

std::expected<void, CaptureError> ScreenStream::start() {
    State& s = *state_;
    stop();
    s.stopRequested = false;
    s.ticks->restartClock();
    if (auto ready = s.setUp(); !ready) {
        s.tearDown();
        return ready;
    }
    qCDebug(captureLog) << "capturing" << (s.isWindow() ? "window" : "display") << s.source.id << "at"
                        << s.configuration.width << "x" << s.configuration.height
                        << s.configuration.framesPerSecond << "fps";
    s.thread = std::thread([&s] { s.run(); });
    pthread_setname_np(s.thread.native_handle(), "screen-capture");
    return {};
}

void ScreenStream::stop() {
    State& s = *state_;
    s.stopRequested = true;
    if (s.thread.joinable()) s.thread.join();
    s.tearDown();
}

ScreenStreamStatistics ScreenStream::statistics() const {
    return state_->ticks->statistics();
}

} // namespace nembor
