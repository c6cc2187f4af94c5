#pragma once

// The language the interface is shown in, and number texts in it. Numbers a person reads in the
// windows (slider values, sizes, percentages, speeds) take the decimal separator of the interface's
// language, not of the region set on the computer: an English interface writes 1.5 on a computer
// set to a region that writes 1,5.
//
// Threads: any; the list of localizations is set once at start-up.

#include <QLocale>
#include <QString>
#include <QStringList>

namespace nembor {

// The languages the application is translated into, best first ("en" when nothing was set).
QStringList appLocalizations();
// Sets them; the application does so at start-up from its translations, tests to try a language.
void setAppLocalizations(const QStringList& languages);

// The localization that best matches the user's languages (`preferred`, best first, such as
// QLocale::system().uiLanguages()); the first localization when none matches; the system's locale
// when there are no localizations.
QLocale interfaceLocale(const QStringList& preferred);
QLocale interfaceLocale();

// A number in the interface's language with exactly `decimals` digits after the separator, and
// without group separators.
QString numberText(double value, int decimals);
// A number with at most `decimals` digits after the separator, trailing zeros dropped (1.5, 2).
QString shortNumberText(double value, int decimals);

} // namespace nembor
