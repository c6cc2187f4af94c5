#pragma once

// What a screen reader finds in the timeline strip: the strip itself, and one child per click
// target of its lanes (camera moments, callouts, texts, chapters, guide steps), named by its help
// text or label, then one per hidden-area bar and per keyframe diamond (of the hidden areas and
// of the frame), named by what it is and its time; each is placed at its box, and its press does
// what a click there does (a hidden-area bar opens its sheet, as a double-click does).
//
// Threads: main thread only.

class QAccessibleInterface;
class QObject;
class QString;

namespace nembor {

// The accessibility factory of the strip; installed once by the strip.
QAccessibleInterface* stripAccessibleFactory(const QString& className, QObject* object);

} // namespace nembor
