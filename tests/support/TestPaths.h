#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace nembor::test {

// The folder of this test program's sources (fixtures live below it).
inline QString sourceDir() { return QStringLiteral(NEMBOR_TEST_SOURCE_DIR); }

// Saves a rendered picture under the build folder's test-pictures/ for a person to look at.
inline void savePicture(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(NEMBOR_TEST_PICTURES_DIR));
    image.save(QStringLiteral(NEMBOR_TEST_PICTURES_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace nembor::test
