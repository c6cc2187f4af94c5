#include "inspector/NumberText.h"

#include "window-kit/InterfaceLocale.h"

#include <cmath>

namespace nembor {

QString formatNumber(const QString& format, double value, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text;
    text.reserve(format.size() + 8);
    bool placed = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            text += c;
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            text += QLatin1Char('%');
            ++i;
            continue;
        }
        // "%f" or "%.<digits>f"; anything else stays as written.
        qsizetype j = i + 1;
        int precision = 6;
        if (format.at(j) == QLatin1Char('.')) {
            ++j;
            precision = 0;
            while (j < format.size() && format.at(j).isDigit() && precision < 20)
                precision = precision * 10 + format.at(j++).digitValue();
        }
        if (placed || j >= format.size() || format.at(j) != QLatin1Char('f')) {
            text += c;
            continue;
        }
        const double shown = std::isfinite(value) ? value : 0.0;
        QString number = plain.toString(shown, 'f', precision);
        // printf writes "-0" for a value that rounds to zero from below; a reader sees 0.
        if (number.startsWith(plain.negativeSign())) {
            const QString rest = number.mid(plain.negativeSign().size());
            bool allZero = true;
            for (QChar d : rest)
                if (d.isDigit() && d.digitValue() != 0) allZero = false;
            if (allZero) number = rest;
        }
        text += number;
        placed = true;
        i = j;
    }
    return text;
}

QString formatNumber(const QString& format, double value) {
    return formatNumber(format, value, interfaceLocale());
}

} // namespace nembor
