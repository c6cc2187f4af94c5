#include "platform/gui/RecentDocuments.h"

#include "platform/core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace nembor {

namespace {

const QString bookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString mimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString metadataOwner = QStringLiteral("http://freedesktop.org");
// A list of this size is no one's recent documents; it is left alone rather than read whole.
constexpr qint64 largestFile = 32 << 20;
// A bookmark list is a few levels deep (list, bookmark, info, metadata, applications,
// application); a file nested deeper than this is not read at all.
constexpr int deepestLevel = 64;
// How often a change is made again when another program replaced the file meanwhile.
constexpr int attempts = 12;

QMutex& fileLock() {
    static QMutex lock;
    return lock;
}

QString timeText(const QDateTime& when) {
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// ---- The file on the disk ----------------------------------------------------------------------

// What tells one version of the file from another: another program replaces it (a new inode) or
// writes it in place (a new size or modification time).
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp of(const struct stat& status) {
        return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
    }
    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// One reading of the list: the file it came from (a link resolved), its bytes and its stamp;
// no stamp when there was no file.
struct Snapshot {
    QString path;
    QByteArray bytes;
    std::optional<FileStamp> stamp;
    mode_t mode = S_IRUSR | S_IWUSR;
};

QByteArray emptyList() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<xbel version=\"1.0\" xmlns:bookmark=\"%1\" xmlns:mime=\"%2\">\n</xbel>\n")
        .arg(bookmarkNamespace, mimeNamespace)
        .toUtf8();
}

// Reads the list, or nothing when it cannot be read safely: only a regular file (a link to one
// counts) of at most largestFile is opened, so that a device, a pipe or a socket in its place is
// never read and never waited on. A file that is not there reads as an empty list.
std::optional<Snapshot> readFile(const QString& file) {
    Snapshot snapshot;
    snapshot.path = file;
    const QByteArray name = QFile::encodeName(file);
    struct stat status {};
    if (::lstat(name.constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        snapshot.path = QFileInfo(file).canonicalFilePath();
        if (snapshot.path.isEmpty()) {
            qCWarning(logPlatformGui) << "a link to nothing, left alone:" << file;
            return std::nullopt;
        }
    }
    const QByteArray path = QFile::encodeName(snapshot.path);
    if (::stat(path.constData(), &status) != 0) {
        if (errno != ENOENT) {
            qCWarning(logPlatformGui) << "cannot read" << file << qt_error_string(errno);
            return std::nullopt;
        }
        snapshot.bytes = emptyList();
        return snapshot;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > largestFile) {
        qCWarning(logPlatformGui) << "not a bookmark list of a readable size, left alone:" << file;
        return std::nullopt;
    }
    const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (descriptor < 0) {
        qCWarning(logPlatformGui) << "cannot read" << file << qt_error_string(errno);
        return std::nullopt;
    }
    bool good = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= largestFile;
    if (good) {
        snapshot.stamp = FileStamp::of(status);
        snapshot.mode = status.st_mode & 07777;
        qsizetype filled = 0;
        // One byte more than the stamp says, so that a file that grew meanwhile is noticed.
        snapshot.bytes.resize(qsizetype(status.st_size) + 1);
        while (good) {
            const ssize_t got =
                ::read(descriptor, snapshot.bytes.data() + filled, size_t(snapshot.bytes.size() - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                good = got == 0;
                break;
            }
            filled += got;
            if (filled == snapshot.bytes.size()) good = false; // it grew: read it again later
        }
        snapshot.bytes.resize(filled);
    }
    ::close(descriptor);
    if (!good) {
        qCWarning(logPlatformGui) << "cannot read" << file;
        return std::nullopt;
    }
    return snapshot;
}

// The stamp of what is at the path now; nothing when there is nothing; an error stamp (inode 0)
// when it cannot be looked at.
std::optional<FileStamp> currentStamp(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? std::nullopt : std::optional<FileStamp>(FileStamp{});
    return FileStamp::of(status);
}

enum class Written { done, changedMeanwhile, failed };

// Puts the bytes in place of the file read as `snapshot`: written beside it, then renamed over it,
// unless another program changed the file since it was read (then nothing changes).
Written writeFile(const Snapshot& snapshot, const QByteArray& bytes) {
    const QFileInfo target(snapshot.path);
    QDir().mkpath(target.absolutePath());
    QTemporaryFile temporary(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        qCWarning(logPlatformGui) << "cannot write beside" << snapshot.path << temporary.errorString();
        return Written::failed;
    }
    // A new list is the user's own: nobody else reads which documents were opened.
    ::fchmod(temporary.handle(), snapshot.mode);
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0) {
        qCWarning(logPlatformGui) << "cannot write" << snapshot.path << temporary.errorString();
        return Written::failed;
    }
    temporary.close();
    // The list has no lock: what another program wrote since it was read would be lost, so the
    // change is made again on what it wrote.
    if (!(currentStamp(snapshot.path) == snapshot.stamp)) return Written::changedMeanwhile;
    if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                 QFile::encodeName(snapshot.path).constData()) != 0) {
        qCWarning(logPlatformGui) << "cannot write" << snapshot.path << qt_error_string(errno);
        return Written::failed;
    }
    temporary.setAutoRemove(false);
    return Written::done;
}

