#pragma once

// Loads one small picture of a package (a background picture, a logo) on a worker thread for a
// tile or thumbnail: the file is read only as one plain name inside its folder, decoded at most
// `maxPixels` on its longer side, and handed back on the main thread. Asking for another file
// drops the result of the one before; a file that cannot be read gives a null picture.
//
// Threads: main thread only; the decoding runs on the global thread pool.

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>

namespace nembor {

class PictureLoader : public QObject {
    Q_OBJECT
public:
    explicit PictureLoader(int maxPixels, QObject* parent = nullptr);

    // Starts loading `name` inside `folder` unless that is the file already asked for; an empty
    // name clears the picture.
    void load(const QString& folder, const QString& name);
    const QImage& picture() const { return picture_; }

Q_SIGNALS:
    // The picture of the file asked for last arrived (null when it could not be read).
    void loaded(const QImage& picture);

private:
    int maxPixels_ = 0;
    QString folder_;
    QString name_;
    bool asked_ = false;
    QImage picture_;
    std::uint64_t generation_ = 0;
};

} // namespace nembor
