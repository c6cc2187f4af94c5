#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace nembor::test {

// Palettes that stand for the desktop's light and dark appearance.
inline QPalette appearancePalette(bool dark) {
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(40, 41, 45) : QColor(239, 239, 239));
    p.setColor(QPalette::WindowText, dark ? QColor(236, 236, 236) : QColor(0, 0, 0));
    return p;
}

// Lets pending layout, show and paint work run.
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Shows a widget as a window of the given size and lets it lay out.
inline void showAt(QWidget* widget, int width, int height) {
    widget->resize(width, height);
    widget->show();
    settle();
}

inline QColor pixelAt(const QImage& image, QPointF point) {
    return image.pixelColor(point.toPoint());
}

inline QColor rgb(unsigned value) {
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

} // namespace nembor::test
