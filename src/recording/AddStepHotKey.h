#pragma once

// The global shortcut Ctrl+Alt+Super+S that adds a guide step while a guide is captured; each
// press runs the action once. Caps Lock and Num Lock do not hide it. When another program holds
// the same shortcut there is no hot key.
//
// Main thread only: the action runs from the Qt event loop.

#include <QString>

#include <functional>
#include <memory>

namespace nembor {

class HotKeyGrab;

class AddStepHotKey {
public:
    // The shortcut as windows write it: "Ctrl+Alt+Super+S".
    static QString shortcutText() { return QStringLiteral("Ctrl+Alt+Super+S"); }

    // The registered hot key, or none when the shortcut cannot be taken.
    static std::unique_ptr<AddStepHotKey> registerHotKey(std::function<void()> action);

    ~AddStepHotKey();
    AddStepHotKey(const AddStepHotKey&) = delete;
    AddStepHotKey& operator=(const AddStepHotKey&) = delete;

    // Releases the shortcut; harmless when released.
    void unregisterHotKey();
    bool registered() const { return grab_ != nullptr; }

    // Runs the actions of presses the server has already sent.
    void readPending();

private:
    AddStepHotKey() = default;
    std::unique_ptr<HotKeyGrab> grab_;
};

} // namespace nembor
