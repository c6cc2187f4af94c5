#include "app/DocumentRouting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>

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

namespace {

// Whether "-word" is a launch argument's key: a defaults key, never a package's name.
bool isLaunchArgumentKey(QStringView word) {
    if (word.isEmpty() || !(word.front().isLetter() || word.front() == u'_')) return false;
    for (const QChar c : word)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-')) return false;
    return !isHandedOverDocument(word.toString());
}

// A launch argument's key whose value is the location of a package to open.
bool takesPackageValue(QStringView key) {
    return key == u"openProject";
}

// Whether an argument names a package that exists, as a document would be opened.
bool namesExistingPackage(const QString& argument, const QString& workingFolder) {
    if (!isHandedOverDocument(argument)) return false;
    const std::optional<QString> location = documentLocation(argument, workingFolder);
    return location && packageFolderExists(*location);
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments, const QString& workingFolder) {
    CommandLine line;
    if (!arguments.isEmpty()) line.launchArguments << arguments.front();
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) {
            line.documents << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (const QStringView key = QStringView(argument).mid(1); isLaunchArgumentKey(key)) {
            // The launch argument's value; a "--" is never one (a key there has none), nor a package.
            if (i + 1 >= arguments.size() || arguments.at(i + 1) == QLatin1String("--")) continue;
            const QString& value = arguments.at(i + 1);
            if (!takesPackageValue(key) && namesExistingPackage(value, workingFolder)) {
                // A document even when its name starts with "-".
                line.keysWithoutValue << argument;
                line.documents << value;
            } else {
                line.launchArguments << argument << value;
            }
            ++i;
        } else {
            line.unknownOptions << argument;
        }
    }
    return line;
}

QString unknownOptionsMessage(const QStringList& unknownOptions) {
    if (unknownOptions.isEmpty()) return {};
    QStringList quoted;
    for (const QString& option : unknownOptions)
        quoted << QStringLiteral("“%1”").arg(option);
    const QString list = quoted.join(QStringLiteral(", "));
    //: On standard error when the command line holds options the program does not know; %1 lists
    //: them. "--" is typed as is.
    return unknownOptions.size() == 1
               ? QCoreApplication::translate("nembor::DocumentRouting",
                                             "Kavrel Nembor: unknown option %1 ignored. To open a document "
                                             "whose name starts with “-”, put “--” before it.")
                     .arg(list)
               : QCoreApplication::translate("nembor::DocumentRouting",
                                             "Kavrel Nembor: unknown options %1 ignored. To open a document "
                                             "whose name starts with “-”, put “--” before it.")
                     .arg(list);
}

QString keysWithoutValueMessage(const QStringList& keys) {
    if (keys.isEmpty()) return {};
    QStringList quoted;
    for (const QString& key : keys)
        quoted << QStringLiteral("“%1”").arg(key);
    const QString list = quoted.join(QStringLiteral(", "));
    //: On standard error when a launch argument's key is followed by a package instead of a value;
    //: %1 lists the keys.
    return keys.size() == 1
               ? QCoreApplication::translate("nembor::DocumentRouting",
                                             "Kavrel Nembor: option %1 ignored: it has no value, and the "
                                             "package after it is opened.")
                     .arg(list)
               : QCoreApplication::translate("nembor::DocumentRouting",
                                             "Kavrel Nembor: options %1 ignored: they have no value, and the "
                                             "packages after them are opened.")
                     .arg(list);
}

bool packageFolderExists(const QString& location) {
    struct stat status {};
    return ::stat(QFile::encodeName(location).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

namespace {

// The first few paths of a list, one per line with a bullet, and the count of the rest.
QString listedPaths(const QStringList& paths) {
    constexpr qsizetype shown = 10;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(shown, paths.size()); ++i)
        lines << QStringLiteral("• ") + QDir::toNativeSeparators(paths.at(i));
    if (paths.size() > shown)
        //: Closes a list of documents that is cut short; %1 is how many were left out.
        lines << QCoreApplication::translate("nembor::DocumentRouting", "and %1 more")
                     .arg(QLocale().toString(paths.size() - shown));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString unopenedDocumentsMessage(const QStringList& cannotOpen, const QStringList& leftOver) {
    QStringList parts;
    if (!cannotOpen.isEmpty())
        parts << (cannotOpen.size() == 1
                      //: Heads the list of documents handed to the application that do not exist.
                      ? QCoreApplication::translate("nembor::DocumentRouting",
                                                    "This document cannot be opened because it does "
                                                    "not exist or is not a package:")
                      : QCoreApplication::translate("nembor::DocumentRouting",
                                                    "These %1 documents cannot be opened because they do "
                                                    "not exist or are not packages:")
                            .arg(QLocale().toString(cannotOpen.size())))
              << listedPaths(cannotOpen);
    if (!leftOver.isEmpty())
        //: Heads the list of documents not opened because too many were asked for at once; %1 is
        //: how many windows one request opens, %2 how many were left out.
        parts << (leftOver.size() == 1
                      ? QCoreApplication::translate("nembor::DocumentRouting",
                                                    "Only %1 documents are opened at a time. This one was "
                                                    "not opened:")
                            .arg(kMostHandedOverWindows)
                      : QCoreApplication::translate("nembor::DocumentRouting",
                                                    "Only %1 documents are opened at a time. These %2 were "
                                                    "not opened:")
                            .arg(kMostHandedOverWindows)
                            .arg(QLocale().toString(leftOver.size())))
              << listedPaths(leftOver);
    return parts.join(QStringLiteral("\n\n"));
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
