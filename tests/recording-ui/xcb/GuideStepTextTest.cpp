// A guide captured from a window of labelled keys on a real X display: each key clicked with XTest
// becomes a step whose picture shows the key as it was before the press (a held key is drawn
// inverted) and whose suggested text names that key, not its neighbours in the row.
#include "guides/GuidePackage.h"
#include "guides/StepTextSuggestion.h"
#include "platform/input/SyntheticDesktop.h"
#include "recording/GuideStepCapture.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// A calculator's keypad as small as such keys are: 40 x 24 pixel keys, 4 pixels apart, black
// outlines and 13-pixel titles; a key held down is drawn black with a white title.
class Keypad : public QWidget {
public:
    Keypad() {
        setStyleSheet(QStringLiteral(
            "QWidget { background: white; }"
            "QPushButton { color: black; border: 1px solid black; font: 13px 'DejaVu Sans'; padding: 0;"
            " min-width: 38px; max-width: 38px; min-height: 22px; max-height: 22px; }"
            "QPushButton:pressed { background: black; color: white; }"));
        auto* grid = new QGridLayout(this);
        grid->setSpacing(4);
        grid->setContentsMargins(10, 10, 10, 10);
        const char* const rows[][5] = {{"STO", "7", "8", "9", "*"},
                                       {"RCL", "4", "5", "6", "/"},
                                       {"SUM", "1", "2", "3", "+"},
                                       {"EXC", "0", "AC", "CE", "="}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 5; ++column) {
                auto* key = new QPushButton(QString::fromLatin1(rows[row][column]), this);
                key->setFocusPolicy(Qt::NoFocus);
                grid->addWidget(key, row, column);
                keys.push_back(key);
            }
    }

    QPushButton* key(const QString& title) const {
        for (QPushButton* k : keys)
            if (k->text() == title) return k;
        return nullptr;
    }

    std::vector<QPushButton*> keys;
};

TEST(GuideStepTextOnX, EachClickedKeyIsNamedFromItsPictureBeforeThePress) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop) << qPrintable(desktop.error().message);
    Keypad keypad;
    keypad.setWindowTitle(QStringLiteral("Keypad"));
    keypad.setFixedSize(236, 128); // even sides: the stream keeps the window's size
    keypad.move(80, 80);
    keypad.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&keypad));
    QTest::qWait(200);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = makeGuidePackage(dir.path()).value();
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.created = QDateTime::currentDateTimeUtc();
    ScreenWindow window;
    window.id = std::uint32_t(keypad.winId());
    auto made = GuideStepCapture::make(window, folder, guide, {});
    ASSERT_TRUE(made) << qPrintable(made.error().message);
    GuideStepCapture& capture = **made;
    ASSERT_TRUE(capture.start());
    QTest::qWait(400); // the stream has its first frames and the click monitor listens

    // Clicked as a person clicks: the key stays down for a moment, long enough to be drawn
    // pressed and captured so.
    const QStringList clicked{QStringLiteral("7"), QStringLiteral("+"),   QStringLiteral("8"),
                              QStringLiteral("="), QStringLiteral("STO"), QStringLiteral("CE")};
    for (const QString& title : clicked) {
        QPushButton* key = keypad.key(title);
        ASSERT_TRUE(key);
        (*desktop)->movePointer(key->mapToGlobal(key->rect().center() + QPoint(4, 3)));
        (*desktop)->sync();
        QTest::qWait(150);
        (*desktop)->button(1, true);
        (*desktop)->sync();
        QTest::qWait(180);
        (*desktop)->button(1, false);
        (*desktop)->sync();
        QTest::qWait(250);
    }
    bool finished = false;
    capture.finish([&] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 8000));

    const std::vector<GuideStep>& steps = capture.recorder().guide().steps;
    ASSERT_EQ(steps.size(), std::size_t(clicked.size()));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const GuideStep& step = steps[i];
        ASSERT_TRUE(step.image && step.click);
        const QImage picture(guideImagePath(folder, *step.image).value());
        ASSERT_FALSE(picture.isNull());
        // The key's own corner, inside its outline and away from its title: white until pressed.
        QPushButton* key = keypad.key(clicked[int(i)]);
        const QPoint corner = key->mapTo(&keypad, QPoint(3, 3));
        EXPECT_EQ(QColor(picture.pixel(corner)), QColor(Qt::white))
            << clicked[int(i)].toStdString() << ": the step's picture shows the key before the press";
        EXPECT_EQ(suggestStepDescription(step, picture), QStringLiteral("Click “%1”.").arg(clicked[int(i)]))
            << "step " << i + 1;
    }
}

} // namespace
} // namespace nembor
