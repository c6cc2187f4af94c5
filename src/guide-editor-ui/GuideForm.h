#pragma once

// The building blocks of the guide inspector's grouped form: a section (its header over a rounded
// group), captions and footnotes in the secondary style that wrap instead of being cut, and the
// multi-line text editor with a placeholder shown while it holds no character at all.
//
// Threads: main thread only.

#include "platform/gui/Theme.h"

#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace nembor {

// A header and a group below it; add rows to content().
class GuideFormSection : public QWidget {
    Q_OBJECT
public:
    explicit GuideFormSection(const QString& header, QWidget* parent = nullptr);
    void setHeader(const QString& header);
    QVBoxLayout* content() const { return content_; }
    QLabel* header() const { return header_; }
    // A footnote under the group; empty hides it.
    void setFootnote(const QString& text);

private:
    QLabel* header_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QLabel* footnote_ = nullptr;
};

// A button palette tinted with the application's accent while enabled (white title); a disabled
// button keeps the plain look.
QPalette accentButtonPalette(QPalette palette);

// A label in a text colour of the theme table that follows a change of appearance.
QLabel* themedLabel(const QString& text, QWidget* parent, ThemeRole role);

// A caption-sized, secondary text that wraps.
QLabel* guideCaption(const QString& text, QWidget* parent, bool small = true);

// A multi-line editor at least 90 points tall whose placeholder (also its accessible name) shows
// while it holds no character.
class PlaceholderTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    PlaceholderTextEditor(const QString& placeholder, QWidget* parent = nullptr);
    // Shows a text without announcing an edit; keeps the cursor when the text is the same.
    void showText(const QString& text);

Q_SIGNALS:
    // The user changed the text.
    void edited(const QString& text);

private:
    bool showing_ = false;
};

} // namespace nembor
