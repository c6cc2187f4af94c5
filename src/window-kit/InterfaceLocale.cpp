#include "window-kit/InterfaceLocale.h"

#include <QMutex>

#include <cmath>

namespace nembor {

namespace {

QMutex localizationsLock;
QStringList& localizations() {
    static QStringList languages{QStringLiteral("en")};
    return languages;
}

QString languageOf(const QString& name) {
    return name.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

QLocale plainLocale(const QString& name) {
    QLocale locale(name);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QStringList appLocalizations() {
    const QMutexLocker guard(&localizationsLock);
    return localizations();
}

void setAppLocalizations(const QStringList& languages) {
    const QMutexLocker guard(&localizationsLock);
    localizations() = languages;
}

QLocale interfaceLocale(const QStringList& preferred) {
    const QStringList available = appLocalizations();
    if (available.isEmpty()) return plainLocale(QLocale::system().name());
    for (const QString& wanted : preferred)
        for (const QString& language : available)
            if (languageOf(language) == languageOf(wanted)) return plainLocale(language);
    return plainLocale(available.first());
}

QLocale interfaceLocale() {
    return interfaceLocale(QLocale::system().uiLanguages());
}

QString numberText(double value, int decimals) {
    return interfaceLocale().toString(std::isfinite(value) ? value : 0.0, 'f', decimals);
}

QString shortNumberText(double value, int decimals) {
    const QLocale locale = interfaceLocale();
    QString text = locale.toString(std::isfinite(value) ? value : 0.0, 'f', decimals);
    const QString separator = locale.decimalPoint();
    if (decimals > 0 && text.contains(separator)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(1);
        if (text.endsWith(separator)) text.chop(separator.size());
    }
    return text;
}

} // namespace nembor
