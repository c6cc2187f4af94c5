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

// A calculator's keypad on a screen, as small as such keys are: keys of 40 x 24 pixels with a
// black outline and 13-pixel titles, 4 pixels apart, so the titles of a row line up with little
// room between them. `pressed` is drawn inverted, as a key held down.
struct Keypad {
    static constexpr QPoint origin{1200, 880};
    static constexpr QSize key{40, 24};
    static constexpr int gap = 4;
    std::vector<std::vector<QString>> rows{{QStringLiteral("STO"), QStringLiteral("7"), QStringLiteral("8"),
                                            QStringLiteral("9"), QStringLiteral("*")},
                                           {QStringLiteral("RCL"), QStringLiteral("4"), QStringLiteral("5"),
                                            QStringLiteral("6"), QStringLiteral("/")},
                                           {QStringLiteral("SUM"), QStringLiteral("1"), QStringLiteral("2"),
                                            QStringLiteral("3"), QStringLiteral("+")},
                                           {QStringLiteral("EXC"), QStringLiteral("0"), QStringLiteral("AC"),
                                            QStringLiteral("CE"), QStringLiteral("=")},
                                           {QString(), QString(), QString(), QString(), QString()}};

    QRect keyAt(int row, int column) const {
        return QRect(origin + QPoint(column * (key.width() + gap), row * (key.height() + gap)), key);
    }

    QImage picture(std::optional<QPoint> pressed = std::nullopt) const {
        QImage screenPicture(screen, QImage::Format_ARGB32_Premultiplied);
        screenPicture.fill(Qt::white);
        QPainter p(&screenPicture);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        p.setFont(font);
        for (int row = 0; row < int(rows.size()); ++row)
            for (int column = 0; column < int(rows[row].size()); ++column) {
                const bool down = pressed == QPoint(column, row);
                const QRect bounds = keyAt(row, column);
                p.setPen(Qt::black);
                p.setBrush(down ? Qt::black : Qt::white);
                p.drawRect(bounds.adjusted(0, 0, -1, -1));
                p.setPen(down ? Qt::white : Qt::black);
                p.drawText(bounds, Qt::AlignCenter, rows[row][column]);
            }
        return screenPicture;
    }
};

TEST(StepTextSuggestion, NamesTheKeyUnderTheClickNotItsNeighbours) {
    const Keypad keypad;
    const QImage picture = keypad.picture();
    // Clicks a little off each title's centre, as people click.
    for (const auto& [row, column] : {std::pair{0, 1}, {2, 4}, {0, 2}, {3, 4}, {0, 0}, {1, 2}, {3, 2}}) {
        const QString title = keypad.rows[std::size_t(row)][std::size_t(column)];
        const QPointF click = QRectF(keypad.keyAt(row, column)).center() + QPointF(5, 3);
        EXPECT_EQ(suggestStepDescription(clickedAt(click), picture), QStringLiteral("Click “%1”.").arg(title))
            << title.toStdString();
    }
    // A key without a title right under "=" is no reason to name "=".
    EXPECT_FALSE(recognizeTextNearClick(picture, (QRectF(keypad.keyAt(4, 4)).center().x()) / screen.width(),
                                        (QRectF(keypad.keyAt(4, 4)).center().y()) / screen.height()));
    // A key drawn pressed (light title on black) is read as well.
    const QImage pressed = keypad.picture(QPoint(1, 0));
    EXPECT_EQ(suggestStepDescription(clickedAt(QRectF(keypad.keyAt(0, 1)).center()), pressed),
              QStringLiteral("Click “7”."));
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
