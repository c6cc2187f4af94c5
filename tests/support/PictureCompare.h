#pragma once

// Compares two pictures the way the goldens are judged: the PSNR over every channel of the whole
// picture, and the lowest PSNR of any 64 × 64 block, so that resampling or antialiasing noise passes
// but a missing or moved part does not.

#include <QImage>
#include <QString>

#include <cmath>

namespace nembor::test {

struct PictureDifference {
    double psnr = INFINITY;       // over every channel of the whole picture
    double worstBlock = INFINITY; // the lowest PSNR of a 64 × 64 block
};

// Both pictures in ARGB32 premultiplied and of one size.
PictureDifference comparePictures(const QImage& a, const QImage& b);

// Reference, other and their difference eight times stronger, side by side on white.
QImage sideBySide(const QImage& reference, const QImage& other);

// The golden picture check: compares a picture with docs/pictures/<name>.png (limits: 40 dB whole,
// 28 dB worst block) and leaves reference | picture | difference under test-pictures/. With
// NEMBOR_UPDATE_PICTURES=1 (scripts/pictures) it writes the golden instead. Fails the running test
// when the golden is missing or differs.
void expectMatchesGolden(const QImage& picture, const QString& name);

// The folder of the committed goldens.
QString goldenFolder();

} // namespace nembor::test
