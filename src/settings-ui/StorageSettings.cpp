#include "settings-ui/StorageSettings.h"

#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-ui/PageParts.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nembor {

namespace {
QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}
} // namespace

StorageSettings::StorageSettings(StorageLocations& locations, std::function<void(const QString&)> showFolder,
                                 QWidget* parent)
    : RZPage(parent), locations_(locations), showFolder_(std::move(showFolder)) {
    auto* folders =
        new RZGroup(std::nullopt, nullptr,
                    RZGroup::footerText(localized("Projects are kept in Kavrel Nembor on this computer until "
                                                  "you choose a folder. The first export asks "
                                                  "where to save. Any folder works, including cloud folders "
                                                  "and network drives. Recordings and exports "
                                                  "are made on this computer first and moved to the folder "
                                                  "when they are finished, so a cloud service or "
                                                  "network drive only ever receives complete files. Changing "
                                                  "the projects folder leaves existing projects "
                                                  "where they are.")));
    addWidget(folders);
    projects_ = makeRow(StorageLocations::Kind::projects);
    exports_ = makeRow(StorageLocations::Kind::exports);
    auto rowOf = [](const QString& title, const RowControls& row) {
        auto* control = new QWidget;
        auto* column = new QVBoxLayout(control);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(6);
        column->addWidget(lineOf({nullptr, row.icon, row.location}, 6), 0, Qt::AlignRight);
        column->addWidget(lineOf({nullptr, row.keep, row.show, row.choose}), 0, Qt::AlignRight);
        return new RZRow(title, std::nullopt, control);
    };
    folders->addRow(rowOf(localized("Projects"), projects_));
    folders->addRow(rowOf(localized("Exports"), exports_));

    problemGroup_ = new RZGroup;
    problem_ = new QLabel;
    problem_->setTextFormat(Qt::PlainText);
    problem_->setWordWrap(true);
    auto* warning = new QLabel;
    warning->setPixmap(
        symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 14, RZColor::attention.resolve(false)));
    problemGroup_->addRow(new RZFreeRow(lineOf({warning, problem_}, 6)));
    addWidget(problemGroup_);

    connect(&locations_, &StorageLocations::projectsFolderChanged, this, &StorageSettings::refresh);
    connect(&locations_, &StorageLocations::exportFolderChanged, this, &StorageSettings::refresh);
    connect(&locations_, &StorageLocations::problemChanged, this, &StorageSettings::refresh);
    refresh();
}

StorageSettings::RowControls StorageSettings::makeRow(StorageLocations::Kind kind) {
    RowControls row;
    row.icon = new QLabel;
    row.location = new QLabel;
    row.location->setTextFormat(Qt::PlainText);
    if (kind == StorageLocations::Kind::projects)
        row.keep = pageButton(localized("Keep in Nembor"), [this] { locations_.resetProjectsFolder(); });
    if (row.keep)
        row.keep->setToolTip(
            localized("Keep new projects in Kavrel Nembor on this computer. Projects in the chosen folder "
                      "stay there."));
    row.show = pageButton(localized("Show in Folder"), [this, kind] {
        const auto folder = kind == StorageLocations::Kind::projects
                                ? std::optional(locations_.projectsFolder())
                                : locations_.exportFolder();
        if (folder && showFolder_) showFolder_(*folder);
    });
    row.choose = pageButton(localized("Choose…"), [this, kind] { locations_.choose(kind, window()); });
    return row;
}

void StorageSettings::refresh() {
    const bool atDefault = locations_.usesDefaultProjectsFolder();
    const auto exportFolder = locations_.exportFolder();
    const auto place = [](RowControls& row, const std::optional<QString>& folder, const QString& text,
                          bool showIcon) {
        row.location->setText(row.location->fontMetrics().elidedText(text, Qt::ElideMiddle, 320));
        row.location->setToolTip(plainToolTip(text));
        row.icon->setVisible(showIcon);
        if (showIcon && folder)
            row.icon->setPixmap(QFileIconProvider().icon(QFileInfo(*folder)).pixmap(16, 16));
        row.show->setVisible(folder.has_value());
    };
    place(projects_, locations_.projectsFolder(), locations_.projectsFolderLabel(), !atDefault);
    projects_.keep->setVisible(!atDefault);
    projects_.choose->setText(atDefault ? localized("Choose…") : localized("Change…"));
    place(exports_, exportFolder,
          exportFolder ? locations_.displayPath(*exportFolder)
                       : localized("Not chosen", "No export folder chosen yet, the first export asks"),
          exportFolder.has_value());
    exports_.choose->setText(exportFolder ? localized("Change…") : localized("Choose…"));
    const auto problem = locations_.problem();
    problemGroup_->setVisible(problem.has_value());
    problem_->setText(problem.value_or(QString()));
    QPalette palette = problem_->palette();
    palette.setColor(QPalette::WindowText, RZColor::attention.resolve(this));
    problem_->setPalette(palette);
}

} // namespace nembor
