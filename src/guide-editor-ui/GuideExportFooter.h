#pragma once

// The bottom of the guide inspector: the export format, Export (or the progress of the export
// under way), Make a Video for a guide package of its own, the privacy note, the last failed
// save, and the last exported file with "Show in Folder". The footer only reflects the model's
// export and video state and starts the model's runs.
//
// Threads: main thread only.

#include "guides/GuideExportFormat.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace nembor {

class GuideEditorModel;

class GuideExportFooter : public QWidget {
    Q_OBJECT
public:
    explicit GuideExportFooter(GuideEditorModel& model, QWidget* parent = nullptr);

    // How "Show in Folder" shows a file (the file manager by default; tests watch it).
    static void setRevealer(std::function<void(const QString& path)> revealer);

    void refresh();
    // Shows the footer as it is while an export of `format` runs, whatever the model holds, until
    // the footer next follows a change of the model (a picture of that state without holding up a
    // real export).
    void showExporting(GuideExportFormat format);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshColours();
    void refreshFor(std::optional<GuideExportFormat> exporting);

    GuideEditorModel& model_;
    QComboBox* format_ = nullptr;
    QPushButton* export_ = nullptr;
    QWidget* progressRow_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* video_ = nullptr;
    QLabel* note_ = nullptr;
    QWidget* errorRow_ = nullptr;
    QLabel* errorSymbol_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* exported_ = nullptr;
    QPushButton* showInFolder_ = nullptr;
};

} // namespace nembor
