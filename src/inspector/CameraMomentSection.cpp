#include "inspector/CameraMomentSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"
#include "window-kit/SymbolIcon.h"

#include <QComboBox>
#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace nembor {

namespace {

// A picker whose closed box shows the chosen layout's symbol; its list shows symbols and names.
class LayoutPicker : public QComboBox {
public:
    using QComboBox::QComboBox;

    QSize sizeHint() const override {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QSize symbol(iconSize().width() + 4, std::max(iconSize().height(), fontMetrics().height()));
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, symbol, this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText.clear();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

QString cameraMomentTimeText(const CameraMoment& moment) {
    return editorTimeText(moment.start) + QStringLiteral(" - ") + editorTimeText(moment.end);
}

CameraMomentSection::CameraMomentSection(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("cameraMomentSection"));
    auto* column = sectionColumn(this, 6);
    column->addWidget(sectionHeader(tr("Camera Moments"), this));
    hint_ =
        sectionHint(tr("Show only the camera for an intro, put it side by side with the screen, or hide it "
                       "for a while. The video blends between them."),
                    this);
    column->addWidget(hint_);
    rows_ = new SectionRows(4, this);
    column->addWidget(rows_);

    auto* add = menuButton(tr("Add at Playhead"), this);
    add->setAccessibleName(tr("Add a Camera Moment at the Playhead"));
    for (CameraMoment::Layout layout : allCases<CameraMoment::Layout>())
        add->menu()->addAction(symbolIcon(cameraLayoutSymbolName(layout), palette()), title(layout), this,
                               [this, layout] { model_.addCameraMoment(layout); });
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
    rows_->clear();
    const auto& moments = model_.style().cameraMoments;
    hint_->setVisible(moments.empty());
    const auto& focused = model_.focusedMomentID();
    for (const CameraMoment& moment : moments) {
        auto* row = new QWidget(rows_);
        row->setObjectName(QStringLiteral("cameraMoment"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        const QString span = cameraMomentTimeText(moment);
        auto* layout = new LayoutPicker(row);
        layout->setObjectName(QStringLiteral("cameraLayout"));
        layout->setAccessibleName(tr("Layout of %1", "A camera moment's layout; %1 its time span").arg(span));
        for (CameraMoment::Layout value : allCases<CameraMoment::Layout>())
            layout->addItem(symbolIcon(cameraLayoutSymbolName(value), palette()), title(value), int(value));
        layout->setCurrentIndex(layout->findData(int(moment.layout)));
        layout->setToolTip(title(moment.layout));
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
        rows_->add(row);
    }
    rebuilding_ = false;
}

} // namespace nembor
