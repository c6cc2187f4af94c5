// The shared time scale and number texts in the interface's language.

#include "window-kit/InterfaceLocale.h"
#include "window-kit/TimeScale.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nembor::test {

TEST(TimeScale, MapsTimeAndXBothWays) {
    struct Case {
        double duration, width, zoom, scroll, time, x, timeAtX;
    };
    const Case cases[] = {
        {10, 1000, 1, 0, 2.5, 250, 2.5}, {0, 500, 1, 0, 0.005, 250, 0.005}, // no length: laid out as 0.01 s
        {10, 0.5, 1, 0, 5, 0.25, 2.5},   // narrower than a point: as if 1 point wide
        {10, 1000, 2, 5, 7.5, 500, 7.5}, // half the duration shown, from 5 s
        {10, 1000, 1, 0, -1, -100, 0},   // x is not clamped, time is
    };
    for (const Case& c : cases) {
        TimeScale scale;
        scale.setDuration(c.duration);
        scale.setWidth(c.width);
        scale.setZoom(c.zoom);
        scale.setScroll(c.scroll);
        EXPECT_NEAR(scale.x(c.time), c.x, 1e-9) << c.duration << " " << c.width;
        EXPECT_NEAR(scale.timeAtX(c.x), c.timeAtX, 1e-9) << c.duration << " " << c.width;
    }
}

TEST(TimeScale, AnnouncesOnlyRealChanges) {
    TimeScale scale;
    QSignalSpy changed(&scale, &TimeScale::changed);
    scale.setWidth(300);
    scale.setWidth(300);
    scale.setDuration(0.001); // still the shortest duration
    EXPECT_EQ(changed.count(), 1);
}

TEST(InterfaceLocale, NumbersFollowTheInterfaceLanguageNotTheRegion) {
    const QStringList saved = appLocalizations();
    struct Case {
        QStringList localizations;
        QStringList preferred;
        QString language;
        QString text; // 1.5 with one decimal
    };
    const Case cases[] = {
        {{QStringLiteral("en")}, {QStringLiteral("de-DE")}, QStringLiteral("en"), QStringLiteral("1.5")},
        {{QStringLiteral("en"), QStringLiteral("de")},
         {QStringLiteral("de-AT"), QStringLiteral("en")},
         QStringLiteral("de"),
         QStringLiteral("1,5")},
        {{QStringLiteral("fr"), QStringLiteral("en")},
         {QStringLiteral("ja")},
         QStringLiteral("fr"),
         QStringLiteral("1,5")},
    };
    for (const Case& c : cases) {
        setAppLocalizations(c.localizations);
        const QLocale locale = interfaceLocale(c.preferred);
        EXPECT_EQ(QLocale::languageToCode(locale.language()), c.language);
        EXPECT_EQ(locale.toString(1.5, 'f', 1), c.text);
    }
    setAppLocalizations({QStringLiteral("en")});
    EXPECT_EQ(numberText(12345.678, 1), QStringLiteral("12345.7")); // no group separators
    EXPECT_EQ(shortNumberText(2.0, 2), QStringLiteral("2"));
    EXPECT_EQ(shortNumberText(1.50, 2), QStringLiteral("1.5"));
    setAppLocalizations(saved);
}

} // namespace nembor::test
