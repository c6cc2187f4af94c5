#pragma once

// A plain X window that shows a moving pattern, for the capture tests and benchmarks: something
// on screen that changes at a known rate. It draws with core X requests on a thread of its own.
//
// Threads: open, animate and close belong to one owning thread.

#include "platform/capture/CaptureError.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace nembor {

class TestPatternWindow {
public:
    // Maps a window at the frame given (root pixels) and waits until it is viewable. The window
    // says it belongs to process `owner` (by default this process's parent, so that a capture made
    // in this process does not take it for one of its own windows).
    static std::expected<std::unique_ptr<TestPatternWindow>, CaptureError>
    open(QRect frame, const QString& title, std::optional<std::int64_t> owner = std::nullopt);
    ~TestPatternWindow();
    TestPatternWindow(const TestPatternWindow&) = delete;
    TestPatternWindow& operator=(const TestPatternWindow&) = delete;

    std::uint32_t id() const;
    // Raises the window and draws step n of the pattern now: a colour of its own for the whole
    // window with a moving bar.
    void draw(int step);
    // Moves the window's top-left corner to a point of the root window (through the window manager
    // when one runs).
    void moveTo(QPoint topLeft);
    // Draws a new step `framesPerSecond` times a second until stopped (0 stops).
    void animate(int framesPerSecond);
    std::int64_t stepsDrawn() const;

    struct State;

private:
    explicit TestPatternWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
