#pragma once

// Keeps room for a scroll bar that is always shown: while the style's scroll bars are the classic
// kind that take space (not transient overlay bars), the scrolling content of a scroll area gets a
// trailing margin of `room` points; with overlay bars it gets none. A change of the style moves the
// margin at once, without rebuilding the list.
//
// Threads: main thread only.

#include <QMargins>
#include <QObject>

class QScrollArea;

namespace nembor {

class RZScrollerRoom : public QObject {
    Q_OBJECT
public:
    // Attaches to a scroll area that already holds its content widget; owned by the area.
    static RZScrollerRoom* attach(QScrollArea* area, int room);

    // Whether the area's style gives scroll bars that always take room.
    static bool isLegacy(const QScrollArea* area);
    int currentRoom() const { return current_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RZScrollerRoom(QScrollArea* area, int room);
    void apply();
    QScrollArea* area_;
    int room_;
    int current_ = 0;
    QMargins base_;
};

} // namespace nembor