// ---- The document --------------------------------------------------------------------------------

// An element of a bookmark and everything in it, as read; names are written as they stand in the
// file ("bookmark:application"), namespace declarations are plain attributes.
struct Node {
    enum class Kind { element, text, data, comment, instruction, entity };
    Kind kind = Kind::element;
    QString name; // element, instruction's target, entity
    QString text; // text, data, comment, instruction's data
    QXmlStreamAttributes attributes;
    std::vector<Node> children;

    static Node element(const QString& name) {
        Node node;
        node.name = name;
        return node;
    }
    static Node whitespace(const QString& text) {
        Node node;
        node.kind = Kind::text;
        node.text = text;
        return node;
    }
    bool isWhitespace() const {
        return kind == Kind::text &&
               std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
    }
    bool isElement(const QString& tag) const { return kind == Kind::element && name == tag; }

    QString attribute(const QString& key) const { return attributes.value(key).toString(); }
    void setAttribute(const QString& key, const QString& value) {
        for (QXmlStreamAttribute& a : attributes)
            if (a.qualifiedName() == key) {
                a = QXmlStreamAttribute(key, value);
                return;
            }
        attributes.append(key, value);
    }

    Node* child(const QString& tag) {
        for (Node& c : children)
            if (c.isElement(tag)) return &c;
        return nullptr;
    }
    const Node* child(const QString& tag) const { return const_cast<Node*>(this)->child(tag); }

    // Adds an element as the last child, indented as the file is (`level`: the child's depth
    // below the list), or on the same line when its siblings are.
    Node& append(Node node, int level) {
        const QString indent = QLatin1Char('\n') + QString(2 * level, QLatin1Char(' '));
        if (children.empty()) {
            children.push_back(whitespace(indent));
            children.push_back(std::move(node));
            children.push_back(whitespace(QLatin1Char('\n') + QString(2 * (level - 1), QLatin1Char(' '))));
            return children[children.size() - 2];
        }
        if (children.back().isWhitespace()) {
            auto at = children.insert(children.end() - 1, {whitespace(indent), std::move(node)});
            return *(at + 1);
        }
        children.push_back(std::move(node));
        return children.back();
    }
    Node& childOrNew(const QString& tag, int level) {
        if (Node* found = child(tag)) return *found;
        return append(element(tag), level);
    }
    // Removes the child at `index` with the line it stood on.
    void remove(std::size_t index) {
        auto at = children.begin() + std::ptrdiff_t(index);
        if (at != children.begin() && (at - 1)->isWhitespace()) at = children.erase(at - 1);
        children.erase(at);
    }
};

