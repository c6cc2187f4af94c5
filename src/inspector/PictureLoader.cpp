#include "inspector/PictureLoader.h"

#include "platform/core/Files.h"
#include "platform/image/ImageFiles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace nembor {

PictureLoader::PictureLoader(int maxPixels, QObject* parent) : QObject(parent), maxPixels_(maxPixels) {}

void PictureLoader::load(const QString& folder, const QString& name) {
    if (asked_ && folder == folder_ && name == name_) return;
    asked_ = true;
    folder_ = folder;
    name_ = name;
    picture_ = QImage();
    const std::uint64_t generation = ++generation_;
    if (name.isEmpty()) {
        Q_EMIT loaded(picture_);
        return;
    }
    QPointer<PictureLoader> self(this);
    QThreadPool::globalInstance()->start([self, generation, folder, name, maxPixels = maxPixels_] {
        QImage picture;
        if (const std::optional<QString> file = fileInsideFolder(folder, name))
            picture = loadImageFile(*file, maxPixels).value_or(QImage());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, picture = std::move(picture)] {
                if (!self || generation != self->generation_) return;
                self->picture_ = picture;
                Q_EMIT self->loaded(picture);
            },
            Qt::QueuedConnection);
    });
}

} // namespace nembor
