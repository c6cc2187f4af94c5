#include "KitTestSupport.h"
#include "support/WindowTesting.h"

#include "settings-kit/RZBox.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSwitch.h"
#include "settings-kit/RZText.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace nembor {
namespace {

using test::appearancePalette;
using test::rgb;

TEST(KitStyle, AppearanceIsDarkOnlyForADarkWindowColour) {
    EXPECT_FALSE(rzIsDark(appearancePalette(false)));
    EXPECT_TRUE(rzIsDark(appearancePalette(true)));
    // A palette without a window colour matches neither appearance: light.
    QPalette none = appearancePalette(true);
    none.setBrush(QPalette::Window, QBrush(Qt::NoBrush));
    EXPECT_FALSE(rzIsDark(none));
    EXPECT_EQ(RZColor::background.resolve(rzIsDark(none)), rgb(0xF5F5F7));
    EXPECT_FALSE(rzIsDark(static_cast<const QWidget*>(nullptr)));
}

TEST(KitStyle, FixedColoursPickTheirColumnThemeColoursReadTheThemeAtEachResolution) {
    EXPECT_EQ(RZColor::separator.resolve(false), rgb(0xD8D8DE));
    EXPECT_EQ(RZColor::separator.resolve(true), rgb(0x424245));
    EXPECT_EQ(RZColor::destructive.resolve(true), rgb(0xFF8F86));

    const RZTheme saved = RZTheme::current();
    EXPECT_EQ(RZColor::fill.resolve(false), rgb(0x0066D6));
    EXPECT_EQ(RZColor::onFill.resolve(true), rgb(0x05172B));
    RZTheme::current() = RZTheme::application();
    EXPECT_EQ(RZColor::accent.resolve(false), rgb(0xA85213));
    EXPECT_EQ(RZColor::fill.resolve(true), rgb(0xC15D26));
    EXPECT_EQ(RZColor::onFill.resolve(false), rgb(0x2A1505));
    RZTheme::current() = saved;
}

TEST(KitStyle, ChangingTheAppearanceRepaintsTheSameWidgetsInTheOtherColumn) {
    QWidget window;
    window.setPalette(appearancePalette(false));
    auto* layout = new QHBoxLayout(&window);
    auto* box = new RZBox;
    auto* text = new RZText(QStringLiteral("Label"), RZColor::text, rzSystemFont(15));
    layout->addWidget(box);
    layout->addWidget(text);
    test::showAt(&window, 300, 120);

    const QPointF inside = box->geometry().center();
    EXPECT_EQ(test::pixelAt(window.grab().toImage(), inside), rgb(0xFFFFFF));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), rgb(0x1D1D1F));

    window.setPalette(appearancePalette(true));
    test::settle();
    EXPECT_EQ(test::pixelAt(window.grab().toImage(), inside), rgb(0x2A2A2C));
    EXPECT_EQ(text->palette().color(QPalette::WindowText), rgb(0xF5F5F7));
}

struct ButtonCase {
    bool primary;
    bool destructive;
    bool dark;
    unsigned title;
};

TEST(KitButton, TitleColourFollowsLookRoleAndAppearance) {
    const ButtonCase cases[] = {
        {false, false, false, 0x1D1D1F}, {false, true, false, 0xC4251C}, {false, true, true, 0xFF8F86},
        {true, true, false, 0xFFFFFF},   {true, false, true, 0x05172B},
    };
    for (const ButtonCase& c : cases) {
        RZButton button(QStringLiteral("Remove"), c.primary);
        button.setDestructive(c.destructive);
        button.setPalette(appearancePalette(c.dark));
        EXPECT_EQ(button.titleColor(), rgb(c.title)) << c.primary << c.destructive << c.dark;
    }
}

TEST(KitButton, PressingChangesOnlyThePlainFill) {
    RZButton plain(QStringLiteral("Open"), false);
    RZButton primary(QStringLiteral("Open"), true);
    for (RZButton* b : {&plain, &primary})
        b->setPalette(appearancePalette(false));
    EXPECT_EQ(plain.fillColor(), rgb(0xFFFFFF));
    const QColor primaryFill = primary.fillColor();
    plain.setDown(true);
    primary.setDown(true);
    EXPECT_EQ(plain.fillColor(), rgb(0xECECF0));
    EXPECT_EQ(primary.fillColor(), primaryFill);
}

TEST(KitButton, ALongTitleKeepsOneLineAtItsOwnWidthInANarrowContainer) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new RZButton(QStringLiteral("A rather long button title that does not fit"));
    layout->addWidget(button);
    test::showAt(&window, 80, 60);
    const QFontMetricsF metrics(rzSystemFont(14, QFont::Medium));
    EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text()) + 24);
    EXPECT_EQ(button->height(), 30);
}

