#pragma once

// The row kinds of a box.
//
// RZRow: a 15 pt label (with an optional 12.5 pt secondary sub text under it) on the leading side
// and a control on the trailing side, at least 12 pt apart, at least 30 pt high plus 8 pt above and
// below. The control keeps its size; the label gives way and wraps, but never below its own
// one-line width capped at 160 pt. The control is drawn at 13 pt in the secondary text colour.
//
// RZFreeRow: whatever the caller lays out, at 15 pt, with the same height and padding; content
// whose horizontal size policy expands fills the row's width, other content keeps its own width.
//
// RZToggleRow: an RZRow whose control is the kit's switch.
//
// Threads: main thread only.

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace nembor {

class RZSwitch;
class RZText;

class RZRow : public QWidget {
    Q_OBJECT
public:
    // The row takes ownership of the control (which may be null for a row with text only).
    RZRow(const QString& label, std::optional<QString> sub, QWidget* control, QWidget* parent = nullptr);

    RZText* label() const { return label_; }
    RZText* subText() const { return sub_; }
    QWidget* control() const { return control_; }

    // The width below which the label does not shrink: its one-line width at 15 pt, rounded up,
    // plus 1, at most 160.
    static int labelMinimumWidth(const QString& label);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyControlLook();
    RZText* label_;
    RZText* sub_ = nullptr;
    QWidget* control_;
};

class RZFreeRow : public QWidget {
    Q_OBJECT
public:
    explicit RZFreeRow(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

class RZToggleRow : public RZRow {
    Q_OBJECT
public:
    RZToggleRow(const QString& label, std::optional<QString> sub, bool on = false, QWidget* parent = nullptr);

    RZSwitch* switchControl() const { return switch_; }
    bool isOn() const;
    void setOn(bool on);

Q_SIGNALS:
    void toggled(bool on);

private:
    RZSwitch* switch_;
};

} // namespace nembor
