#include "platform/gui/RecentDocuments.h"

#include "platform/core/Logging.h"

#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace nembor {

namespace {

const QString bookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString metadataOwner = QStringLiteral("http://freedesktop.org");
// A list of this size is no one's recent documents; it is left alone rather than read whole.
constexpr qint64 largestFile = 32 << 20;

QMutex& fileLock() {
    static QMutex lock;
    return lock;
}

QString timeText(const QDateTime& when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// The file's document; an empty list when there is no file; none when it cannot be read as one.
std::optional<QDomDocument> readList(const QString& file) {
    QDomDocument document;
    QFile in(file);
    if (!in.exists()) {
        document.setContent(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<xbel version=\"1.0\" xmlns:bookmark=\"%1\" xmlns:mime=\"%2\"/>")
                                .arg(bookmarkNamespace, mimeNamespace));
        return document;
    }
    if (in.size() > largestFile || !in.open(QIODevice::ReadOnly)) {
        qCWarning(logPlatformGui) << "cannot read" << file;
        return std::nullopt;
    }
    QString error;
    int line = 0;
    if (!document.setContent(in.readAll(), false, &error, &line) ||
        document.documentElement().tagName() != QLatin1String("xbel")) {
        qCWarning(logPlatformGui) << "not a bookmark list, left alone:" << file << error << "at line" << line;
        return std::nullopt;
    }
    return document;
}

bool writeList(const QDomDocument& document, const QString& file) {
    const bool existed = QFile::exists(file);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    // A new list is the user's own: nobody else reads which documents were opened.
    if (!existed) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(document.toByteArray(2));
    if (!out.commit()) {
        qCWarning(logPlatformGui) << "cannot write" << file << out.errorString();
        return false;
    }
    return true;
}

QDomElement child(const QDomElement& parent, const QString& tag) {
    return parent.firstChildElement(tag);
}

QDomElement childOrNew(QDomDocument& document, QDomElement parent, const QString& tag) {
    QDomElement element = parent.firstChildElement(tag);
    if (element.isNull()) element = parent.appendChild(document.createElement(tag)).toElement();
    return element;
}

// The freedesktop metadata of a bookmark, made when it has none.
QDomElement metadata(QDomDocument& document, QDomElement bookmark) {
    QDomElement info = childOrNew(document, bookmark, QStringLiteral("info"));
    for (QDomElement m = info.firstChildElement(QStringLiteral("metadata")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("metadata")))
        if (m.attribute(QStringLiteral("owner")) == metadataOwner) return m;
    QDomElement made = info.appendChild(document.createElement(QStringLiteral("metadata"))).toElement();
    made.setAttribute(QStringLiteral("owner"), metadataOwner);
    return made;
}

QDomElement applicationNamed(const QDomElement& applications, const QString& name) {
    for (QDomElement a = applications.firstChildElement(QStringLiteral("bookmark:application")); !a.isNull();
         a = a.nextSiblingElement(QStringLiteral("bookmark:application")))
        if (a.attribute(QStringLiteral("name")) == name) return a;
    return {};
}

// The applications element of a bookmark's freedesktop metadata; null when it has none.
QDomElement applicationsOf(const QDomElement& bookmark) {
    for (QDomElement m = child(child(bookmark, QStringLiteral("info")), QStringLiteral("metadata"));
         !m.isNull(); m = m.nextSiblingElement(QStringLiteral("metadata")))
        if (m.attribute(QStringLiteral("owner")) == metadataOwner)
            return child(m, QStringLiteral("bookmark:applications"));
    return {};
}

} // namespace

QString RecentDocuments::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("recently-used.xbel"));
}

