#include "inspector/CameraMomentSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"
#include "window-kit/SymbolIcon.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nembor {

QString cameraLayoutSymbol(CameraMoment::Layout layout) {
    switch (layout) {
    case CameraMoment::Layout::cameraOnly:
        return QStringLiteral("person.crop.rectangle.fill");
    case CameraMoment::Layout::sideBySide:
        return QStringLiteral("rectangle.split.2x1");
    case CameraMoment::Layout::screenOnly:
        return QStringLiteral("rectangle.on.rectangle.slash");
    }
    return {};
}

QString cameraMomentTimeText(const CameraMoment& moment) {
    return editorTimeText(moment.start) + QStringLiteral(" - ") + editorTimeText(moment.end);
}

CameraMomentSection::CameraMomentSection(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("cameraMomentSection"));
    auto* column = sectionColumn(this, 6);
    column->addWidget(sectionHeader(tr("Camera Moments"), this));
    auto* hint =
        sectionNote(tr("Show only the camera for an intro, put it side by side with the screen, or hide it "
                       "for a while. The video blends between them."),
                    this);
    QFont callout = hint->font();
    callout.setPointSizeF(font().pointSizeF() * 0.95);
    hint->setFont(callout);
    hint_ = hint;
    column->addWidget(hint_);
    rows_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    column->addWidget(rows_);

    auto* add = new QToolButton(this);
    add->setText(tr("Add at Playhead"));
    add->setAccessibleName(tr("Add a Camera Moment at the Playhead"));
    add->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(add);
    for (CameraMoment::Layout layout : allCases<CameraMoment::Layout>())
        menu->addAction(symbolIcon(cameraLayoutSymbol(layout), palette()), title(layout), this,
                        [this, layout] { model_.addCameraMoment(layout); });
    add->setMenu(menu);
    column->addWidget(add, 0, Qt::AlignLeading);

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::cameraMoments) rebuildRows();
    });
    connect(&model_, &EditorModel::focusedMomentIDChanged, this, &CameraMomentSection::rebuildRows);
    rebuildRows();
}

void CameraMomentSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The rows' symbols and tinted times are drawn in the appearance's colours.
    if (event->type() == QEvent::PaletteChange && !rebuilding_) rebuildRows();
}

void CameraMomentSection::rebuildRows() {
    rebuilding_ = true;
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto& moments = model_.style().cameraMoments;
    hint_->setVisible(moments.empty());
    rows_->setVisible(!moments.empty());
    const auto& focused = model_.focusedMomentID();
    for (const CameraMoment& moment : moments) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("cameraMoment"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        const QString span = cameraMomentTimeText(moment);
        auto* layout = new QComboBox(row);
        layout->setAccessibleName(tr("Layout of %1", "A camera moment's layout; %1 its time span").arg(span));
        for (CameraMoment::Layout value : allCases<CameraMoment::Layout>())
            layout->addItem(symbolIcon(cameraLayoutSymbol(value), palette()), title(value), int(value));
        layout->setCurrentIndex(layout->findData(int(moment.layout)));
        layout->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        layout->setMinimumContentsLength(5);
        connect(layout, &QComboBox::activated, this, [this, layout, moment](int index) {
            CameraMoment changed = moment;
            changed.layout = CameraMoment::Layout(layout->itemData(index).toInt());
            model_.saveCameraMoment(changed);
        });
        line->addWidget(layout);
        line->addStretch(1);
        auto* time = new QPushButton(span, row);
        time->setFlat(true);
        const bool isFocused = focused && *focused == moment.id;
        QPalette tinted = time->palette();
        tinted.setColor(QPalette::ButtonText,
                        themeColor(isFocused ? ThemeRole::highlight : ThemeRole::secondaryText, palette()));
        time->setPalette(tinted);
        time->setProperty("focusedMoment", isFocused);
        time->setToolTip(tr("Go to this moment"));
        time->setAccessibleName(tr("Go to the moment %1").arg(span));
        const QUuid id = moment.id;
        connect(time, &QPushButton::clicked, this, [this, id] { model_.focusCameraMoment(id); });
        line->addWidget(time);
        auto* more = new QToolButton(row);
        more->setAutoRaise(true);
        more->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), palette()));
        more->setPopupMode(QToolButton::InstantPopup);
        more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        more->setAccessibleName(tr("More for the moment %1").arg(span));
        auto* menu = new QMenu(more);
        menu->addAction(tr("Start at Playhead"), this, [this, moment] {
            CameraMoment changed = moment;
            changed.start = model_.currentTime();
            model_.saveCameraMoment(changed);
        });
        menu->addAction(tr("End at Playhead"), this, [this, moment] {
            CameraMoment changed = moment;
            changed.end = model_.currentTime();
            model_.saveCameraMoment(changed);
        });
        menu->addSeparator();
        menu->addAction(tr("Remove"), this, [this, id] { model_.removeCameraMoment(id); });
        more->setMenu(menu);
        line->addWidget(more);
        rowsLayout_->addWidget(row);
    }
    rebuilding_ = false;
}

} // namespace nembor