TEST(KitButton, DisabledButtonDrawsAtHalfOpacity) {
    RZButton button(QStringLiteral("Go"), true);
    button.setPalette(appearancePalette(false));
    button.resize(button.sizeHint());
    const QPoint middleLeft(4, button.height() / 2);
    const QColor enabled = button.grab().toImage().pixelColor(middleLeft);
    button.setEnabled(false);
    const QColor disabled = button.grab().toImage().pixelColor(middleLeft);
    EXPECT_EQ(enabled, rgb(0x0066D6));
    // Half of the fill over the window colour behind it.
    const QColor behind = button.palette().color(QPalette::Window);
    EXPECT_NEAR(disabled.redF(), (0x00 / 255.0 + behind.redF()) / 2, 0.01);
    EXPECT_NEAR(disabled.blueF(), (0xD6 / 255.0 + behind.blueF()) / 2, 0.01);
}

// Runs the event loop until a condition holds or a generous limit passes.
template <class Condition> bool waitFor(Condition condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

TEST(KitSwitch, AClickTogglesAndEasesTheKnobAValueSetFromOutsideJumps) {
    RZSwitch control;
    control.resize(control.sizeHint());
    EXPECT_EQ(control.size(), QSize(34, 28));
    EXPECT_EQ(control.trackRect(), QRectF(2, 5, 30, 18));
    EXPECT_EQ(control.knobRect(), QRectF(4, 7, 14, 14));

    control.click();
    EXPECT_TRUE(control.isChecked());
    EXPECT_LT(control.knobOffset(), 14.0); // moving, not yet there
    EXPECT_TRUE(waitFor([&] { return control.knobOffset() == 14.0; }));
    EXPECT_EQ(control.knobRect(), QRectF(16, 7, 14, 14));

    control.setChecked(false);
    EXPECT_EQ(control.knobOffset(), 2.0);
}

TEST(KitSwitch, TheKnobFollowsEveryChangeByPointerKeyAndCode) {
    QWidget window;
    auto* control = new RZSwitch(&window);
    control->setAccessibleName(QStringLiteral("Switch"));
    ASSERT_TRUE(test::showAndWait(&window));
    control->setFocus(Qt::TabFocusReason);
    const auto knobAtEnd = [&] {
        return test::waitUntil([&] { return control->knobOffset() == (control->isChecked() ? 14.0 : 2.0); });
    };
    using Step = std::function<void()>;
    const std::pair<const char*, Step> steps[] = {
        {"click on", [&] { test::click(control); }},
        {"click off", [&] { test::click(control); }},
        {"space on", [&] { QTest::keyClick(control, Qt::Key_Space); }},
        {"space off", [&] { QTest::keyClick(control, Qt::Key_Space); }},
        {"code on", [&] { control->setChecked(true); }},
        {"code off", [&] { control->setChecked(false); }},
    };
    bool expected = false;
    for (const auto& [name, step] : steps) {
        expected = !expected;
        step();
        EXPECT_EQ(control->isChecked(), expected) << name;
        EXPECT_TRUE(knobAtEnd()) << name << ": knob at " << control->knobOffset();
    }

    // A value refused by whoever answers the toggle sends the knob back with the track.
    QObject::connect(control, &RZSwitch::toggled, control, [control](bool on) {
        if (on) control->setChecked(false);
    });
    test::click(control);
    EXPECT_FALSE(control->isChecked());
    EXPECT_TRUE(knobAtEnd()) << "knob at " << control->knobOffset();
}

TEST(KitSwitch, ADisabledSwitchIgnoresClicks) {
    QWidget window;
    auto* control = new RZSwitch(&window);
    control->setEnabled(false);
    test::showAt(&window, 60, 40);
    QSignalSpy toggled(control, &RZSwitch::toggled);
    const QPointF corner(1, 1); // the padded edge takes clicks too
    QMouseEvent press(QEvent::MouseButtonPress, corner, control->mapToGlobal(corner), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, control->mapToGlobal(corner), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &press);
    QApplication::sendEvent(control, &release);
    EXPECT_FALSE(control->isChecked());
    EXPECT_EQ(toggled.count(), 0);

    control->setEnabled(true);
    QApplication::sendEvent(control, &press);
    QApplication::sendEvent(control, &release);
    EXPECT_TRUE(control->isChecked());
}

TEST(KitSwitch, TrackColourFollowsTheValue) {
    RZSwitch control;
    control.setPalette(appearancePalette(true));
    EXPECT_EQ(control.trackColor(), RZColor::switchOff.resolve(true));
    control.setChecked(true);
    EXPECT_EQ(control.trackColor(), RZColor::fill.resolve(true));
}

} // namespace
} // namespace nembor
