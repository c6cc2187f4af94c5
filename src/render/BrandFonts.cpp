#include "render/BrandFonts.h"

#include "platform/image/PictureBuffer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// 72 dots per inch in dots per metre: QImage reports round(2835 × 0.0254) = 72.
constexpr int pointDotsPerMeter = 2835;

QFont::Weight qtWeight(double weight) {
    // The thresholds lie halfway between the named weights of the -1 to 1 scale.
    if (weight <= -0.7) return QFont::Thin;
    if (weight <= -0.5) return QFont::ExtraLight;
    if (weight <= -0.2) return QFont::Light;
    if (weight < 0.115) return QFont::Normal;
    if (weight < 0.265) return QFont::Medium;
    if (weight < 0.35) return QFont::DemiBold;
    if (weight < 0.48) return QFont::Bold;
    if (weight < 0.59) return QFont::ExtraBold;
    return QFont::Black;
}

// A family that more than one foundry installs is named "Family [foundry]" by the font database.
QString withoutFoundry(QString family) {
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    return family.remove(foundry);
}

QFont systemFont(double size, double weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(std::max(size, 0.01));
    font.setWeight(qtWeight(weight));
    font.setStyle(QFont::StyleNormal);
    return font;
}

} // namespace

QFont fontForFamily(const std::optional<QString>& family, double size, double weight) {
    if (!family || family->isEmpty()) return systemFont(size, weight);
    QFont font(*family);
    font.setPointSizeF(std::max(size, 0.01));
    font.setWeight(qtWeight(weight));
    // The font machinery substitutes another family when this one is missing; only the family
    // itself counts.
    if (withoutFoundry(QFontInfo(font).family()) != *family) return systemFont(size, weight);
    return font;
}

const QStringList& offeredFontFamilies() {
    static const QStringList families{
        QStringLiteral("Lato"),          QStringLiteral("URW Gothic"),        QStringLiteral("Nimbus Sans"),
        QStringLiteral("Open Sans"),     QStringLiteral("Linux Biolinum O"),  QStringLiteral("Caladea"),
        QStringLiteral("EB Garamond"),   QStringLiteral("Linux Libertine O"), QStringLiteral("Roboto Slab"),
        QStringLiteral("Courier Prime"), QStringLiteral("DejaVu Sans Mono"),
    };
    return families;
}

QStringList offeredFamiliesAmong(const QStringList& installed) {
    QStringList offered;
    for (const QString& family : offeredFontFamilies())
        if (installed.contains(family)) offered.append(family);
    return offered;
}

QStringList brandFontFamilies() {
    QStringList installed = QFontDatabase::families();
    for (QString& family : installed)
        family = withoutFoundry(family);
    return offeredFamiliesAmong(installed);
}

const QPaintDevice& pointCanvas() {
    static const QImage canvas = [] {
        QImage image(1, 1, image::pictureFormat);
        image.setDotsPerMeterX(pointDotsPerMeter);
        image.setDotsPerMeterY(pointDotsPerMeter);
        return image;
    }();
    return canvas;
}

QImage newTextPicture(int width, int height) {
    QImage picture = image::transparentPicture(QSize(width, height));
    if (picture.isNull()) return picture;
    picture.setDotsPerMeterX(pointDotsPerMeter);
    picture.setDotsPerMeterY(pointDotsPerMeter);
    return picture;
}

} // namespace nembor
