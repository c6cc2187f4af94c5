#include "inspector/BackgroundSection.h"

#include "editor/EditorModel.h"
#include "inspector/BackgroundPicker.h"
#include "inspector/LabeledSlider.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nembor {

BackgroundSection::BackgroundSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("backgroundSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Background"), this));
    picker_ = BackgroundPicker::forProject(model, this);
    column->addWidget(picker_);

    colorRow_ = new QWidget(this);
    auto* colorLine = new QHBoxLayout(colorRow_);
    colorLine->setContentsMargins(0, 0, 0, 0);
    colorLine->addWidget(new QLabel(tr("Color"), colorRow_));
    colorLine->addStretch(1);
    colorLine->addWidget(ColorWell::forStyle(
        model, tr("Color"), false, [](const ProjectStyle& s) { return s.color; },
        [](ProjectStyle& s, const RGBA& c) { s.color = c; }, StyleField::look, colorRow_));
    column->addWidget(colorRow_);

    wallpaperRows_ = new QWidget(this);
    auto* wallpaperColumn = new QVBoxLayout(wallpaperRows_);
    wallpaperColumn->setContentsMargins(0, 0, 0, 0);
    wallpaperColumn->setSpacing(8);
    auto* wallpaperLine = new QHBoxLayout();
    wallpaperLine->addWidget(new QLabel(tr("Wallpaper"), wallpaperRows_));
    wallpaperLine->addStretch(1);
    auto* replace = new QPushButton(tr("Replace…"), wallpaperRows_);
    replace->setFlat(true);
    replace->setAccessibleName(tr("Replace the wallpaper"));
    connect(replace, &QPushButton::clicked, this, [this] { model_.chooseWallpaper(window()); });
    wallpaperLine->addWidget(replace);
    auto* remove = new SymbolButton(QStringLiteral("trash"), tr("Remove the wallpaper"), wallpaperRows_);
    connect(remove, &QToolButton::clicked, this, [this] { model_.removeWallpaper(); });
    wallpaperLine->addWidget(remove);
    wallpaperColumn->addLayout(wallpaperLine);
    wallpaperColumn->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::wallpaperBlur,
                                                            QStringLiteral("%.0f%%"), 100, StyleField::look,
                                                            wallpaperRows_));
    column->addWidget(wallpaperRows_);

    auto* animate = styleToggle(
        model, tr("Move slowly"), [](const ProjectStyle& s) { return s.animateBackground; },
        [](ProjectStyle& s, bool on) { s.animateBackground = on; }, StyleField::look, this);
    animate->setToolTip(tr("The background drifts gently behind the recording, so the video feels alive"));
    column->addWidget(animate);
    column->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::padding, QStringLiteral("%.0f%%"),
                                                   500, StyleField::look, this));
    column->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::cornerRadius,
                                                   QStringLiteral("%.0f%%"), 100, StyleField::look, this));
    column->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::shadow, QStringLiteral("%.0f%%"),
                                                   100, StyleField::look, this));

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::look) refresh();
    });
    refresh();
}

void BackgroundSection::refresh() {
    const ProjectStyle& style = model_.style();
    colorRow_->setVisible(style.backgroundKind == BackgroundKind::color);
    wallpaperRows_->setVisible(style.backgroundKind == BackgroundKind::wallpaper &&
                               style.wallpaper.has_value());
}

} // namespace nembor