// The freedesktop metadata of a bookmark, made when it has none (the bookmark is at level 1).
Node& metadata(Node& bookmark) {
    Node& info = bookmark.childOrNew(QStringLiteral("info"), 2);
    for (Node& m : info.children)
        if (m.isElement(QStringLiteral("metadata")) && m.attribute(QStringLiteral("owner")) == metadataOwner)
            return m;
    Node made = Node::element(QStringLiteral("metadata"));
    made.setAttribute(QStringLiteral("owner"), metadataOwner);
    return info.append(std::move(made), 3);
}

// The applications element of a bookmark's freedesktop metadata; null when it has none.
Node* applicationsOf(Node& bookmark) {
    Node* info = bookmark.child(QStringLiteral("info"));
    if (!info) return nullptr;
    for (Node& m : info->children)
        if (m.isElement(QStringLiteral("metadata")) && m.attribute(QStringLiteral("owner")) == metadataOwner)
            return m.child(QStringLiteral("bookmark:applications"));
    return nullptr;
}

// The index of the named application among the children of an applications element.
std::optional<std::size_t> applicationIndex(const Node& applications, const QString& name) {
    for (std::size_t i = 0; i < applications.children.size(); ++i)
        if (applications.children[i].isElement(QStringLiteral("bookmark:application")) &&
            applications.children[i].attribute(QStringLiteral("name")) == name)
            return i;
    return std::nullopt;
}

void writeNode(QXmlStreamWriter& out, const Node& node) {
    switch (node.kind) {
    case Node::Kind::element:
        out.writeStartElement(node.name);
        out.writeAttributes(node.attributes);
        for (const Node& c : node.children)
            writeNode(out, c);
        out.writeEndElement();
        break;
    case Node::Kind::text:
        out.writeCharacters(node.text);
        break;
    case Node::Kind::data:
        out.writeCDATA(node.text);
        break;
    case Node::Kind::comment:
        out.writeComment(node.text);
        break;
    case Node::Kind::instruction:
        out.writeProcessingInstruction(node.name, node.text);
        break;
    case Node::Kind::entity:
        out.writeEntityReference(node.name);
        break;
    }
}

// The reader's current token as a node (not for elements).
Node tokenNode(const QXmlStreamReader& reader) {
    Node node;
    switch (reader.tokenType()) {
    case QXmlStreamReader::Characters:
        node.kind = reader.isCDATA() ? Node::Kind::data : Node::Kind::text;
        node.text = reader.text().toString();
        break;
    case QXmlStreamReader::Comment:
        node.kind = Node::Kind::comment;
        node.text = reader.text().toString();
        break;
    case QXmlStreamReader::ProcessingInstruction:
        node.kind = Node::Kind::instruction;
        node.name = reader.processingInstructionTarget().toString();
        node.text = reader.processingInstructionData().toString();
        break;
    default:
        node.kind = Node::Kind::entity;
        node.name = reader.name().toString();
        break;
    }
    return node;
}

// Reads the element that just started (at `level`) up to its end; nothing when the file ends,
// breaks or goes deeper than deepestLevel first.
std::optional<Node> readElement(QXmlStreamReader& reader, int level) {
    Node root = Node::element(reader.qualifiedName().toString());
    root.attributes = reader.attributes();
    std::vector<Node*> open{&root};
    while (!open.empty()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (level + int(open.size()) > deepestLevel) return std::nullopt;
            Node element = Node::element(reader.qualifiedName().toString());
            element.attributes = reader.attributes();
            open.back()->children.push_back(std::move(element));
            open.push_back(&open.back()->children.back());
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            open.back()->children.push_back(tokenNode(reader));
            break;
        default:
            return std::nullopt; // the end of the file, or an error
        }
    }
    return root;
}

// How one pass over the list treats its bookmarks.
struct Pass {
    // Called with each bookmark of the list, in order; false drops it from what is written.
    std::function<bool(Node& bookmark)> bookmark;
    // Bookmarks added at the end of the list.
    std::function<std::vector<Node>()> added;
};

