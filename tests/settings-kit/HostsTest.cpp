#include "KitTestSupport.h"

#include "settings-kit/RZPanelFocus.h"
#include "settings-kit/RZScrollerRoom.h"
#include "settings-kit/RZWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace nembor {
namespace {

// A panel window with a text field and a spin box, active, the text field holding the keyboard.
struct PanelFixture {
    QWidget panel;
    QLineEdit* field = new QLineEdit;
    QSpinBox* spin = new QSpinBox;

    PanelFixture() {
        auto* layout = new QVBoxLayout(&panel);
        layout->addWidget(field);
        layout->addWidget(spin);
        test::showAt(&panel, 200, 100);
        panel.activateWindow();
        field->setFocus();
        test::settle();
    }
};

bool sendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &event);
    return event.isAccepted();
}

TEST(PanelFocus, TakesTheKeyboardClosesOnPlainEscapeAndGivesTheKeyboardBack) {
    PanelFixture f;
    ASSERT_EQ(f.panel.focusWidget(), f.field);
    int closes = 0;
    auto* focus = new RZPanelFocus(&f.panel);
    focus->setOnClose([&] { ++closes; });
    EXPECT_EQ(focus->previous(), f.field);
    test::settle(); // the request at the next turn of the loop
    EXPECT_EQ(f.panel.focusWidget(), focus);
    EXPECT_TRUE(focus->testAttribute(Qt::WA_TransparentForMouseEvents));

    EXPECT_FALSE(sendKey(focus, Qt::Key_Escape, Qt::AltModifier)); // passed on
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(sendKey(focus, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(closes, 1);
    focus->setOnClose(nullptr);
    EXPECT_TRUE(sendKey(focus, Qt::Key_Escape, Qt::KeypadModifier)); // consumed even without an action
    EXPECT_FALSE(sendKey(focus, Qt::Key_A, Qt::NoModifier));

    focus->setParent(nullptr); // leaves the panel
    EXPECT_EQ(f.panel.focusWidget(), f.field);
    delete focus;
}

TEST(PanelFocus, RemembersTheEditedControlNotItsInnerEditor) {
    PanelFixture f;
    // The keyboard goes to the spin box's own editor, as when the user clicks into its text.
    f.spin->findChild<QLineEdit*>()->setFocus();
    test::settle();
    ASSERT_TRUE(f.spin->isAncestorOf(f.panel.focusWidget()) || f.panel.focusWidget() == f.spin);
    auto* focus = new RZPanelFocus(&f.panel);
    EXPECT_EQ(focus->previous(), f.spin);
    test::settle();
    delete focus;
    EXPECT_TRUE(f.spin->isAncestorOf(f.panel.focusWidget()) || f.panel.focusWidget() == f.spin);
}

TEST(PanelFocus, ALaterControlKeepsTheKeyboardAndAGoneControlIsNotRestored) {
    PanelFixture f;
    auto* focus = new RZPanelFocus(&f.panel);
    test::settle();
    f.field->setFocus(); // a control takes the keyboard before the second request
    focus->takeKeyboardIfFree();
    EXPECT_EQ(f.panel.focusWidget(), f.field);
    f.field->clearFocus(); // nobody holds it: the second request takes it back
    focus->takeKeyboardIfFree();
    EXPECT_EQ(f.panel.focusWidget(), focus);

    delete f.field; // the remembered control is gone: leaving just lets go
    f.field = nullptr;
    focus->setParent(nullptr);
    EXPECT_NE(f.panel.focusWidget(), focus);
    delete focus;
}

TEST(PanelFocus, APanelDestroyedWithTheFocusViewInsideGoesQuietly) {
    auto* f = new PanelFixture;
    new RZPanelFocus(&f->panel);
    test::settle();
    delete f; // the view leaves with its window; nothing of the window is touched afterwards
    SUCCEED();
}

// A style whose scroll bars are transient overlay bars.
class OverlayBars : public QProxyStyle {
public:
    OverlayBars() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ScrollBar_Transient) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

TEST(ScrollerRoom, KeepsRoomOnlyForScrollBarsThatTakeSpaceAndFollowsTheStyle) {
    QScrollArea area;
    auto* content = new QWidget;
    content->setContentsMargins(3, 0, 5, 0);
    area.setWidget(content);
    RZScrollerRoom* room = RZScrollerRoom::attach(&area, 8);
    EXPECT_EQ(room->currentRoom(), 8);
    EXPECT_EQ(content->contentsMargins().right(), 13);

    OverlayBars overlay;
    area.setStyle(&overlay);
    EXPECT_EQ(room->currentRoom(), 0);
    EXPECT_EQ(content->contentsMargins().right(), 5);
    EXPECT_EQ(content->contentsMargins().left(), 3);

    area.setStyle(QApplication::style());
    EXPECT_EQ(content->contentsMargins().right(), 13);
}

TEST(KitWindow, TheCancelCommandAsksTheGuard) {
    RZWindow window;
    bool allow = false;
    int asked = 0;
    window.setShouldClose([&] {
        ++asked;
        return allow;
    });
    test::showAt(&window, 100, 100);
    window.cancelOperation();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(sendKey(&window, Qt::Key_Period, Qt::ControlModifier));
    EXPECT_TRUE(window.isVisible());
    allow = true;
    window.cancelOperation();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
} // namespace nembor
