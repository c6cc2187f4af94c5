#pragma once

// A window's size and place kept under a name across launches (the user default
// "windowFrame.<name>"): restored once when the window is made, saved whenever it is moved, resized
// or closed.
//
// Threads: main thread only.

#include <QString>

class QWidget;

namespace nembor {

class SettingsStore;

// Restores the frame saved under name (when there is one and it still meets a screen) and keeps
// saving the window's frame there. Gives whether a saved frame was restored.
bool keepWindowGeometry(QWidget* window, const QString& name);
bool keepWindowGeometry(QWidget* window, const QString& name, SettingsStore& store);

// The user-default key a name is saved under.
QString windowGeometryKey(const QString& name);

} // namespace nembor
