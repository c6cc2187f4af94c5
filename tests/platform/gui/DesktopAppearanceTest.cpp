#include "platform/gui/DesktopAppearance.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(DesktopAppearance, FixedChoicesSetTheirPaletteAndPortalValuesMapToSchemes) {
    DesktopAppearance::apply(DesktopAppearance::Mode::dark);
    EXPECT_LT(QGuiApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(QGuiApplication::palette().color(QPalette::WindowText).lightness(), 200);
    DesktopAppearance::apply(DesktopAppearance::Mode::light);
    EXPECT_GT(QGuiApplication::palette().color(QPalette::Window).lightness(), 200);

    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(1), DesktopAppearance::Scheme::dark);
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(2), DesktopAppearance::Scheme::light);
    EXPECT_EQ(DesktopAppearance::schemeFromPortalValue(0), DesktopAppearance::Scheme::light);

    // Following the desktop gives the desktop's scheme, light when no portal answers.
    DesktopAppearance::apply(DesktopAppearance::Mode::followDesktop);
    const auto expected = DesktopAppearance::palette(
        DesktopAppearance::desktopScheme().value_or(DesktopAppearance::Scheme::light));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), expected.color(QPalette::Window));
}

} // namespace
} // namespace nembor
