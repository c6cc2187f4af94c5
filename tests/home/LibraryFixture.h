#pragma once

// Project and guide packages written for the library's tests and benchmark: the records the
// library lists, and a "thumbnail.jpg" when asked for.

#include "model/ProjectLibrary.h"
#include "platform/core/Json.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QUuid>

namespace nembor::test {

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A picture of the given colour with a bright band, as a card would show it.
inline bool writeThumbnail(const QString& package, const QColor& color, QSize size = QSize(640, 400)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(QRect(size.width() / 8, size.height() / 4, size.width() * 3 / 4, size.height() / 6),
                     color.lighter(170));
    painter.end();
    return image.save(QDir(package).filePath(QStringLiteral("thumbnail.jpg")), "JPG", 80);
}

inline QString writeProjectPackage(const QString& folder, const QString& name, const QDateTime& created,
                                   double duration, const QString& sourceName, bool withGuide = false) {
    Project project;
    project.id = QUuid::createUuid();
    project.name = name;
    project.created = created;
    project.sourceName = sourceName;
    project.duration = duration;
    project.pixelWidth = 1920;
    project.pixelHeight = 1080;
    const QString package = QDir(folder).filePath(name + QStringLiteral(".kavrelnembor"));
    writeBytes(package + QStringLiteral("/project.json"), ProjectLibrary::encode(project));
    if (withGuide)
        writeBytes(package + QStringLiteral("/Guide/guide.json"),
                   packageJsonBytes(QJsonObject{{QStringLiteral("title"), name},
                                                {QStringLiteral("created"), created.toString(Qt::ISODate)},
                                                {QStringLiteral("steps"), QJsonArray()}}));
    return package;
}

inline QString writeGuidePackage(const QString& folder, const QString& name, const QDateTime& created,
                                 int steps) {
    QJsonArray list;
    for (int i = 0; i < steps; ++i)
        list.append(QJsonObject{{QStringLiteral("text"), QStringLiteral("step")}});
    const QString package = QDir(folder).filePath(name + QStringLiteral(".kavrelguide"));
    writeBytes(package + QStringLiteral("/guide.json"),
               packageJsonBytes(QJsonObject{{QStringLiteral("title"), name},
                                            {QStringLiteral("created"), created.toString(Qt::ISODate)},
                                            {QStringLiteral("steps"), list}}));
    return package;
}

} // namespace nembor::test
