#pragma once

// Controls the inspector's rows share: a borderless button that shows a named symbol (drawn again
// in the new colours when the appearance changes), a check box bound to one switch of the project
// style, and the colour well: a swatch that opens the colour dialog and stores the picked colour in
// sRGB (with its opacity only where the row offers opacity).
//
// Threads: main thread only.

#include "editor/StyleChange.h"
#include "model/ProjectStyle.h"
#include "model/RGBA.h"
#include "platform/gui/Theme.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <optional>

#include <QColorDialog>

namespace nembor {

class EditorModel;

// A borderless button with a symbol; its tooltip is also its accessible name.
class SymbolButton : public QToolButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, const QString& tooltip, QWidget* parent);
    void setSymbol(const QString& symbol);
    // A colour of its own for the symbol (a callout's colour); none: the text colour.
    void setSymbolColor(std::optional<QColor> color);
    // The symbol in a colour of the theme (the secondary text), following the appearance.
    void setSymbolRole(ThemeRole role);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    QString symbol_;
    std::optional<QColor> color_;
    std::optional<ThemeRole> role_;
};

// A label whose text takes a colour of the theme (the orange of a notice), following the
// appearance; `scale` sizes its font (0.85: the caption size).
class TintedLabel : public QLabel {
    Q_OBJECT
public:
    TintedLabel(const QString& text, ThemeRole role, double scale, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();

    ThemeRole role_;
    bool tinting_ = false;
};

// A wrapping tinted text that acts as a frameless button: a click, Space or Return emits clicked.
class NoteButton : public TintedLabel {
    Q_OBJECT
public:
    NoteButton(const QString& text, ThemeRole role, QWidget* parent);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A check box over one switch of the style: refreshed when `fields` move, every click one write
// through the model's one door.
QCheckBox* styleToggle(EditorModel& model, const QString& title,
                       std::function<bool(const ProjectStyle&)> read,
                       std::function<void(ProjectStyle&, bool)> write, StyleFields fields, QWidget* parent);

// The colour a well stores for a picked colour: its red, green and blue in sRGB, and its alpha when
// `keepsAlpha`, else 1. None when the colour has no sRGB form (an invalid colour, or a wide-gamut
// one outside sRGB).
std::optional<RGBA> srgbColor(const QColor& picked, bool keepsAlpha);
// What a well shows for a stored colour: fully opaque unless it shows opacity.
QColor shownColor(const RGBA& stored, bool showsAlpha);

class ColorWell : public QToolButton {
    Q_OBJECT
public:
    // `title` names the well for screen readers and the dialog; `showsAlpha`: the dialog offers
    // opacity and the well shows and stores it.
    ColorWell(const QString& title, bool showsAlpha, QWidget* parent);

    void setColor(const RGBA& color);
    QColor color() const { return shown_; }
    // The open dialog while the user picks.
    QColorDialog* dialog() const { return dialog_; }
    QSize sizeHint() const override;

    // A well over one colour of the style: refreshed when `fields` move; a picked colour is one
    // write through the model's one door.
    static ColorWell* forStyle(EditorModel& model, const QString& title, bool showsAlpha,
                               std::function<RGBA(const ProjectStyle&)> read,
                               std::function<void(ProjectStyle&, const RGBA&)> write, StyleFields fields,
                               QWidget* parent);

Q_SIGNALS:
    // The user picked a colour that has an sRGB form.
    void picked(const nembor::RGBA& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    QString title_;
    bool showsAlpha_ = false;
    QColor shown_;
    QPointer<QColorDialog> dialog_;
};

} // namespace nembor
