#pragma once

// Texts that come from a file, a name or a title (package and file names, titles, paths, sentences
// that quote them) shown exactly as they are typed. Qt guesses rich text from a text that looks like
// markup: a label, an alert or a tool tip would otherwise draw `<font color=red>` in red and load the
// picture an `<img src=…>` names. These show such a text as typed and load nothing from it.
//
// Threads: main thread only.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace nembor {

// A tool tip that shows `text` as typed, line breaks and runs of spaces kept (Qt takes every tool tip
// that looks like markup as rich text, so the text is escaped). An empty text stays empty: no tip.
QString plainToolTip(const QString& text);

// The text of a menu item or button that shows `text` as typed: '&' would underline the next letter.
QString plainMenuText(const QString& text);

// The alert shows its text and informative text as typed; call it once both are set (a later
// setText keeps the format).
void showAsPlainText(QMessageBox* alert);

// A modal alert like QMessageBox::warning whose title and text are shown as typed.
void showPlainAlert(QWidget* parent, const QString& title, const QString& text,
                    QMessageBox::Icon icon = QMessageBox::Warning);

} // namespace nembor
