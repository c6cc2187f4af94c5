#pragma once

// Rows for continuous values. SliderRow: a label, a 180 pt slider and the value written beside it
// (value × factor through a printf-style format, with the interface locale's decimal separator, at
// least 40 pt wide, trailing-aligned). SpeedRow: a label and a 160 pt slider over 0 to 1 between
// "Slow" and "Fast". Both read their value through a binding and write every move back to it; the
// stored value is never scaled.
//
// Threads: main thread only.

#include "settings-kit/RZBinding.h"
#include "settings-kit/RZRow.h"

#include <QLocale>

class QSlider;
class QLabel;

namespace nembor {

// The value's text: every "%.Nf" (N digits, default 6) of the format replaced by value × factor
// with the locale's decimal separator and no group separators, every "%%" by "%". Without a
// locale, the interface's (its language, not the computer's region).
QString sliderValueText(double value, double factor, const QString& format, const QLocale& locale);
QString sliderValueText(double value, double factor, const QString& format);

class SliderRow : public RZRow {
    Q_OBJECT
public:
    SliderRow(const QString& title, RZBinding<double> value, double minimum, double maximum, QString format,
              double factor, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    QLabel* valueLabel() const { return text_; }
    // Reads the bound value again (after it changed elsewhere).
    void reload();

    static constexpr int steps = 1000; // slider positions over the range

    struct Parts {
        QSlider* slider;
        QLabel* text;
        QWidget* line;
    };

private:
    SliderRow(const QString& title, RZBinding<double> value, double minimum, double maximum, QString format,
              double factor, Parts parts, QWidget* parent);
    RZBinding<double> value_;
    double minimum_;
    double maximum_;
    QString format_;
    double factor_;
    QSlider* slider_;
    QLabel* text_;
};

class SpeedRow : public RZRow {
    Q_OBJECT
public:
    SpeedRow(const QString& title, RZBinding<double> value, QWidget* parent = nullptr);
    QSlider* slider() const { return slider_; }
    void reload();

private:
    SpeedRow(const QString& title, RZBinding<double> value, SliderRow::Parts parts, QWidget* parent);
    RZBinding<double> value_;
    QSlider* slider_;
};

} // namespace nembor
