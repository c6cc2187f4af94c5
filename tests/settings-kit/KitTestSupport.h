#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace nembor::test {

// Palettes that stand for the desktop's light and dark appearance.
inline QPalette appearancePalette(bool dark) {
    const QColor window = dark ? QColor(40, 41, 45) : QColor(239, 239, 239);
    const QColor text = dark ? QColor(236, 236, 236) : QColor(0, 0, 0);
    const QColor base = dark ? QColor(30, 31, 36) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(52, 53, 58) : QColor(239, 239, 239);
    QPalette p(text, button, button.lighter(120), button.darker(150), button.darker(120), text, text, base,
               window);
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
