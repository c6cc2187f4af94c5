#include "app/OpenPanel.h"

#include "app/DocumentRouting.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace nembor {

namespace {

// A package for the panel: a folder with either package extension in any letter case, as the
// file manager shows it (routing then goes by the exact extension).
bool isPackageFolder(const QString& path) {
    const QString extension = packageExtension(path);
    const bool packageExtension =
        extension.compare(QLatin1String(kProjectPackageExtension), Qt::CaseInsensitive) == 0 ||
        extension.compare(QLatin1String(kGuidePackageExtension), Qt::CaseInsensitive) == 0;
    return packageExtension && QFileInfo(path).isDir();
}

} // namespace

OpenPanelStep openPanelStep(const QStringList& selected) {
    if (selected.isEmpty()) return OpenPanelStep::stay;
    if (std::all_of(selected.begin(), selected.end(), isPackageFolder)) return OpenPanelStep::choose;
    if (selected.size() == 1 && QFileInfo(selected.front()).isDir()) return OpenPanelStep::enterFolder;
    return OpenPanelStep::stay;
}

OpenPanel::OpenPanel(const QString& startFolder, QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("openPanel"));
    // The widget panel: the desktop's own would walk into package folders.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Packages are folders, so the panel selects folders; several may be chosen at once.
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    //: Title of the panel of File > Open Project…, which opens projects and guides
    setWindowTitle(tr("Open Project or Guide"));
    for (auto* view : findChildren<QAbstractItemView*>())
        if (view->objectName() == QLatin1String("listView") ||
            view->objectName() == QLatin1String("treeView"))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (!startFolder.isEmpty()) setDirectory(startFolder);
    lastFolder_ = directory().absolutePath();
    connect(this, &QFileDialog::directoryEntered, this, &OpenPanel::takeEnteredFolder);
}

void OpenPanel::takeEnteredFolder(const QString& folder) {
    if (!isPackageFolder(folder)) {
        lastFolder_ = QDir::cleanPath(folder);
        return;
    }
    // A double click went into a package: stay where the panel was and choose it instead.
    chosen_ = {QDir::cleanPath(folder)};
    const QString back = lastFolder_;
    QTimer::singleShot(0, this, [this, back] {
        setDirectory(back);
        QDialog::accept();
    });
}

void OpenPanel::accept() {
    const QStringList selected = selectedFiles();
    switch (openPanelStep(selected)) {
    case OpenPanelStep::choose:
        chosen_.clear();
        for (const QString& path : selected)
            chosen_ << QDir::cleanPath(path);
        QDialog::accept();
        return;
    case OpenPanelStep::enterFolder:
        setDirectory(selected.front());
        return;
    case OpenPanelStep::stay:
        return;
    }
}

QStringList OpenPanel::choose(const QString& startFolder, QWidget* parent) {
    OpenPanel panel(startFolder, parent);
    if (panel.exec() != QDialog::Accepted) return {};
    return panel.chosen();
}

} // namespace nembor
