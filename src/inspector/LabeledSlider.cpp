#include "inspector/LabeledSlider.h"

#include "editor/EditorModel.h"
#include "inspector/NumberText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace nembor {

const StyleFieldSpec<double>& styleSliderField(double ProjectStyle::*member) {
    const StyleFieldSpec<double>* found = nullptr;
    forEachStyleField([&](const auto& field) {
        if constexpr (std::is_same_v<typename std::decay_t<decltype(field)>::Value, double>)
            if (field.member == member && field.title) found = &field;
    });
    if (!found) qFatal("A slider over a style field that has no slider in the style field table");
    return *found;
}

QString styleSliderTitle(const StyleFieldSpec<double>& field) {
    return QCoreApplication::translate("StyleField", field.title);
}

LabeledSlider::LabeledSlider(const QString& title, Binding binding, Range range, const QString& format,
                             double factor, QWidget* parent)
    : QWidget(parent), binding_(std::move(binding)), range_(range), format_(format), factor_(factor) {
    if (range_.upper < range_.lower) std::swap(range_.lower, range_.upper);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(title, this);
    row->addWidget(title_);
    row->addStretch(1);
    valueText_ = new QLabel(this);
    valueText_->setObjectName(QStringLiteral("valueText"));
    valueText_->setForegroundRole(QPalette::PlaceholderText);
    // Right-aligned: with the font's equal-width digits the number keeps its place while it changes.
    valueText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(valueText_);
    column->addLayout(row);

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    slider_->setSingleStep(steps / 100);
    slider_->setPageStep(steps / 10);
    slider_->setAccessibleName(title);
    column->addWidget(slider_);

    // A press on the handle or the groove starts a new movement; keys join the model's window.
    slider_->installEventFilter(this);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        if (refreshing_) return;
        const double next = valueAt(position);
        if (binding_.write) binding_.write(next);
        refresh();
    });
    refresh();
}

LabeledSlider* LabeledSlider::forStyle(EditorModel& model, const QString& title, StyleRead read,
                                       StyleWrite write, Range range, const QString& format, double factor,
                                       StyleFields fields, QWidget* parent) {
    Binding binding;
    binding.read = [&model, read] { return read(model.style()); };
    binding.write = [&model, write](double value) {
        model.changeStyle([&](ProjectStyle& style) { write(style, value); });
    };
    binding.dragStarted = [&model] { model.startOwnUndoStep(); };
    auto* slider = new LabeledSlider(title, std::move(binding), range, format, factor, parent);
    connect(&model, &EditorModel::styleFieldsChanged, slider, [slider, fields](StyleFields changed) {
        if (changed & fields) slider->refresh();
    });
    return slider;
}

LabeledSlider* LabeledSlider::forStyleField(EditorModel& model, double ProjectStyle::*member,
                                            const QString& format, double factor, StyleFields fields,
                                            QWidget* parent) {
    const StyleFieldSpec<double>& field = styleSliderField(member);
    return forStyle(
        model, styleSliderTitle(field), [member](const ProjectStyle& style) { return style.*member; },
        [member](ProjectStyle& style, double value) { style.*member = value; },
        {field.range.first, field.range.second}, format, factor, fields, parent);
}

bool LabeledSlider::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slider_ && event->type() == QEvent::MouseButtonPress && binding_.dragStarted &&
        slider_->isEnabled())
        binding_.dragStarted();
    return QWidget::eventFilter(watched, event);
}

void LabeledSlider::refresh() {
    const double current = value();
    valueText_->setText(formatNumber(format_, current * factor_));
    // A screen reader reads the value as it is shown, not the slider's position.
    slider_->setAccessibleDescription(valueText_->text());
    const int position = positionOf(current);
    if (slider_->value() == position) return;
    refreshing_ = true;
    slider_->setValue(position);
    refreshing_ = false;
}

double LabeledSlider::value() const {
    return binding_.read ? binding_.read() : range_.lower;
}

QString LabeledSlider::valueText() const {
    return valueText_->text();
}

double LabeledSlider::valueAt(int position) const {
    const double fraction = double(std::clamp(position, 0, steps)) / steps;
    return range_.lower + fraction * (range_.upper - range_.lower);
}

int LabeledSlider::positionOf(double value) const {
    const double span = range_.upper - range_.lower;
    if (!(span > 0) || !std::isfinite(value)) return 0;
    const double fraction = std::clamp((value - range_.lower) / span, 0.0, 1.0);
    return int(std::lround(fraction * steps));
}

} // namespace nembor
