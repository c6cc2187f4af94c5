#pragma once

// Notes, during a video recording and only when the person switched it on, when keys were pressed
// and which keyboard shortcuts were used. Privacy: of an ordinary key press only its time and its
// kind (letter, space, return or delete) are kept, never the character typed; of a shortcut (a key
// pressed while Ctrl or Super is held) only the combination's display text, such as "⌘S".
//
// Listens to the whole keyboard without taking keys away from other programs. A key held until it
// repeats is noted once. Keys that a program posts (XTest) are not the person's typing and are not
// noted, unless a test lets them through (setAcceptsPostedKeys).
//
// Main thread only: the events arrive from the Qt event loop.

#include "model/PointerLog.h"
#include "platform/input/InputEvents.h"

#include <QString>

#include <memory>
#include <vector>

namespace nembor {

class RawInputMonitor;

class KeyTimingMonitor {
public:
    // A listening monitor, or none when the keyboard cannot be watched (no X display, no input
    // extension); the recording then goes on without key notes.
    static std::unique_ptr<KeyTimingMonitor> create(bool notesTyping, bool notesShortcuts);

    ~KeyTimingMonitor();
    KeyTimingMonitor(const KeyTimingMonitor&) = delete;
    KeyTimingMonitor& operator=(const KeyTimingMonitor&) = delete;

    // No key is noted from pause until resume.
    void pause();
    void resume();
    // Stops listening for good; the lists stay. Harmless when stopped.
    void stop();
    bool paused() const { return paused_; }

    const std::vector<KeyPress>& keys() const { return keys_; }
    const std::vector<ShortcutPress>& shortcuts() const { return shortcuts_; }

    // Notes one key press as the keyboard listener reports it (filters included).
    void handle(const KeyEvent& event);

    // The kind of a key press, by the key's unmodified symbol.
    static KeyPress::Kind kindOf(std::uint32_t keysym);

    // What is kept of the keyboard, for the place where the typing and shortcut switches are shown.
    static QString privacyNote();

    // Tests drive the keyboard with XTest; this lets such posted keys count as typed.
    static void setAcceptsPostedKeys(bool accept);

private:
    KeyTimingMonitor(bool notesTyping, bool notesShortcuts);
    void record(const KeyEvent& event);

    std::vector<KeyPress> keys_;
    std::vector<ShortcutPress> shortcuts_;
    bool notesTyping_ = false;
    bool notesShortcuts_ = false;
    bool paused_ = false;
    std::unique_ptr<RawInputMonitor> monitor_;
};

} // namespace nembor
