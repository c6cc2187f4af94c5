// The inspector's number texts and its labeled slider over a real editor model.

#include "editor/EditorFixture.h"
#include "inspector/LabeledSlider.h"
#include "inspector/NumberText.h"
#include "support/WindowTesting.h"
#include "window-kit/InterfaceLocale.h"

#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>

namespace nembor::test {

TEST(InspectorNumbers, FormatsInTheGivenLanguage) {
    struct Case {
        const char* format;
        double value;
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"%.0f%%", 70, "en", "70%"},
        {"%.0f%%", 125, "de", "125%"},
        {"%.1fx", 1.5, "en", "1.5x"},
        {"%.1fx", 1.5, "de", "1,5x"},
        {"%.1fx", 1.5, "fr", "1,5x"},
        {"%.2f s", 1234.5, "en", "1234.50 s"}, // no group separators
        {"%.0f%%", -0.2, "en", "0%"},          // never "-0"
        {"%.0f%%", -12, "en", "-12%"},
        {"%f", 0.25, "en", "0.250000"},                       // printf's six digits without a precision
        {"Size %.1f%% of %d", 3.24, "en", "Size 3.2% of %d"}, // one conversion; the rest stays
        {"%.1fx", std::nan(""), "en", "0.0x"},
        {"plain", 3, "en", "plain"},
        {"50%", 3, "en", "50%"}, // a lone percent sign at the end stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            formatNumber(QString::fromUtf8(c.format), c.value, QLocale(QString::fromLatin1(c.language))),
            QString::fromUtf8(c.text))
            << c.format << " " << c.value << " " << c.language;
}

TEST(InspectorNumbers, FollowTheInterfaceLanguageNotTheRegion) {
    const QStringList before = appLocalizations();
    setAppLocalizations({QStringLiteral("en"), QStringLiteral("de")});
    // A German interface writes a comma; an English one a point, even for a user whose region
    // writes a comma but who reads the interface in English.
    EXPECT_EQ(formatNumber(QStringLiteral("%.1fx"), 1.5, interfaceLocale({QStringLiteral("de-AT")})),
              QStringLiteral("1,5x"));
    EXPECT_EQ(formatNumber(QStringLiteral("%.1fx"), 1.5, interfaceLocale({QStringLiteral("en-DE")})),
              QStringLiteral("1.5x"));
    setAppLocalizations(before);
}

class LabeledSliderTest : public EditorTest {
protected:
    // A drag of the handle from its place to `to` (a fraction of the groove), in a few moves with
    // the clock moving on between them as a hand would.
    void drag(QSlider* slider, double to) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        const QRect handle =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
        const QRect groove =
            slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
        const QPoint from = handle.center();
        const int targetX =
            groove.left() + handle.width() / 2 + int(std::lround(to * (groove.width() - handle.width())));
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 6; ++i) {
            clock->advance(0.1);
            QTest::mouseMove(slider, QPoint(from.x() + (targetX - from.x()) * i / 6, from.y()));
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(targetX, from.y()));
    }
};

TEST_F(LabeledSliderTest, ADragIsOneUndoStepAndFollowsTheModel) {
    EditorModel& editor = open();
    auto* slider = LabeledSlider::forStyle(
        editor, QStringLiteral("Padding"), [](const ProjectStyle& s) { return s.padding; },
        [](ProjectStyle& s, double v) { s.padding = v; }, {0, 0.2}, QStringLiteral("%.0f%%"), 100,
        StyleField::look);
    std::unique_ptr<QWidget> holder(slider);
    slider->resize(260, slider->sizeHint().height());
    ASSERT_TRUE(showAndWait(slider));
    EXPECT_EQ(slider->valueText(), QStringLiteral("7%"));

    // An edit just before the drag stays its own step.
    editor.changeStyle([](ProjectStyle& s) { s.shadow = 0.2; });
    int writes = 0;
    const auto counter = QObject::connect(&editor, &EditorModel::styleChanged, [&] { ++writes; });
    drag(slider->slider(), 0.75);
    QObject::disconnect(counter);
    EXPECT_GT(writes, 2);
    EXPECT_NEAR(editor.style().padding, 0.15, 0.01);
    EXPECT_EQ(slider->valueText(), formatNumber(QStringLiteral("%.0f%%"), editor.style().padding * 100));

    undo.undo();
    EXPECT_DOUBLE_EQ(editor.style().padding, 0.07);
    EXPECT_DOUBLE_EQ(editor.style().shadow, 0.2);
    EXPECT_EQ(slider->valueText(), QStringLiteral("7%")); // refreshed from the model
    EXPECT_EQ(slider->slider()->value(), 350);
}

TEST_F(LabeledSliderTest, AStyleFieldSliderTakesItsTitleAndRangeFromTheFieldTable) {
    EditorModel& editor = open();
    auto* row = LabeledSlider::forStyleField(editor, &ProjectStyle::cameraSize, QStringLiteral("%.0f%%"), 100,
                                             StyleField::look);
    std::unique_ptr<QWidget> holder(row);
    ASSERT_TRUE(showAndWait(row));
    EXPECT_EQ(row->slider()->accessibleName(), QStringLiteral("Size"));
    EXPECT_EQ(row->valueText(), QStringLiteral("26%"));
    row->slider()->setFocus();
    QTest::keyClick(row->slider(), Qt::Key_End);
    EXPECT_DOUBLE_EQ(editor.style().cameraSize, 0.5);
    EXPECT_EQ(row->valueText(), QStringLiteral("50%"));
    QTest::keyClick(row->slider(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(editor.style().cameraSize, 0.12);
    EXPECT_EQ(row->valueText(), QStringLiteral("12%"));
}

} // namespace nembor::test