// Reads the list with a streaming reader and, when `out` is given, writes it again with what the
// pass changed: every token outside the bookmarks is copied as it came. The text is written as
// UTF-8 under a declaration that says so, whatever encoding the file declared. False when the
// bytes are not a bookmark list (no "xbel" root, broken XML, too deep).
bool walk(const QByteArray& bytes, const Pass& pass, QXmlStreamWriter* out) {
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(false);
    int level = 0; // of the element last opened
    bool sawRoot = false;
    // Line breaks between bookmarks wait for what follows them, so that a dropped bookmark takes
    // its line with it.
    std::optional<Node> pendingSpace;
    const auto flushSpace = [&] {
        if (pendingSpace && out) writeNode(*out, *pendingSpace);
        pendingSpace.reset();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (out) {
                out->writeStartDocument(reader.documentVersion().isEmpty()
                                            ? QStringLiteral("1.0")
                                            : reader.documentVersion().toString());
                out->device()->write("\n");
            }
            break;
        case QXmlStreamReader::DTD:
            if (out) {
                out->writeDTD(reader.text().toString());
                out->device()->write("\n");
            }
            break;
        case QXmlStreamReader::StartElement: {
            const QString name = reader.qualifiedName().toString();
            if (level == 0 && (sawRoot || name != QLatin1String("xbel"))) return false;
            if (level == 1 && name == QLatin1String("bookmark")) {
                std::optional<Node> bookmark = readElement(reader, level + 1);
                if (!bookmark) return false;
                if (pass.bookmark && !pass.bookmark(*bookmark)) {
                    pendingSpace.reset();
                    break;
                }
                flushSpace();
                if (out) writeNode(*out, *bookmark);
                break;
            }
            if (++level > deepestLevel) return false;
            sawRoot = true;
            flushSpace();
            if (out) {
                out->writeStartElement(name);
                out->writeAttributes(reader.attributes());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            if (level == 1 && pass.added)
                for (const Node& bookmark : pass.added())
                    if (out) {
                        out->writeCharacters(QStringLiteral("\n  "));
                        writeNode(*out, bookmark);
                    }
            if (level == 1 && !pendingSpace) pendingSpace = Node::whitespace(QStringLiteral("\n"));
            flushSpace();
            --level;
            if (out) out->writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (level == 1 && !reader.isCDATA() && reader.isWhitespace()) {
                flushSpace();
                pendingSpace = tokenNode(reader);
                break;
            }
            [[fallthrough]];
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            flushSpace();
            if (out) writeNode(*out, tokenNode(reader));
            if (out && level == 0) out->device()->write("\n");
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        qCWarning(logPlatformGui) << "not a bookmark list:" << reader.errorString() << "at line"
                                  << reader.lineNumber();
        return false;
    }
    if (out) {
        out->writeEndDocument();
        out->device()->write("\n");
    }
    return sawRoot;
}

// Changes the list by one pass, again from the start when another program replaced the file
// meanwhile. False (and the file as it was) when it cannot be read as a bookmark list or written.
// `changed` tells whether the pass changed anything; when it did not, nothing is written.
bool change(const QString& file, const std::function<Pass(bool& changed)>& makePass) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::optional<Snapshot> snapshot = readFile(file);
        if (!snapshot) return false;
        bool changed = false;
        const Pass pass = makePass(changed);
        QByteArray bytes;
        QXmlStreamWriter out(&bytes);
        if (!walk(snapshot->bytes, pass, &out)) {
            qCWarning(logPlatformGui) << "not a bookmark list, left alone:" << file;
            return false;
        }
        if (!changed) return true;
        switch (writeFile(*snapshot, bytes)) {
        case Written::done:
            return true;
        case Written::failed:
            return false;
        case Written::changedMeanwhile:
            continue;
        }
    }
    qCWarning(logPlatformGui) << "another program keeps changing" << file << "; left as it is";
    return false;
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
    const auto noteIn = [&](Node& bookmark) {
        bookmark.setAttribute(QStringLiteral("modified"), now);
        bookmark.setAttribute(QStringLiteral("visited"), now);
        Node& meta = metadata(bookmark);
        meta.childOrNew(QStringLiteral("mime:mime-type"), 4).setAttribute(QStringLiteral("type"), mimeType);
        Node& applications = meta.childOrNew(QStringLiteral("bookmark:applications"), 4);
        const std::optional<std::size_t> index = applicationIndex(applications, application.name);
        Node* ours = index ? &applications.children[*index] : nullptr;
        if (!ours) {
            Node made = Node::element(QStringLiteral("bookmark:application"));
            made.setAttribute(QStringLiteral("name"), application.name);
            ours = &applications.append(std::move(made), 5);
        }
        ours->setAttribute(QStringLiteral("exec"), application.exec);
        ours->setAttribute(QStringLiteral("modified"), now);
        ours->setAttribute(
            QStringLiteral("count"),
            QString::number(std::max(0, ours->attribute(QStringLiteral("count")).toInt()) + 1));
    };
    QMutexLocker locked(&fileLock());
    return change(file, [&](bool& changed) {
        changed = true;
        auto found = std::make_shared<bool>(false);
        Pass pass;
        pass.bookmark = [&, found](Node& bookmark) {
            if (!*found && bookmark.attribute(QStringLiteral("href")) == href) {
                *found = true;
                noteIn(bookmark);
            }
            return true;
        };
        pass.added = [&, found]() -> std::vector<Node> {
            if (*found) return {};
            Node bookmark = Node::element(QStringLiteral("bookmark"));
            bookmark.setAttribute(QStringLiteral("href"), href);
            bookmark.setAttribute(QStringLiteral("added"), now);
            noteIn(bookmark);
            std::vector<Node> added;
            added.push_back(std::move(bookmark));
            return added;
        };
        return pass;
    });
}

