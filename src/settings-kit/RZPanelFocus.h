#pragma once

// An invisible widget that a panel host puts into the panel holding a settings shell. When it
// arrives in a window it remembers who had the keyboard, takes the keyboard at the next turn of the
// event loop and once more after 0.3 s unless a control has taken it in between. Escape without
// Shift, Ctrl, Alt or Meta calls the close action (and is consumed even without one); other keys
// pass on. When it leaves the window it gives the keyboard back to the remembered control if that
// is still in the same window, else it just lets go of the keyboard. It never takes mouse events.
//
// The desktop's title bar belongs to the window manager here, so the focus view places no
// dimmed band over it.
//
// Threads: main thread only.

#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

namespace nembor {

class RZPanelFocus : public QWidget {
    Q_OBJECT
public:
    static constexpr int secondRequestMilliseconds = 300;

    explicit RZPanelFocus(QWidget* parent = nullptr);
    ~RZPanelFocus() override;

    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    // The control that had the keyboard when the view arrived (null when none or gone).
    QWidget* previous() const { return previous_; }

    // Makes this view the keyboard's target in its window.
    void takeKeyboard();
    // The same, only while no control in the window has the keyboard.
    void takeKeyboardIfFree();
    void cancelOperation();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void arrive();
    void leave();
    std::function<void()> onClose_;
    QPointer<QWidget> previous_;
    QPointer<QWidget> window_;
    QTimer* first_;
    QTimer* second_;
};

} // namespace nembor
