#include "guides/StepTextSuggestion.h"
#include "guides/GuideFixture.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

namespace nembor {
namespace {

constexpr QSize screen(2880, 1800);

// A light screen with text drawn at `pixelSize` with its top-left corner at `at`, optionally on a
// button.
QImage screenWith(const std::vector<std::pair<QPoint, QString>>& texts, bool buttons = false,
                  int pixelSize = 26) {
    QImage picture(screen, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(246, 246, 246));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    p.setFont(font);
    for (const auto& [at, text] : texts) {
        const QRect bounds =
            p.fontMetrics().boundingRect(text).translated(at.x(), at.y() + p.fontMetrics().ascent());
        if (buttons) {
            p.setPen(QColor(180, 180, 185));
            p.setBrush(Qt::white);
            p.drawRoundedRect(bounds.adjusted(-28, -12, 28, 12), 10, 10);
        }
        p.setPen(QColor(30, 30, 30));
        p.drawText(bounds, Qt::AlignLeft | Qt::AlignTop, text);
    }
    return picture;
}

GuideStep clickedAt(QPointF pixels) {
    GuideStep step;
    step.click = GuidePoint{pixels.x() / screen.width(), pixels.y() / screen.height()};
    return step;
}

TEST(StepTextSuggestion, ButtonLabelUnderTheClick) {
    const QImage picture = screenWith(
        {{QPoint(1200, 900), QStringLiteral("Save")}, {QPoint(1500, 900), QStringLiteral("Cancel")}}, true);
    EXPECT_EQ(suggestStepDescription(clickedAt({1230, 915}), picture), QStringLiteral("Click “Save”."));
    EXPECT_EQ(suggestStepDescription(clickedAt({1540, 915}), picture), QStringLiteral("Click “Cancel”."));

    GuideStep added; // added without a click
    EXPECT_FALSE(suggestStepDescription(added, picture).has_value());
}

TEST(StepTextSuggestion, OnlyShortTextNearTheClick) {
    const QString longLine = QStringLiteral("This line holds forty-one characters, yes");
    ASSERT_EQ(longLine.size(), 41);
    // The whole long line lies inside the area read around the click.
    const QImage picture =
        screenWith({{QPoint(760, 900), longLine}, {QPoint(900, 935), QStringLiteral("Open")}}, false, 18);
    // Right on the long line, about ten pixels above the short label: the label is taken.
    EXPECT_EQ(recognizeTextNearClick(picture, 930.0 / screen.width(), 926.0 / screen.height()),
              QStringLiteral("Open"));
    // Far below every text: nothing.
    EXPECT_FALSE(
        recognizeTextNearClick(picture, 930.0 / screen.width(), 1010.0 / screen.height()).has_value());
}

// A screen of one colour with one button on it, its label centred on `centre`.
QImage buttonScreen(QColor ground, QColor button, QColor letters, const QString& label, QPoint centre) {
    QImage picture(screen, QImage::Format_ARGB32_Premultiplied);
    picture.fill(ground);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(26);
    p.setFont(font);
    QRect bounds = p.fontMetrics().boundingRect(label);
    bounds.moveCenter(centre);
    p.setPen(Qt::NoPen);
    p.setBrush(button);
    p.drawRoundedRect(bounds.adjusted(-28, -12, 28, 12), 10, 10);
    p.setPen(letters);
    p.drawText(bounds, Qt::AlignCenter, label);
    return picture;
}

TEST(StepTextSuggestion, ReadsLightLettersOnDarkGroundsAsWellAsDarkLetters) {
    struct Case {
        const char* what;
        QColor ground;
        QColor button;
        QColor letters;
    };
    const Case cases[] = {
        {"light text on a blue button", QColor(246, 246, 246), QColor(10, 100, 220), QColor(240, 245, 255)},
        {"white text on dark grey", QColor(30, 30, 32), QColor(58, 58, 62), Qt::white},
        {"dark text on a light button", QColor(236, 236, 236), Qt::white, QColor(30, 30, 30)},
    };
    const QPoint centre(1300, 900);
    for (const Case& c : cases) {
        const QImage picture = buttonScreen(c.ground, c.button, c.letters, QStringLiteral("Publish"), centre);
        EXPECT_EQ(suggestStepDescription(clickedAt(centre + QPoint(20, 4)), picture),
                  QStringLiteral("Click “Publish”."))
            << c.what;
    }
}

TEST(StepTextSuggestion, AreaAroundTheClick) {
    EXPECT_EQ(textAreaAroundClick(screen, 100.0 / 2880, 0.5), QRect(0, 830, 420, 140));
    EXPECT_EQ(textAreaAroundClick(screen, 0, 0), QRect(0, 0, 320, 70));
    EXPECT_EQ(textAreaAroundClick(screen, 1, 1), QRect(2560, 1730, 320, 70));
    EXPECT_TRUE(textAreaAroundClick(QSize(8, 500), 0.5, 0.5).isEmpty());
    EXPECT_FALSE(textAreaAroundClick(QSize(9, 9), 0.5, 0.5).isEmpty());
    EXPECT_FALSE(recognizeTextNearClick(QImage(8, 8, QImage::Format_RGB32), 0.5, 0.5).has_value());
}

} // namespace
} // namespace nembor
