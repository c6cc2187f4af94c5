#include "window-kit/WebLinks.h"

#include "platform/core/Logging.h"

#include <QDesktopServices>

namespace nembor {

namespace {

QString& languageSetting() {
    static QString language = QStringLiteral("en");
    return language;
}

// The site root followed by a relative path, an optional query and fragment, each encoded.
QUrl onSite(const QString& relativePath, const QString& query = {}, const QString& fragment = {}) {
    QUrl url = siteRoot();
    url.setPath(url.path() + relativePath);
    if (!query.isEmpty()) url.setQuery(query);
    if (!fragment.isEmpty()) url.setFragment(fragment);
    return url;
}

QString installFragment(const QString& installationID) {
    return QStringLiteral("install=") + QString::fromLatin1(QUrl::toPercentEncoding(installationID));
}

} // namespace

const QStringList& siteLanguages() {
    static const QStringList languages = {
        QStringLiteral("de"),      QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("it"),
        QStringLiteral("pt-br"),   QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("zh-hans"),
        QStringLiteral("zh-hant"), QStringLiteral("el")};
    return languages;
}

QUrl siteRoot() {
#ifdef NEMBOR_SITE_ROOT
    static const QUrl root(QStringLiteral(NEMBOR_SITE_ROOT));
#else
    static const QUrl root(QStringLiteral("https://kavrelnembor.com/"));
#endif
    return root;
}

QString supportAddress() {
#ifdef NEMBOR_SUPPORT_ADDRESS
    return QStringLiteral(NEMBOR_SUPPORT_ADDRESS);
#else
    return QStringLiteral("support@kavrelnembor.com");
#endif
}

QString interfaceLanguage() {
    return languageSetting();
}

void setInterfaceLanguage(const QString& language) {
    languageSetting() = language;
}

QString siteLanguageFolder(const std::optional<QString>& language) {
    const QString code = language.value_or(QString()).replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    return siteLanguages().contains(code) ? code + QLatin1Char('/') : QString();
}

std::optional<QString> coffeePageLanguage(const std::optional<QString>& language) {
    if (!language) return std::nullopt;
    const QStringList subtags = language->toLower()
                                    .replace(QLatin1Char('_'), QLatin1Char('-'))
                                    .split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (subtags.isEmpty()) return std::nullopt;
    const QString& first = subtags.first();
    if (first == QLatin1String("zh")) {
        const QStringList rest = subtags.mid(1);
        if (rest.contains(QLatin1String("hant"))) return QStringLiteral("zh-hant");
        for (const char* region : {"tw", "hk", "mo"})
            if (rest.contains(QLatin1String(region))) return QStringLiteral("zh-hant");
        return QStringLiteral("zh-hans");
    }
    if (first == QLatin1String("pt")) return QStringLiteral("pt-br");
    if (siteLanguages().contains(first)) return first;
    return std::nullopt;
}

QUrl reviewPageURL(const QString& installationID, const std::optional<QString>& language) {
    return onSite(siteLanguageFolder(language) + QStringLiteral("nembor/review"), {},
                  installFragment(installationID));
}

QUrl ideasPageURL(const QString& installationID, const std::optional<QString>& language) {
    return onSite(siteLanguageFolder(language) + QStringLiteral("ideas/new"), QStringLiteral("app=nembor"),
                  installFragment(installationID));
}

QUrl webPageURL(const std::optional<QString>& language, const QString& path) {
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    return onSite(siteLanguageFolder(language) + encoded);
}

QUrl supportPageURL(const std::optional<QString>& language) {
    return webPageURL(language, QStringLiteral("support"));
}

QUrl productPageURL(const std::optional<QString>& language) {
    return webPageURL(language, QStringLiteral("nembor/"));
}

QUrl whatsNewPageURL(const std::optional<QString>& language) {
    return onSite(siteLanguageFolder(language) + QStringLiteral("nembor/whats-new"));
}

QUrl privacyPageURL() {
    return onSite(QStringLiteral("nembor/privacy"));
}

QUrl supportMailURL() {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportAddress());
    url.setQuery(QStringLiteral("subject=Kavrel%20Nembor"));
    return url;
}

QUrl reviewsSupportPageURL() {
    return onSite(QStringLiteral("support"), {}, QStringLiteral("reviews"));
}

QUrl coffeePageURL(const std::optional<QString>& language) {
    if (const auto code = coffeePageLanguage(language))
        return onSite(*code + QLatin1Char('/'), {}, QStringLiteral("coffee"));
    return onSite({}, {}, QStringLiteral("coffee"));
}

bool isOpenableWebLink(const QUrl& url) {
    if (!url.isValid()) return false;
    if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
    return url.scheme() == QLatin1String("mailto");
}

bool openWebLink(const QUrl& url) {
    if (!isOpenableWebLink(url)) {
        qCWarning(logWindowKit) << "refused to open a link that is neither https nor mailto:" << url.scheme();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace nembor
