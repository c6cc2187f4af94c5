#include "inspector/ZoomSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"
#include "settings-kit/RZSwitch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// The zoom list, switch, depth and speed move with the zooms; the effect, its strength and the
// motion blur are look fields.
constexpr StyleFields zoomFields = StyleField::zooms | StyleField::look;

} // namespace

// ---- Speed ---------------------------------------------------------------------------------------

SpeedSlider::SpeedSlider(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = sectionColumn(this, 2);
    column->addWidget(new QLabel(title, this));
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    auto* slow = sectionNote(tr("Slow"), this);
    slow->setWordWrap(false);
    auto* fast = sectionNote(tr("Fast"), this);
    fast->setWordWrap(false);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    slider_->setAccessibleName(title);
    row->addWidget(slow);
    row->addWidget(slider_, 1);
    row->addWidget(fast);
    column->addLayout(row);
    connect(slider_, &QSlider::sliderPressed, this, &SpeedSlider::pressed);
    connect(slider_, &QSlider::valueChanged, this,
            [this](int position) { Q_EMIT moved(double(position) / steps); });
}

void SpeedSlider::setValue(double value) {
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(std::clamp(value, 0.0, 1.0) * steps)));
}

// ---- Effect --------------------------------------------------------------------------------------

EffectControls::EffectControls(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = sectionColumn(this, 8);
    auto* picker = new QWidget(this);
    auto* pickerColumn = sectionColumn(picker, 4);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(tr("Effect"), picker));
    effect_ = new QComboBox(picker);
    effect_->setAccessibleName(tr("Effect"));
    for (ZoomEffect effect : allCases<ZoomEffect>())
        effect_->addItem(title(effect), int(effect));
    connect(effect_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = ZoomEffect(effect_->itemData(index).toInt());
        model_.changeStyle([chosen](ProjectStyle& style) { style.zoomEffect = chosen; });
    });
    row->addWidget(effect_, 1);
    pickerColumn->addLayout(row);
    detail_ = sectionNote(QString(), picker);
    detail_->setObjectName(QStringLiteral("effectDetail"));
    pickerColumn->addWidget(detail_);
    column->addWidget(picker);
    strength_ = LabeledSlider::forStyleField(model, &ProjectStyle::effectStrength, QStringLiteral("%.0f%%"),
                                             100, zoomFields, this);
    column->addWidget(strength_);
    refresh();
}

void EffectControls::refresh() {
    const ZoomEffect effect = model_.style().zoomEffect;
    effect_->setCurrentIndex(effect_->findData(int(effect)));
    setNoteText(detail_, detail(effect));
    strength_->setVisible(effect != ZoomEffect::none);
}

// ---- The section ---------------------------------------------------------------------------------

ZoomSection::ZoomSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("ZoomSection"));
    auto* column = sectionColumn(this, 10);
    column->addWidget(sectionHeader(tr("Zoom"), this));

    automaticRow_ = new QWidget(this);
    auto* automatic = new QHBoxLayout(automaticRow_);
    automatic->setContentsMargins(0, 0, 0, 0);
    auto* automaticLabel = new QLabel(tr("Zoom in on clicks"), automaticRow_);
    autoZoom_ = new RZSwitch(automaticRow_);
    autoZoom_->setAccessibleName(automaticLabel->text());
    automaticLabel->setBuddy(autoZoom_);
    connect(autoZoom_, &RZSwitch::toggled, this,
            [this](bool on) { model_.changeStyle([on](ProjectStyle& style) { style.autoZoom = on; }); });
    automatic->addWidget(automaticLabel);
    automatic->addStretch(1);
    automatic->addWidget(autoZoom_);
    column->addWidget(automaticRow_);

    ownRow_ = new QWidget(this);
    auto* own = new QHBoxLayout(ownRow_);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(new QLabel(tr("Your own zooms"), ownRow_));
    own->addStretch(1);
    auto* reset = new QPushButton(tr("Reset to Automatic"), ownRow_);
    reset->setToolTip(tr("Zoom in on every click again, as recorded"));
    connect(reset, &QPushButton::clicked, this, [this] { model_.resetZooms(); });
    own->addWidget(reset);
    column->addWidget(ownRow_);

    group_ = new QWidget(this);
    auto* groupColumn = sectionColumn(group_, 10);
    depth_ = LabeledSlider::forStyleField(model, &ProjectStyle::zoomDepth, QStringLiteral("%.1fx"), 1,
                                          zoomFields, group_);
    groupColumn->addWidget(depth_);
    const StyleFieldSpec<double>& speed = styleSliderField(&ProjectStyle::zoomSpeed);
    speed_ = new SpeedSlider(styleSliderTitle(speed), group_);
    connect(speed_, &SpeedSlider::pressed, this, [this] { model_.startOwnUndoStep(); });
    connect(speed_, &SpeedSlider::moved, this, [this, member = speed.member](double value) {
        model_.changeStyle([member, value](ProjectStyle& style) { style.*member = value; });
    });
    groupColumn->addWidget(speed_);
    effect_ = new EffectControls(model, group_);
    groupColumn->addWidget(effect_);
    column->addWidget(group_);

    blur_ = LabeledSlider::forStyleField(model, &ProjectStyle::motionBlur, QStringLiteral("%.0f%%"), 100,
                                         zoomFields, this);
    column->addWidget(blur_);

    footnote_ =
        sectionNote(tr("Click a zoom on the timeline to change it, or use Add Zoom at the playhead."), this);
    footnote_->setObjectName(QStringLiteral("zoomFootnote"));
    column->addWidget(footnote_);

    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & zoomFields) refresh();
    });
    connect(&model, &EditorModel::segmentsChanged, this, &ZoomSection::refresh);
    connect(&model, &EditorModel::selectedZoomIDChanged, this, &ZoomSection::refresh);
    refresh();
}

void ZoomSection::refresh() {
    const ProjectStyle& style = model_.style();
    automaticRow_->setVisible(!style.zooms);
    ownRow_->setVisible(style.zooms.has_value());
    {
        const QSignalBlocker quiet(autoZoom_);
        autoZoom_->setChecked(style.autoZoom);
    }
    group_->setEnabled(!model_.workingZooms().empty());
    speed_->setValue(style.zoomSpeed);
    effect_->refresh();
    footnote_->setVisible(!model_.selectedZoom());
}

} // namespace nembor
