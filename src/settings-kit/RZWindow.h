#pragma once

// The window that hosts settings views. Escape (and Ctrl+period) closes it at once, unless its
// close guard refuses; the guard is also asked when the window is closed any other way.
//
// Threads: main thread only.

#include <QWidget>

#include <functional>

namespace nembor {

class RZWindow : public QWidget {
    Q_OBJECT
public:
    explicit RZWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // Answers whether the window may close now; none: it always may.
    void setShouldClose(std::function<bool()> shouldClose) { shouldClose_ = std::move(shouldClose); }

    // The cancel command: closes the window unless the guard refuses.
    void cancelOperation();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<bool()> shouldClose_;
};

} // namespace nembor
