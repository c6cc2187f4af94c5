#include "platform/capture/TestPatternWindow.h"

#include "platform/capture/XcbSupport.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace nembor {

struct TestPatternWindow::State {
    xcb::Display display;
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    QSize size;
    std::mutex drawing; // guards the connection between the owner and the animation thread
    std::thread animation;
    std::atomic<bool> animating{false};
    std::atomic<std::int64_t> steps{0};

    void draw(int step) {
        std::lock_guard lock(drawing);
        xcb_connection_t* c = display.connection.get();
        const std::uint32_t above = XCB_STACK_MODE_ABOVE; // in front of any other test's window
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        const std::uint32_t colour = std::uint32_t((step * 37) % 256) << 16 |
                                     std::uint32_t((step * 91) % 256) << 8 |
                                     std::uint32_t((255 - step * 53 % 256) & 0xff);
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &colour);
        xcb_rectangle_t whole{0, 0, std::uint16_t(size.width()), std::uint16_t(size.height())};
        xcb_poly_fill_rectangle(c, window, gc, 1, &whole);
        const std::uint32_t white = 0xffffff;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &white);
        const int bar = std::max(8, size.width() / 16);
        xcb_rectangle_t moving{std::int16_t((step * 7) % std::max(1, size.width() - bar)), 0,
                               std::uint16_t(bar), std::uint16_t(size.height())};
        xcb_poly_fill_rectangle(c, window, gc, 1, &moving);
        xcb::Reply<xcb_get_input_focus_reply_t> sync(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        ++steps;
    }
    void stopAnimation() {
        animating = false;
        if (animation.joinable()) animation.join();
    }
};

TestPatternWindow::TestPatternWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

TestPatternWindow::~TestPatternWindow() {
    state_->stopAnimation();
    if (xcb_connection_t* c = state_->display.connection.get()) {
        xcb_destroy_window(c, state_->window);
        xcb_flush(c);
    }
}

std::expected<std::unique_ptr<TestPatternWindow>, CaptureError>
TestPatternWindow::open(QRect frame, const QString& title, std::optional<std::int64_t> owner) {
    auto display = xcb::open();
    if (!display) return std::unexpected(display.error());
    auto state = std::make_unique<State>();
    state->display = std::move(*display);
    state->size = frame.size();
    xcb_connection_t* c = state->display.connection.get();
    state->window = xcb_generate_id(c);
    const std::uint32_t values[] = {0x000000, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, state->window, state->display.root, std::int16_t(frame.x()),
                      std::int16_t(frame.y()), std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, state->display.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const QByteArray name = title.toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, state->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(name.size()), name.constData());
    const char wmClass[] = "nembor-test-pattern\0NemborTestPattern";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, state->window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    const std::uint32_t pid = std::uint32_t(owner.value_or(getppid()));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, state->window, xcb::atom(c, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    state->gc = xcb_generate_id(c);
    xcb_create_gc(c, state->gc, state->window, 0, nullptr);
    xcb_map_window(c, state->window);
    xcb_flush(c);
    // Wait until the server has mapped it (no window manager needed).
    for (int i = 0; i < 200; ++i) {
        xcb::Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, state->window), nullptr));
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto window = std::unique_ptr<TestPatternWindow>(new TestPatternWindow(std::move(state)));
    window->draw(0);
    return window;
}

std::uint32_t TestPatternWindow::id() const {
    return state_->window;
}

void TestPatternWindow::draw(int step) {
    state_->draw(step);
}

void TestPatternWindow::moveTo(QPoint topLeft) {
    State& s = *state_;
    std::lock_guard lock(s.drawing);
    const std::uint32_t position[] = {std::uint32_t(topLeft.x()), std::uint32_t(topLeft.y())};
    xcb_configure_window(s.display.connection.get(), s.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         position);
    xcb_flush(s.display.connection.get());
}

void TestPatternWindow::animate(int framesPerSecond) {
    State& s = *state_;
    s.stopAnimation();
    if (framesPerSecond <= 0) return;
    s.animating = true;
    s.animation = std::thread([&s, framesPerSecond] {
        const auto interval = std::chrono::nanoseconds(1'000'000'000 / framesPerSecond);
        auto next = std::chrono::steady_clock::now();
        int step = 1;
        while (s.animating.load()) {
            s.draw(step++);
            next += interval;
            std::this_thread::sleep_until(next);
        }
    });
}

std::int64_t TestPatternWindow::stepsDrawn() const {
    return state_->steps.load();
}

} // namespace nembor
