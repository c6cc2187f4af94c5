#pragma once

// The "Looks" section of the look page: the built-in looks and the saved ones as small previews
// (a click gives the video that look; the ring marks every look the video has now; a saved look's
// context menu deletes it), and "Save This Look…", which asks for a name and keeps the project's
// look in the application's look library.
//
// Threads: main thread only.

#include "model/Look.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <vector>

#include <QDialog>
class QGridLayout;
#include <QLineEdit>

namespace nembor {

class EditorModel;
class LookLibrary;

// A look is current when applying it changes nothing.
bool isCurrentLook(const Look& look, const ProjectStyle& style);
// The looks in the grid: the built-in ones, then the saved ones.
std::vector<Look> offeredLooks(const std::vector<Look>& saved);

// The small preview of a style: its background with a white card for the recording, inset by the
// padding, rounded by the corners and shadowed by the shadow.
void paintLookSwatch(QPainter& painter, const QRectF& rect, const ProjectStyle& style);

class LookItem : public QAbstractButton {
    Q_OBJECT
public:
    LookItem(const Look& look, QWidget* parent);
    const Look& look() const { return look_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    bool current_ = false;
};

class LookSection : public QWidget {
    Q_OBJECT
public:
    explicit LookSection(EditorModel& model, QWidget* parent = nullptr);
    LookSection(EditorModel& model, LookLibrary& library, QWidget* parent = nullptr);
    const std::vector<LookItem*>& items() const { return items_; }
    // The open "Save Look" alert, if any, and its name field.
    QDialog* saveAlert() const { return alert_; }
    QLineEdit* nameField() const { return name_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void layoutItems();
    void refreshCurrent();
    void askForName();

    EditorModel& model_;
    LookLibrary& library_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    std::vector<LookItem*> items_;
    int columns_ = 0;
    QPointer<QDialog> alert_;
    QPointer<QLineEdit> name_;
};

} // namespace nembor
