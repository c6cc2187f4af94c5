#include "settings-ui/SliderRow.h"

#include "settings-kit/RZStyle.h"
#include "window-kit/InterfaceLocale.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

QSlider* makeSlider(const QString& title, int width) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, SliderRow::steps);
    slider->setFixedWidth(width);
    slider->setAccessibleName(title);
    return slider;
}

int position(double value, double minimum, double maximum) {
    if (!(maximum > minimum)) return 0;
    const double t = std::clamp((value - minimum) / (maximum - minimum), 0.0, 1.0);
    return int(std::lround(t * SliderRow::steps));
}

double valueAt(int position, double minimum, double maximum) {
    return minimum + (maximum - minimum) * double(position) / SliderRow::steps;
}

QWidget* line(std::initializer_list<QWidget*> items) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* item : items)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

QString sliderValueText(double value, double factor, const QString& format, const QLocale& locale) {
    static const QRegularExpression conversion(QStringLiteral("%%|%(?:\\.(\\d+))?f"));
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString result;
    qsizetype at = 0;
    auto it = conversion.globalMatch(format);
    while (it.hasNext()) {
        const auto match = it.next();
        result += format.mid(at, match.capturedStart() - at);
        if (match.captured() == QLatin1String("%%"))
            result += QLatin1Char('%');
        else
            result +=
                plain.toString(value * factor, 'f', match.hasCaptured(1) ? match.captured(1).toInt() : 6);
        at = match.capturedEnd();
    }
    return result + format.mid(at);
}

QString sliderValueText(double value, double factor, const QString& format) {
    return sliderValueText(value, factor, format, interfaceLocale());
}

SliderRow::SliderRow(const QString& title, RZBinding<double> value, double minimum, double maximum,
                     QString format, double factor, QWidget* parent)
    : SliderRow(
          title, std::move(value), minimum, maximum, std::move(format), factor,
          [&title] {
              auto* slider = makeSlider(title, 180);
              auto* text = new QLabel;
              QFont digits = rzSystemFont(13);
              digits.setStyleHint(QFont::Monospace);
              text->setFont(digits);
              text->setMinimumWidth(40);
              text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
              return Parts{slider, text, line({slider, text})};
          }(),
          parent) {}

SliderRow::SliderRow(const QString& title, RZBinding<double> value, double minimum, double maximum,
                     QString format, double factor, Parts parts, QWidget* parent)
    : RZRow(title, std::nullopt, parts.line, parent), value_(std::move(value)), minimum_(minimum),
      maximum_(maximum), format_(std::move(format)), factor_(factor), slider_(parts.slider),
      text_(parts.text) {
    connect(slider_, &QSlider::valueChanged, this, [this](int at) {
        const double v = valueAt(at, minimum_, maximum_);
        value_(v);
        text_->setText(sliderValueText(v, factor_, format_));
    });
    reload();
}

void SliderRow::reload() {
    const double v = value_();
    const QSignalBlocker blocker(slider_);
    slider_->setValue(position(v, minimum_, maximum_));
    text_->setText(sliderValueText(v, factor_, format_));
}

SpeedRow::SpeedRow(const QString& title, RZBinding<double> value, QWidget* parent)
    : SpeedRow(
          title, std::move(value),
          [&title] {
              auto* slider = makeSlider(title, 160);
              return SliderRow::Parts{
                  slider, nullptr,
                  line({new QLabel(localized("Slow")), slider, new QLabel(localized("Fast"))})};
          }(),
          parent) {}

SpeedRow::SpeedRow(const QString& title, RZBinding<double> value, SliderRow::Parts parts, QWidget* parent)
    : RZRow(title, std::nullopt, parts.line, parent), value_(std::move(value)), slider_(parts.slider) {
    connect(slider_, &QSlider::valueChanged, this, [this](int at) { value_(valueAt(at, 0, 1)); });
    reload();
}

void SpeedRow::reload() {
    const QSignalBlocker blocker(slider_);
    slider_->setValue(position(value_(), 0, 1));
}

} // namespace nembor
