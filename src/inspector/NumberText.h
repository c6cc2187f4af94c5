#pragma once

// Number texts of the inspector in the interface's language. A format names where the number goes
// and how many digits follow the separator, the way the inspector's rows describe their values:
// "%.0f%%" reads 70% for 70, "%.1fx" reads 1.5x (1,5x where the interface's language writes a
// decimal comma). Only the first "%f" conversion (with an optional precision, six digits without
// one) takes the number; "%%" writes a percent sign; any other text is kept as it stands. There
// are no group separators, as with printf.
//
// Threads: any.

#include <QLocale>
#include <QString>

namespace nembor {

// The value formatted in `locale`.
QString formatNumber(const QString& format, double value, const QLocale& locale);
// The value formatted in the interface's locale (interfaceLocale()).
QString formatNumber(const QString& format, double value);

} // namespace nembor
