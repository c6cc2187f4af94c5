#pragma once

// The top and bottom of the editor's sheets. The top: a window-modal sheet of a fixed width titled
// `title`, with a bold heading of the same words at the top of its column.
// The bottom row of the editor's sheets (the callout and hidden-area sheets): Delete on the left
// for an item that is stored (none for a new one), then whatever the sheet puts in the middle,
// then Cancel and Done, Done being the default button. Delete and Cancel never take Return.
//
// Threads: main thread only.

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>

class QDialog;
class QWidget;

namespace nembor {

// Sets up `sheet` and returns its column with the heading added; the caller adds the rest.
QVBoxLayout* sheetColumn(QDialog* sheet, const QString& title, int width);

struct SheetFooter {
    QHBoxLayout* row = nullptr;
    QPushButton* remove = nullptr; // null without Delete
    QPushButton* done = nullptr;

    struct Actions {
        std::function<void()> remove; // empty: no Delete button
        std::function<void()> cancel;
        std::function<void()> done;
    };
    // Builds the row on `sheet`; the caller adds it to the sheet's layout.
    static SheetFooter make(QDialog* sheet, Actions actions, std::initializer_list<QWidget*> middle = {});
};

} // namespace nembor