bool RecentDocuments::note(const QString& path, const QString& mimeType, const RecentApplication& application,
                           const QDateTime& when, const QString& file) {
    const QString href = QString::fromLatin1(QUrl::fromLocalFile(QDir::cleanPath(path)).toEncoded());
    const QString now = timeText(when);
    QMutexLocker locked(&fileLock());
    std::optional<QDomDocument> read = readList(file);
    if (!read) return false;
    QDomDocument& document = *read;
    QDomElement root = document.documentElement();

    QDomElement bookmark;
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("bookmark")))
        if (b.attribute(QStringLiteral("href")) == href) bookmark = b;
    if (bookmark.isNull()) {
        bookmark = root.appendChild(document.createElement(QStringLiteral("bookmark"))).toElement();
        bookmark.setAttribute(QStringLiteral("href"), href);
        bookmark.setAttribute(QStringLiteral("added"), now);
    }
    bookmark.setAttribute(QStringLiteral("modified"), now);
    bookmark.setAttribute(QStringLiteral("visited"), now);

    QDomElement meta = metadata(document, bookmark);
    QDomElement mime = childOrNew(document, meta, QStringLiteral("mime:mime-type"));
    mime.setAttribute(QStringLiteral("type"), mimeType);
    QDomElement applications = childOrNew(document, meta, QStringLiteral("bookmark:applications"));
    QDomElement ours = applicationNamed(applications, application.name);
    if (ours.isNull()) {
        ours = applications.appendChild(document.createElement(QStringLiteral("bookmark:application")))
                   .toElement();
        ours.setAttribute(QStringLiteral("name"), application.name);
        ours.setAttribute(QStringLiteral("count"), 0);
    }
    ours.setAttribute(QStringLiteral("exec"), application.exec);
    ours.setAttribute(QStringLiteral("modified"), now);
    ours.setAttribute(QStringLiteral("count"),
                      std::max(0, ours.attribute(QStringLiteral("count")).toInt()) + 1);
    return writeList(document, file);
}

std::vector<RecentDocument> RecentDocuments::list(const QString& applicationName, int limit,
                                                  const QString& file) {
    std::optional<QDomDocument> read;
    {
        QMutexLocker locked(&fileLock());
        if (!QFile::exists(file)) return {};
        read = readList(file);
    }
    if (!read) return {};
    std::vector<RecentDocument> documents;
    const QDomElement root = read->documentElement();
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("bookmark"))) {
        const QDomElement ours = applicationNamed(applicationsOf(b), applicationName);
        if (ours.isNull()) continue;
        const QUrl url(b.attribute(QStringLiteral("href")), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) continue;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (!QFileInfo::exists(path)) continue;
        QDateTime noted =
            QDateTime::fromString(ours.attribute(QStringLiteral("modified")), Qt::ISODateWithMs);
        if (!noted.isValid())
            noted = QDateTime::fromString(b.attribute(QStringLiteral("modified")), Qt::ISODateWithMs);
        documents.push_back({path, noted});
    }
    std::stable_sort(documents.begin(), documents.end(),
                     [](const RecentDocument& a, const RecentDocument& b) { return a.noted > b.noted; });
    if (limit >= 0 && documents.size() > std::size_t(limit)) documents.resize(std::size_t(limit));
    return documents;
}

bool RecentDocuments::forget(const QString& applicationName, const QString& file) {
    QMutexLocker locked(&fileLock());
    if (!QFile::exists(file)) return true;
    std::optional<QDomDocument> read = readList(file);
    if (!read) return false;
    QDomElement root = read->documentElement();
    std::vector<QDomElement> emptied;
    for (QDomElement b = root.firstChildElement(QStringLiteral("bookmark")); !b.isNull();
         b = b.nextSiblingElement(QStringLiteral("bookmark"))) {
        QDomElement applications = applicationsOf(b);
        const QDomElement ours = applicationNamed(applications, applicationName);
        if (ours.isNull()) continue;
        applications.removeChild(ours);
        if (applications.firstChildElement(QStringLiteral("bookmark:application")).isNull())
            emptied.push_back(b);
    }
    for (QDomElement& b : emptied)
        root.removeChild(b);
    return writeList(*read, file);
}

} // namespace nembor
