#include "editor-ui/SheetFooter.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

namespace nembor {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SheetFooter", text);
}

} // namespace

QVBoxLayout* sheetColumn(QDialog* sheet, const QString& title, int width) {
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedWidth(width);
    sheet->setWindowTitle(title);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* heading = new QLabel(title, sheet);
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    column->addWidget(heading);
    return column;
}

SheetFooter SheetFooter::make(QDialog* sheet, Actions actions, std::initializer_list<QWidget*> middle) {
    SheetFooter footer;
    footer.row = new QHBoxLayout();
    if (actions.remove) {
        footer.remove = new QPushButton(tr("Delete"), sheet);
        footer.remove->setAutoDefault(false);
        QObject::connect(footer.remove, &QPushButton::clicked, sheet, std::move(actions.remove));
        footer.row->addWidget(footer.remove);
    }
    footer.row->addStretch(1);
    for (QWidget* widget : middle)
        footer.row->addWidget(widget);
    auto* cancel = new QPushButton(tr("Cancel"), sheet);
    cancel->setAutoDefault(false);
    footer.done = new QPushButton(tr("Done"), sheet);
    footer.done->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, sheet, std::move(actions.cancel));
    QObject::connect(footer.done, &QPushButton::clicked, sheet, std::move(actions.done));
    footer.row->addWidget(cancel);
    footer.row->addWidget(footer.done);
    return footer;
}

} // namespace nembor
