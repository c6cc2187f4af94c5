#pragma once

// A scrolling settings page: its groups stacked 18 pt apart from the top, 20 pt in from the leading
// edge, 14 pt from the trailing one, 6 pt below the top and 18 pt above the bottom. The page draws
// no background of its own, so whatever lies behind it (the shell's background) shows.
//
// Buttons on a page are the kit's plain buttons (RZButton).
//
// Threads: main thread only.

#include <QScrollArea>

class QVBoxLayout;

namespace nembor {

class RZPage : public QScrollArea {
    Q_OBJECT
public:
    explicit RZPage(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
    QVBoxLayout* stack_;
};

} // namespace nembor
