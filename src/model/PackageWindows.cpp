#include "model/PackageWindows.h"

#include <QDir>
#include <QFileInfo>

namespace nembor {

namespace {

PackageWindows::Closer& editorCloser() {
    static PackageWindows::Closer closer;
    return closer;
}

PackageWindows::Closer& guideCloser() {
    static PackageWindows::Closer closer;
    return closer;
}

} // namespace

void PackageWindows::setEditorWindowCloser(Closer closer) {
    editorCloser() = std::move(closer);
}
void PackageWindows::setGuideWindowCloser(Closer closer) {
    guideCloser() = std::move(closer);
}

bool PackageWindows::closeEditorWindow(const QString& packagePath) {
    return !editorCloser() || editorCloser()(standardizedPath(packagePath));
}

bool PackageWindows::closeGuideWindow(const QString& packagePath) {
    return !guideCloser() || guideCloser()(standardizedPath(packagePath));
}

QString PackageWindows::standardizedPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace nembor
