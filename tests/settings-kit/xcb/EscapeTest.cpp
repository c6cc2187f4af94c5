// Escape typed into a settings window on a real X display: the key travels from the window system
// through the focused field up to the window, which closes unless its guard refuses.
#include "settings-kit/RZWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace nembor {
namespace {

struct WindowWithField {
    RZWindow window;
    QLineEdit* field = new QLineEdit;

    WindowWithField() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.resize(240, 80);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        field->setFocus();
        (void)QTest::qWaitForWindowActive(&window, 2000); // best effort: there is no window manager
    }

    void typeEscape() {
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
    }
};

TEST(KitWindowOnX, EscapeInAWindowThatRefusesToCloseLeavesItOpen) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    WindowWithField w;
    int asked = 0;
    w.window.setShouldClose([&] {
        ++asked;
        return false;
    });
    w.typeEscape();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w.window.isVisible());
}

TEST(KitWindowOnX, EscapeClosesAWindowWithoutAGuard) {
    WindowWithField w;
    w.typeEscape();
    EXPECT_FALSE(w.window.isVisible());
}

TEST(KitWindowOnX, EscapeWithAModifierLeavesTheWindowOpen) {
    WindowWithField w;
    QTest::keyClick(w.window.windowHandle(), Qt::Key_Escape, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(w.window.isVisible());
}

} // namespace
} // namespace nembor

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
