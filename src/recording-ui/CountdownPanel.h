#pragma once

// The countdown before a session records: a 180 × 180 square of dark glass with round corners
// (translucent where the desktop composes windows, cut to shape where it does not), centred on
// the recorded screen, showing n, n − 1, ..., 1 for one second each. It never takes focus and
// lets every click through to the windows below. The panel lives for one countdown: it is made,
// counts, hides, and 0.1 s later reports the end and is gone. With no screen or n ≤ 0 nothing is
// shown and the end comes after 0.3 s.
//
// Threads: main thread only; the count runs on the event loop, which stays free meanwhile.

#include <QWidget>

#include <functional>

class QLabel;
class QPainterPath;
class QRegion;
class QScreen;

namespace nembor {

class CountdownPanel : public QWidget {
    Q_OBJECT

public:
    // The waits, in milliseconds.
    struct Timing {
        int perNumber = 1000;
        int afterHide = 100;
        int withoutPanel = 300;
    };

    // Starts a countdown of `seconds` on `screen` and calls `done` once when it is over. Returns the
    // panel, which lives until it hides; null when none is shown.
    static CountdownPanel* start(QScreen* screen, int seconds, std::function<void()> done);
    static CountdownPanel* start(QScreen* screen, int seconds, std::function<void()> done, Timing timing);

    // The number shown now.
    int number() const { return number_; }
    // The panel's rounded square, and the shape that keeps only it on a desktop that does not
    // compose translucent windows.
    static QPainterPath outline();
    static QRegion cornerMask();

Q_SIGNALS:
    void numberShown(int number);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CountdownPanel(QScreen* screen, int seconds, std::function<void()> done, Timing timing);
    void showNumber(int number);
    void finish();

    std::function<void()> done_;
    Timing timing_;
    int number_ = 0;
    QLabel* label_ = nullptr;
};

} // namespace nembor
