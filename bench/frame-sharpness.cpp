// Compares a rendered frame with a reference frame: the PSNR over the colour channels of the whole
// picture, and the edge energy (mean Sobel magnitude of the greyscale) of both over an area, with
// their ratio. A frame of another size than the reference is compared with the reference reduced
// to its size by Lanczos, the area scaled with it. Usage:
//   frame-sharpness REFERENCE.png FRAME.png [--area X,Y,W,H] [--reducer full|frame] [--reduced OUT.png]
// The area is in the reference's pixels; it defaults to 300,150,1000,700 (the sample project's
// screen at 1920 × 1080). The reference is reduced by image::lanczosResize (full, the default) or
// by the one-pass reduction that makes a preview frame from a larger one (frame); --reduced
// writes the reduced reference.

#include "platform/image/EdgeEnergy.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Scaling.h"

#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

int fail(const char* sentence) {
    std::fprintf(stderr, "%s\n", sentence);
    return 1;
}

double colourPsnr(const QImage& a, const QImage& b) {
    double squares = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 4; ++x) {
            if (x % 4 == 3) continue;
            const double e = double(p[x]) - double(q[x]);
            squares += e * e;
        }
    }
    const double count = 3.0 * a.width() * a.height();
    return squares > 0 ? 10 * std::log10(255.0 * 255.0 * count / squares) : INFINITY;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QRect area(300, 150, 1000, 700);
    if (const qsizetype at = args.indexOf(QStringLiteral("--area")); at >= 0) {
        const QStringList parts = at + 1 < args.size() ? args[at + 1].split(QLatin1Char(',')) : QStringList();
        if (parts.size() != 4) return fail("--area needs X,Y,W,H.");
        area = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
        args.remove(at, 2);
    }
    bool fullReducer = true;
    if (const qsizetype at = args.indexOf(QStringLiteral("--reducer")); at >= 0) {
        const QString name = at + 1 < args.size() ? args[at + 1] : QString();
        if (name != QLatin1String("full") && name != QLatin1String("frame"))
            return fail("--reducer needs full or frame.");
        fullReducer = name == QLatin1String("full");
        args.remove(at, 2);
    }
    QString reducedPath;
    if (const qsizetype at = args.indexOf(QStringLiteral("--reduced")); at >= 0) {
        if (at + 1 >= args.size()) return fail("--reduced needs a file.");
        reducedPath = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s REFERENCE.png FRAME.png [--area X,Y,W,H]\n", argv[0]);
        return 2;
    }
    QImage reference = nembor::image::toPictureFormat(QImage(args[0]));
    const QImage frame = nembor::image::toPictureFormat(QImage(args[1]));
    if (reference.isNull() || frame.isNull()) return fail("A picture could not be read.");
    if (frame.size() != reference.size()) {
        const double sx = double(frame.width()) / reference.width(),
                     sy = double(frame.height()) / reference.height();
        area = QRect(int(std::lround(area.x() * sx)), int(std::lround(area.y() * sy)),
                     int(std::lround(area.width() * sx)), int(std::lround(area.height() * sy)));
        if (fullReducer) {
            reference = nembor::image::lanczosResize(reference, frame.size());
        } else {
            QImage reduced;
            nembor::image::scaledPart(reference, std::max(sx, sy), frame.rect(), reduced);
            reference = reduced;
        }
        if (!reducedPath.isEmpty() && !reference.save(reducedPath))
            return fail("The reduced picture could not be written.");
    }
    const double e0 = nembor::image::edgeEnergy(reference, area), e1 = nembor::image::edgeEnergy(frame, area);
    std::printf("psnr %.2f dB, edge energy %.4f (reference %.4f), ratio %.3f\n", colourPsnr(reference, frame),
                e1, e0, e0 > 0 ? e1 / e0 : 0.0);
    return 0;
}
