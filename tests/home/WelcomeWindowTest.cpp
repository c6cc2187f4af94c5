// The welcome window driven with real clicks and keys: the permission card's states as access
// changes, the buttons, and "welcomeGuideSeen" however the window is left.
#include "home/WelcomeWindow.h"
#include "platform/core/SettingsStore.h"
#include "support/WindowTesting.h"

#include <QAccessible>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace nembor {
namespace {

struct Welcome {
    Welcome() : defaults(dir.filePath(u"settings.ini"_qs)) {
        WelcomeWindow::Services services;
        services.defaults = &defaults;
        services.screenAccess = [this] { return access; };
        services.onDone = [this] {
            ++done;
            window->close();
        };
        services.openSampleProject = [this] { ++samples; };
        services.relaunch = [this] {
            ++relaunches;
            return true;
        };
        services.pollMilliseconds = 20;
        window = std::make_unique<WelcomeWindow>(services);
    }

    bool seen() const { return defaults.boolValue(u"welcomeGuideSeen"_qs, false); }
    QPushButton* button(const QString& name) const {
        return qobject_cast<QPushButton*>(test::findByName(window.get(), name));
    }

    QTemporaryDir dir;
    SettingsStore defaults;
    ScreenAccess access{false, false, u"no display"_qs};
    std::unique_ptr<WelcomeWindow> window;
    int done = 0;
    int samples = 0;
    int relaunches = 0;
};

TEST(WelcomeWindowTest, FirstLaunchContinueThenAccessComesAndGoes) {
    Welcome w;
    ASSERT_TRUE(test::showAndWait(w.window.get()));
    EXPECT_EQ(w.window->windowTitle(), u"Welcome to Nembor"_qs);
    EXPECT_EQ(w.window->permission(), WelcomePermission::notAsked);
    ASSERT_NE(w.button(u"Continue"_qs), nullptr);
    EXPECT_EQ(w.button(u"Restart Nembor"_qs), nullptr);
    EXPECT_NE(w.button(u"Later"_qs), nullptr);

    test::clickNamed(w.window.get(), u"Continue"_qs);
    EXPECT_EQ(w.window->permission(), WelcomePermission::asked);
    EXPECT_TRUE(w.defaults.boolValue(u"screenRecordingRequested"_qs, false));
    test::clickNamed(w.window.get(), u"Restart Nembor"_qs);
    EXPECT_EQ(w.relaunches, 1);

    // The poll follows access both ways within its period.
    w.access = {true, false, {}};
    EXPECT_TRUE(test::waitUntil([&] { return w.button(u"Get Started"_qs) != nullptr; }));
    EXPECT_NE(test::findByName(w.window.get(), u"Screen & System Audio Recording is on"_qs), nullptr);
    EXPECT_EQ(w.button(u"Restart Nembor"_qs), nullptr);
    w.access = {false, false, u"gone"_qs};
    EXPECT_TRUE(test::waitUntil([&] { return w.button(u"Later"_qs) != nullptr; }));
    EXPECT_EQ(w.window->permission(), WelcomePermission::asked);
    EXPECT_FALSE(w.seen());
}

TEST(WelcomeWindowTest, EveryWayOutRecordsTheGuideAsSeen) {
    {
        Welcome w;
        w.access = {true, false, {}};
        ASSERT_TRUE(test::showAndWait(w.window.get()));
        QTest::keyClick(w.window.get(), Qt::Key_Return);
        EXPECT_EQ(w.done, 1);
        EXPECT_TRUE(w.seen());
        EXPECT_FALSE(w.window->isVisible());
    }
    {
        Welcome w;
        ASSERT_TRUE(test::showAndWait(w.window.get()));
        w.window->close();
        EXPECT_TRUE(w.seen());
        EXPECT_EQ(w.done, 0);
    }
    {
        Welcome w;
        ASSERT_TRUE(test::showAndWait(w.window.get()));
        test::clickNamed(w.window.get(), u"Try a Sample"_qs);
        EXPECT_EQ(w.samples, 1);
        EXPECT_EQ(w.done, 1);
        EXPECT_TRUE(w.seen());
    }
}

TEST(WelcomeWindowTest, TitledAndClosableOnly) {
    Welcome w;
    ASSERT_TRUE(test::showAndWait(w.window.get()));
    const Qt::WindowFlags flags = w.window->windowHandle()->flags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.window->minimumSize(), w.window->maximumSize());
    // Assistive technologies list it among the application's windows, by its title.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w.window.get());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), u"Welcome to Nembor"_qs);
}

TEST(WelcomeWindowTest, EveryFocusedControlHasAName) {
    Welcome w;
    ASSERT_TRUE(test::showAndWait(w.window.get()));
    EXPECT_EQ(test::unnamedInFocusChain(w.window.get()), QStringList());
}

TEST(WelcomeWindowPictures, FirstLaunch) {
    Welcome w;
    ASSERT_TRUE(test::showAndWait(w.window.get()));
    test::expectWindowPictures(w.window.get(), u"welcome-first-launch"_qs, w.window->sizeHint());
}

} // namespace
} // namespace nembor
