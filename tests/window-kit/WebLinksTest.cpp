#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

std::string text(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded).toStdString();
}

TEST(WebLinks, LanguageFoldersFollowTheSitesLanguages) {
    struct Case {
        std::optional<QString> language;
        const char* folder;
        std::optional<QString> coffee;
    };
    const Case cases[] = {
        {std::nullopt, "", std::nullopt},
        {QStringLiteral("en"), "", std::nullopt},
        {QStringLiteral("de"), "de/", QStringLiteral("de")},
        {QStringLiteral("de-CH"), "", QStringLiteral("de")},
        {QStringLiteral("pt_BR"), "pt-br/", QStringLiteral("pt-br")},
        {QStringLiteral("pt-BR"), "pt-br/", QStringLiteral("pt-br")},
        {QStringLiteral("pt-PT"), "", QStringLiteral("pt-br")},
        {QStringLiteral("zh-Hans"), "zh-hans/", QStringLiteral("zh-hans")},
        {QStringLiteral("zh-Hant"), "zh-hant/", QStringLiteral("zh-hant")},
        {QStringLiteral("zh_TW"), "", QStringLiteral("zh-hant")},
        {QStringLiteral("zh"), "", QStringLiteral("zh-hans")},
        {QStringLiteral("sv"), "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(siteLanguageFolder(c.language), QLatin1String(c.folder));
        EXPECT_EQ(coffeePageLanguage(c.language), c.coffee);
    }
}

TEST(WebLinks, LinksAreBuiltOnTheSiteRootWithEveryVariablePartEncoded) {
    const std::string root = text(siteRoot());
    ASSERT_EQ(siteRoot().scheme(), QLatin1String("https"));
    const auto de = std::optional<QString>(QStringLiteral("de"));
    EXPECT_EQ(text(supportPageURL(de)), root + "de/support");
    EXPECT_EQ(text(productPageURL(std::nullopt)), root + "nembor/");
    EXPECT_EQ(text(whatsNewPageURL(QStringLiteral("zh-Hant"))), root + "zh-hant/nembor/whats-new");
    // Never a language folder.
    EXPECT_EQ(text(privacyPageURL()), root + "nembor/privacy");
    EXPECT_EQ(text(reviewsSupportPageURL()), root + "support#reviews");
    EXPECT_EQ(text(coffeePageURL(QStringLiteral("zh_TW"))), root + "zh-hant/#coffee");
    EXPECT_EQ(text(coffeePageURL(QStringLiteral("en"))), root + "#coffee");
    EXPECT_EQ(text(ideasPageURL(QStringLiteral("A1B2"), std::nullopt)),
              root + "ideas/new?app=nembor#install=A1B2");
    EXPECT_EQ(text(reviewPageURL(QStringLiteral("A1B2"), de)), root + "de/nembor/review#install=A1B2");
    // An identifier cannot add a query, a path or another fragment to the link.
    const QUrl crafted = ideasPageURL(QStringLiteral("x#y?z=1/../w"), std::nullopt);
    EXPECT_EQ(crafted.path(), siteRoot().path() + QStringLiteral("ideas/new"));
    EXPECT_EQ(crafted.query(), QStringLiteral("app=nembor"));
    EXPECT_EQ(crafted.fragment(QUrl::FullyDecoded), QStringLiteral("install=x#y?z=1/../w"));
    EXPECT_EQ(supportMailURL().scheme(), QLatin1String("mailto"));
    EXPECT_TRUE(text(supportMailURL()).ends_with("?subject=Kavrel%20Nembor"));
}

TEST(WebLinks, OnlyHttpsAndMailLinksAreOpened) {
    EXPECT_TRUE(isOpenableWebLink(privacyPageURL()));
    EXPECT_TRUE(isOpenableWebLink(supportMailURL()));
    for (const char* refused : {"http://example.com/", "file:///etc/passwd", "javascript:alert(1)",
                                "smb://host/share", "https:///nohost", ""})
        EXPECT_FALSE(isOpenableWebLink(QUrl(QString::fromLatin1(refused)))) << refused;
    EXPECT_FALSE(openWebLink(QUrl(QStringLiteral("file:///etc/passwd"))));
}

TEST(AppValues, TheShortNameDropsExactlyTheLeadingKavrel) {
    EXPECT_EQ(appShortName(QStringLiteral("Kavrel Nembor")), QStringLiteral("Nembor"));
    EXPECT_EQ(appShortName(QStringLiteral("Nembor Studio")), QStringLiteral("Nembor Studio"));
    EXPECT_EQ(appShortName(QStringLiteral("KavrelNembor")), QStringLiteral("KavrelNembor"));
    EXPECT_EQ(appShortName(QStringLiteral("kavrel Nembor")), QStringLiteral("kavrel Nembor"));
    EXPECT_EQ(appAccentColor(false), QColor(0xE6, 0x79, 0x28));
    EXPECT_EQ(appAccentColor(true), QColor(0xC1, 0x5D, 0x26));
    EXPECT_EQ(appAccentStrongColor(false), QColor(0xA8, 0x52, 0x13));
    EXPECT_EQ(appAccentStrongColor(true), QColor(0xF3, 0x9B, 0x48));
}

} // namespace
} // namespace nembor
