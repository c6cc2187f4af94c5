#pragma once

// The links to the vendor's web pages and support mail: one site root (a build setting on https),
// an optional language folder chosen from the interface language, and a fixed path. Every part that
// is not fixed (the installation identifier) is percent-encoded, and openWebLink opens only https
// and mailto links, so a value from a file or the network cannot turn a link into something else.
//
// Threads: main thread only.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace nembor {

// The languages the vendor's site has pages in, in order; English is the site root itself.
const QStringList& siteLanguages();

// The site root ("https://…/", a build setting) and the support mail address.
QUrl siteRoot();
QString supportAddress();

// The interface language the application runs in ("en" unless the application sets another, as it
// does when it loads a translation), the language argument of the builders below.
QString interfaceLanguage();
void setInterfaceLanguage(const QString& language);

// The language folder of a language: "pt-br/" for pt_BR or pt-BR, "zh-hans/" for zh-Hans, "de/"
// for de; empty for a language the site does not have (en, pt-PT, zh).
QString siteLanguageFolder(const std::optional<QString>& language);
// The tip page's language: zh with hant, tw, hk or mo gives zh-hant, other zh zh-hans; pt pt-br;
// else the first subtag when the site has it; none otherwise.
std::optional<QString> coffeePageLanguage(const std::optional<QString>& language);

QUrl reviewPageURL(const QString& installationID, const std::optional<QString>& language);
QUrl ideasPageURL(const QString& installationID, const std::optional<QString>& language);
QUrl webPageURL(const std::optional<QString>& language, const QString& path);
QUrl supportPageURL(const std::optional<QString>& language);
QUrl productPageURL(const std::optional<QString>& language);
QUrl whatsNewPageURL(const std::optional<QString>& language);
QUrl privacyPageURL();
QUrl supportMailURL();
QUrl reviewsSupportPageURL();
QUrl coffeePageURL(const std::optional<QString>& language);

// Whether a link may be opened: https, or mailto for the support mail.
bool isOpenableWebLink(const QUrl& url);
// Opens an openable link with the desktop's default handler (the browser, the mail program); any
// other link is refused and logged. Gives whether it was handed to the desktop.
bool openWebLink(const QUrl& url);

} // namespace nembor
