#pragma once

// A window's size and place kept under a name across launches (the user default
// "windowFrame.<name>"): restored once when the window is made, saved whenever it is moved, resized
// or closed.
//
// Threads: main thread only.

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace nembor {

class SettingsStore;

// Restores the frame saved under name (when there is one, moved onto the screens as
// placedOnScreen says) and keeps saving the window's frame there. Gives whether a saved frame was
// restored.
bool keepWindowGeometry(QWidget* window, const QString& name);
bool keepWindowGeometry(QWidget* window, const QString& name, SettingsStore& store);

// The user-default key a name is saved under.
QString windowGeometryKey(const QString& name);

// Where a window's frame belongs among the screens' available areas: unchanged when one screen
// holds it wholly; otherwise moved onto the screen it overlaps most (the first screen when it
// overlaps none), wholly when it fits there, else with its top-left corner at the screen's.
QRect placedOnScreen(const QRect& frame, const QList<QRect>& screens);

// Keeps a window on the screens whenever it is shown (again): a frame that lies partly or wholly
// off every screen is moved by placedOnScreen. keepWindowGeometry does this too.
void keepWindowOnScreen(QWidget* window);

} // namespace nembor
