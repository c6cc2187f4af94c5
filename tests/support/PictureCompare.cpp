#include "support/PictureCompare.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace nembor::test {

namespace {

double psnr(double squares, double count) {
    return squares > 0 ? 10 * std::log10(255.0 * 255.0 * count / squares) : INFINITY;
}

} // namespace

PictureDifference comparePictures(const QImage& a, const QImage& b) {
    PictureDifference d;
    constexpr int block = 64;
    const int bw = (a.width() + block - 1) / block, bh = (a.height() + block - 1) / block;
    std::vector<double> blocks(std::size_t(bw) * bh, 0);
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; ++x) {
            const double e = double(p[x]) - double(q[x]);
            total += e * e;
            blocks[std::size_t(y / block) * bw + std::size_t(x / 4 / block)] += e * e;
        }
    }
    d.psnr = psnr(total, 4.0 * a.width() * a.height());
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx) {
            const int w = std::min(block, a.width() - bx * block),
                      h = std::min(block, a.height() - by * block);
            d.worstBlock = std::min(d.worstBlock, psnr(blocks[std::size_t(by) * bw + bx], 4.0 * w * h));
        }
    return d;
}

QImage sideBySide(const QImage& referencePicture, const QImage& otherPicture) {
    // Compared byte by byte as four bytes a pixel (a mask has one): both in one such format.
    const QImage reference = referencePicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage other = otherPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage difference(other.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < std::min(reference.height(), other.height()); ++y) {
        const uchar* p = reference.constScanLine(y);
        const uchar* q = other.constScanLine(y);
        uchar* o = difference.scanLine(y);
        for (int x = 0; x < std::min(reference.width(), other.width()) * 4; ++x)
            o[x] = (x % 4 == 3) ? 255 : uchar(std::min(255, 8 * std::abs(int(p[x]) - int(q[x]))));
    }
    QImage out(3 * other.width(), other.height(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.drawImage(0, 0, reference);
    painter.drawImage(other.width(), 0, other);
    painter.drawImage(2 * other.width(), 0, difference);
    return out;
}

QString goldenFolder() {
    return QStringLiteral(NEMBOR_GOLDEN_PICTURES_DIR);
}

void expectMatchesGolden(const QImage& picture, const QString& name) {
    const QImage shown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString path = QDir(goldenFolder()).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariable("NEMBOR_UPDATE_PICTURES") == QLatin1String("1")) {
        QDir().mkpath(goldenFolder());
        EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32).save(path)) << path.toStdString();
        return;
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(golden.isNull()) << "no golden picture at " << path.toStdString()
                                  << " (scripts/pictures makes it)";
    ASSERT_EQ(golden.size(), shown.size()) << name.toStdString();
    const QImage opaque =
        shown.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QDir().mkpath(QStringLiteral(NEMBOR_TEST_PICTURES_DIR));
    sideBySide(golden, opaque)
        .save(QStringLiteral(NEMBOR_TEST_PICTURES_DIR "/golden-") + name + QStringLiteral(".png"));
    const PictureDifference d = comparePictures(golden, opaque);
    std::printf("%s: %.1f dB, worst block %.1f dB\n", qPrintable(name), d.psnr, d.worstBlock);
    EXPECT_GE(d.psnr, 40.0) << name.toStdString();
    EXPECT_GE(d.worstBlock, 28.0) << name.toStdString();
}

} // namespace nembor::test
