#pragma once

// What the input layer reports: pointer and key events in the global display space (pixels,
// origin at the top-left corner of the X screen, y downward), each with its time in seconds of
// the host clock (uptimeSeconds).
//
// Plain values; any thread.

#include <QPointF>
#include <QString>

#include <cstdint>

namespace nembor {

// Why an input facility could not start: a sentence for the user.
struct InputError {
    QString message;
};

// Seconds of the host clock that every capture time uses: the monotonic clock, which stops while
// the computer sleeps. Any thread.
double uptimeSeconds();

// Modifier keys held at a key press. `option` is Alt, `command` is Super.
struct HeldModifiers {
    bool control = false;
    bool option = false;
    bool shift = false;
    bool command = false;

    bool operator==(const HeldModifiers&) const = default;
};

struct PointerEvent {
    enum class Action { press, release, motion, scroll };

    Action action = Action::motion;
    int button = 0;           // X button number for press and release: 1 left, 2 middle, 3 right, 8, 9 ...
    QPointF location;         // the pointer's position when the event was read
    double time = 0;          // uptimeSeconds of the event
    bool synthetic = false;   // posted by a program (XTest), not by a device
    bool onOwnWindow = false; // the pointer is over one of this process's own windows (OwnWindows)
};

struct KeyEvent {
    std::uint32_t keycode = 0;
    std::uint32_t keysym = 0; // the key's symbol without modifiers (first level of the first group)
    QString text;             // what the key types without modifiers; empty for keys that type nothing
    HeldModifiers held;       // modifier keys down when this key went down
    bool repeat = false;      // the key was already down: auto-repeat
    bool synthetic = false;   // posted by a program (XTest), not by a device
    double time = 0;
};

} // namespace nembor