std::vector<RecentDocument> RecentDocuments::list(const QString& applicationName, int limit,
                                                  const QString& file) {
    std::optional<Snapshot> snapshot;
    {
        QMutexLocker locked(&fileLock());
        snapshot = readFile(file);
    }
    if (!snapshot || !snapshot->stamp) return {};
    std::vector<RecentDocument> documents;
    Pass pass;
    pass.bookmark = [&](Node& bookmark) {
        Node* applications = applicationsOf(bookmark);
        const std::optional<std::size_t> index =
            applications ? applicationIndex(*applications, applicationName) : std::nullopt;
        if (!index) return true;
        const QUrl url(bookmark.attribute(QStringLiteral("href")), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) return true;
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (!QFileInfo::exists(path)) return true;
        QDateTime noted = QDateTime::fromString(
            applications->children[*index].attribute(QStringLiteral("modified")), Qt::ISODateWithMs);
        if (!noted.isValid())
            noted = QDateTime::fromString(bookmark.attribute(QStringLiteral("modified")), Qt::ISODateWithMs);
        documents.push_back({path, noted});
        return true;
    };
    if (!walk(snapshot->bytes, pass, nullptr)) {
        qCWarning(logPlatformGui) << "not a bookmark list, not read:" << file;
        return {};
    }
    std::stable_sort(documents.begin(), documents.end(),
                     [](const RecentDocument& a, const RecentDocument& b) { return a.noted > b.noted; });
    if (limit >= 0 && documents.size() > std::size_t(limit)) documents.resize(std::size_t(limit));
    return documents;
}

bool RecentDocuments::forget(const QString& applicationName, const QString& file) {
    QMutexLocker locked(&fileLock());
    return change(file, [&](bool& changed) {
        Pass pass;
        pass.bookmark = [&](Node& bookmark) {
            Node* applications = applicationsOf(bookmark);
            const std::optional<std::size_t> index =
                applications ? applicationIndex(*applications, applicationName) : std::nullopt;
            if (!index) return true;
            changed = true;
            applications->remove(*index);
            // A bookmark left with no application goes.
            return std::any_of(
                applications->children.begin(), applications->children.end(),
                [](const Node& c) { return c.isElement(QStringLiteral("bookmark:application")); });
        };
        return pass;
    });
}

} // namespace nembor
