#include "guides/GuideExport.h"

#include "guides/GuideHtml.h"
#include "guides/GuideMarkdown.h"
#include "guides/GuidePdf.h"
#include "guides/PreparedGuide.h"
#include "model/SafeFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(guideExport, "nembor.guides")

namespace fs = std::filesystem;

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

QString upperUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

GuideFailure writeFailure(const QString& name, const QString& reason) {
    //: An exported guide could not be written; %1 is the file's name, %2 the system's reason
    return GuideFailure(
        QCoreApplication::translate("GuideExport", "“%1” could not be written: %2").arg(name, reason));
}

// Removes what it holds when it goes: the staging item, a hidden copy next to the destination.
class TemporaryItem {
public:
    explicit TemporaryItem(QString path) : path_(std::move(path)) {}
    ~TemporaryItem() {
        if (path_.isEmpty()) return;
        std::error_code ignored;
        fs::remove_all(nativePath(path_), ignored);
    }
    TemporaryItem(const TemporaryItem&) = delete;
    TemporaryItem& operator=(const TemporaryItem&) = delete;
    const QString& path() const { return path_; }
    void release() { path_.clear(); }

private:
    QString path_;
};

GuideResult<void> writeStagingFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        return std::unexpected(writeFailure(QFileInfo(path).fileName(), file.errorString()));
    return {};
}

GuideResult<void> writeStagingItem(const PreparedGuide& prepared, GuideExportFormat format,
                                   const QString& item, const QString& destination) {
    switch (format) {
    case GuideExportFormat::pdf: {
        const QSizeF page = guidePageSize();
        const QByteArray pdf = writeGuidePDF(prepared, page.width(), page.height());
        // An empty document is a failure, not an export: the earlier one must stay.
        if (pdf.isEmpty()) {
            //: The PDF of a guide could not be made
            return std::unexpected(GuideFailure(
                QCoreApplication::translate("GuideExport", "The PDF document could not be made.")));
        }
        return writeStagingFile(item, pdf);
    }
    case GuideExportFormat::html:
        return writeStagingFile(item, guideHTML(prepared).toUtf8());
    case GuideExportFormat::markdown: {
        // The folder's whole name names the text: a title such as "Guide 14.14.05" holds full
        // stops that start no extension. Only a typed ".md" is not repeated.
        auto written = writeGuideMarkdown(
            prepared, item, withoutExtension(QFileInfo(destination).fileName(), QStringLiteral("md")));
        if (!written) return std::unexpected(GuideFailure(written.error()));
        return {};
    }
    }
    return {};
}

// Brings the finished item next to the destination, into `sibling`: a rename when both lie on one
// file system, a copy otherwise.
GuideResult<void> placeBeside(const QString& item, const QString& sibling) {
    std::error_code error;
    fs::rename(nativePath(item), nativePath(sibling), error);
    if (!error) return {};
    error.clear();
    fs::copy(nativePath(item), nativePath(sibling), fs::copy_options::recursive, error);
    if (error)
        return std::unexpected(
            writeFailure(QFileInfo(sibling).fileName(), QString::fromStdString(error.message())));
    return {};
}

GuideFailure trashFailure(const QString& destination) {
    //: An earlier export could not be moved to the trash, so the new one was not saved; %1 is its name
    return GuideFailure(QCoreApplication::translate(
                            "GuideExport", "“%1” could not be moved to the trash, so it was not replaced.")
                            .arg(QFileInfo(destination).fileName()));
}

GuideFailure placeFailure(const QString& destination, const std::error_code& error) {
    //: A finished export could not take its name; %1 is the name, %2 the system's reason
    return GuideFailure(QCoreApplication::translate("GuideExport", "“%1” could not be saved: %2")
                            .arg(QFileInfo(destination).fileName(), QString::fromStdString(error.message())));
}

bool exists(const QString& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(nativePath(path), ignored));
}

// A file: the earlier one goes to the trash, then the new one is renamed to its name.
GuideResult<void> replaceFile(const QString& ready, const QString& destination) {
    if (exists(destination) && !moveToTrash(destination)) return std::unexpected(trashFailure(destination));
    std::error_code error;
    fs::rename(nativePath(ready), nativePath(destination), error);
    if (error) return std::unexpected(placeFailure(destination, error));
    return {};
}

// A folder: the earlier one is set aside (under its own name inside a hidden holder, so that it
// keeps its name in the trash), the new one takes its place, then the earlier one goes to the
// trash. When the trash refuses it, everything is put back as it was.
GuideResult<void> replaceFolder(const QString& ready, const QString& destination) {
    std::error_code error;
    if (!exists(destination)) {
        fs::rename(nativePath(ready), nativePath(destination), error);
        if (error) return std::unexpected(placeFailure(destination, error));
        return {};
    }
    const QFileInfo target(destination);
    const QString holder = target.dir().filePath(QLatin1Char('.') + target.fileName() +
                                                 QStringLiteral(".earlier-") + upperUuid().left(8));
    const QString aside = QDir(holder).filePath(target.fileName());
    if (!QDir().mkdir(holder))
        return std::unexpected(placeFailure(destination, std::make_error_code(std::errc::io_error)));
    const auto dropHolder = [&] { QDir().rmdir(holder); };

    fs::rename(nativePath(destination), nativePath(aside), error);
    if (error) {
        dropHolder();
        return std::unexpected(placeFailure(destination, error));
    }
    fs::rename(nativePath(ready), nativePath(destination), error);
    if (error) {
        std::error_code ignored;
        fs::rename(nativePath(aside), nativePath(destination), ignored);
        dropHolder();
        return std::unexpected(placeFailure(destination, error));
    }
    if (!moveToTrash(aside)) {
        std::error_code ignored;
        fs::rename(nativePath(destination), nativePath(ready), ignored);
        fs::rename(nativePath(aside), nativePath(destination), ignored);
        dropHolder();
        return std::unexpected(trashFailure(destination));
    }
    dropHolder();
    return {};
}

} // namespace

GuideResult<void> exportGuide(const Guide& guide, const QString& folder, GuideExportFormat format,
                              const QString& destination, const QString& stagingFolder) {
    auto prepared = PreparedGuide::make(guide, folder, format);
    if (!prepared) return std::unexpected(prepared.error());

    QDir().mkpath(stagingFolder);
    QString itemName = upperUuid();
    if (format == GuideExportFormat::pdf) itemName += QStringLiteral(".pdf");
    if (format == GuideExportFormat::html) itemName += QStringLiteral(".html");
    const TemporaryItem staging(QDir(stagingFolder).filePath(itemName));
    if (auto written = writeStagingItem(*prepared, format, staging.path(), destination); !written)
        return written;

    const QFileInfo target(destination);
    TemporaryItem ready(
        target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial")));
    {
        std::error_code ignored;
        fs::remove_all(nativePath(ready.path()), ignored); // a leftover of an interrupted export
    }
    if (auto placed = placeBeside(staging.path(), ready.path()); !placed) return placed;

    auto replaced = format == GuideExportFormat::markdown ? replaceFolder(ready.path(), destination)
                                                          : replaceFile(ready.path(), destination);
    if (!replaced) {
        qCWarning(guideExport) << "export to" << destination << "failed:" << replaced.error().message;
        return replaced;
    }
    ready.release();
    return {};
}

} // namespace nembor
