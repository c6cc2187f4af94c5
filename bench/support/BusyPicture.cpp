#include "support/BusyPicture.h"

#include "platform/image/PictureBuffer.h"

#include <QLinearGradient>
#include <QPainter>

namespace nembor {

QImage busyPicture(int width, int height) {
    QImage picture(width, height, image::pictureFormat);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 60, 160));
    gradient.setColorAt(1, QColor(240, 150, 60));
    painter.fillRect(picture.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(i * 9 % 360, 200, 230, 200));
        painter.drawEllipse(QPointF((i * 197) % width, (i * 113) % height), 40 + i, 30 + i);
    }
    return picture;
}

} // namespace nembor
