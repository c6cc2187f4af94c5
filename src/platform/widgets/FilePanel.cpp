#include "platform/widgets/FilePanel.h"

#include <QFileDialog>

namespace nembor {

void chooseFile(const FilePanelRequest& request, QWidget* window,
                std::function<void(std::optional<QString> file)> completion) {
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters(request.mimeTypes);
    dialog->setWindowTitle(request.title);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         std::optional<QString> file;
                         const QStringList chosen = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !chosen.isEmpty() && !chosen.front().isEmpty())
                             file = chosen.front();
                         if (completion) completion(file);
                     });
    if (window) {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    } else {
        dialog->exec();
    }
}

} // namespace nembor
