#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdlib>
#include <vector>

namespace nembor::test {

// The folder of this test program's sources (fixtures live below it).
inline QString sourceDir() {
    return QStringLiteral(NEMBOR_TEST_SOURCE_DIR);
}

// Saves a rendered picture under the build folder's test-pictures/ for a person to look at.
inline void savePicture(const QImage& image, const QString& name) {
    QDir().mkpath(QStringLiteral(NEMBOR_TEST_PICTURES_DIR));
    image.save(QStringLiteral(NEMBOR_TEST_PICTURES_DIR "/") + name + QStringLiteral(".png"));
}

// A picture of one colour in the toolkit's premultiplied format.
inline QImage solidPicture(int width, int height, QColor color) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// Removes `folder` with what it holds when the test program exits: for the folder of an environment
// that lives as long as the program and is never destroyed. Called from the main thread.
inline void removeAtExit(const QString& folder) {
    static std::vector<QString>* const folders = [] {
        auto* list = new std::vector<QString>;
        std::atexit([] {
            for (const QString& each : *folders)
                QDir(each).removeRecursively();
        });
        return list;
    }();
    folders->push_back(folder);
}

} // namespace nembor::test
