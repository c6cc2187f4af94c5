#pragma once

// What a screen reader finds in the timeline strip: the strip itself, and one child per click
// target of its lanes (camera moments, callouts, texts, chapters, guide steps), named by its help
// text or label, placed at its box and pressed by the accessibility action.
//
// Threads: main thread only.

class QAccessibleInterface;
class QObject;
class QString;

namespace nembor {

// The accessibility factory of the strip; installed once by the strip.
QAccessibleInterface* stripAccessibleFactory(const QString& className, QObject* object);

} // namespace nembor
