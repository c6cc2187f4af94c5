#pragma once

// A pop-up button's items are sized by their content, and its list is made at least as wide as its
// widest item each time it opens, so every item is drawn whole and where assistive technologies
// are told it is (a list narrower than its items cut them at its edge while their reported
// rectangles ran on past it, and a click at such a centre missed the list).
//
// Threads: main thread only.

class QComboBox;

namespace nembor {

// Idempotent: a second call on the same button does nothing more.
void rzFitPopUpToItems(QComboBox* popUp);

} // namespace nembor
