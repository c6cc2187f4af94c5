#pragma once

// A named symbol drawn in one of the kit's colours, centred in a fixed frame.
//
// Threads: main thread only.

#include "settings-kit/RZStyle.h"

#include <QWidget>

namespace nembor {

class RZSymbolView : public QWidget {
    Q_OBJECT
public:
    RZSymbolView(const QString& symbol, int points, const RZDynamicColor& color, QSize frame,
                 QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    QSize sizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    int points_;
    RZDynamicColor color_;
    QSize frame_;
};

} // namespace nembor
