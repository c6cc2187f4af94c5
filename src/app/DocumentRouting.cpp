#include "app/DocumentRouting.h"

#include <QDir>
#include <QUrl>

namespace nembor {

QString packageExtension(const QString& location) {
    QString path = location;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name that is only ".something" is a hidden name without an extension.
    if (dot <= 0) return {};
    return name.mid(dot + 1);
}

DocumentKind documentKind(const QString& location) {
    return packageExtension(location) == QLatin1String(kGuidePackageExtension) ? DocumentKind::guide
                                                                               : DocumentKind::project;
}

bool isHandedOverDocument(const QString& location) {
    const QString extension = packageExtension(location);
    return extension == QLatin1String(kProjectPackageExtension) ||
           extension == QLatin1String(kGuidePackageExtension);
}

QStringList documentArguments(const QStringList& arguments) {
    QStringList documents;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("--"))) continue;
        if (argument.size() >= 2 && argument.startsWith(QLatin1Char('-'))) {
            ++i; // the launch argument's value
            continue;
        }
        documents << argument;
    }
    return documents;
}

std::optional<QString> documentLocation(const QString& argument, const QString& workingFolder) {
    if (argument.isEmpty()) return std::nullopt;
    QString path = argument;
    if (argument.contains(QLatin1String("://")) || argument.startsWith(QLatin1String("file:"))) {
        const QUrl url(argument);
        if (!url.isLocalFile()) return std::nullopt;
        path = url.toLocalFile();
    }
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

} // namespace nembor
