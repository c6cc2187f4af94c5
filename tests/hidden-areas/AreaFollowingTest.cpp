// An area that follows the picture content: it moves only where the content went, and holds where
// the content holds still, is plain, or changes in place.

#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/MovieTrackingFrames.h"

#include "support/TestPaths.h"

#include "AreaBoxes.h"
#include "DrawnMovie.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace nembor {
namespace {

constexpr int frameWidth = 320;
constexpr int frameHeight = 180;

// Pictures drawn for each requested time.
struct DrawnFrames final : TrackingFrames {
    std::function<QImage(double)> draw;
    std::optional<QImage> frameAt(double time) override { return draw(time); }
};

using test::areaFollow;
using test::fractions;
using test::pixelsOf;

// How much of `part` (clipped to the frame) the box covers, 0 to 1.
double covered(const QRectF& part, const QRectF& box, double width, double height) {
    const QRectF visible = part & QRectF(0, 0, width, height);
    const QRectF both = visible & box;
    return visible.isEmpty() ? 1.0 : both.width() * both.height() / (visible.width() * visible.height());
}

// A still desktop: a soft gradient with a few windows of text-like lines, and a plain panel.
const QRect plainPanel(60, 40, 190, 110);

QImage scenery() {
    static const QImage picture = [] {
        QImage f(frameWidth, frameHeight, QImage::Format_RGB32);
        QPainter p(&f);
        QLinearGradient g(0, 0, frameWidth, frameHeight);
        g.setColorAt(0, QColor(70, 90, 120));
        g.setColorAt(1, QColor(140, 110, 90));
        p.fillRect(f.rect(), g);
        QRandomGenerator random(11);
        for (int w = 0; w < 6; ++w) {
            const QRect r(int(random.bounded(frameWidth - 60)), int(random.bounded(frameHeight - 40)),
                          50 + int(random.bounded(60)), 30 + int(random.bounded(40)));
            p.fillRect(r, QColor::fromHsv(int(random.bounded(360)), 40, 200 + int(random.bounded(50))));
            for (int y = r.top() + 6; y < r.bottom() - 3; y += 5)
                p.fillRect(QRect(r.left() + 4, y, int(random.bounded(r.width() - 8)), 2), QColor(40, 40, 40));
        }
        return f;
    }();
    return picture;
}

// Coloured cells of 4 px.
QImage texturedBlock(int width, int height, quint32 seed) {
    QImage t(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter p(&t);
    for (int y = 0; y < height; y += 4)
        for (int x = 0; x < width; x += 4)
            p.fillRect(QRect(x, y, 4, 4),
                       QColor::fromHsv(int(random.bounded(360)), 200, 60 + int(random.bounded(190))));
    return t;
}

QImage withBlock(const QPointF& at) {
    static const QImage block = texturedBlock(48, 28, 5);
    QImage f = scenery();
    QPainter(&f).drawImage(at, block);
    return f;
}

// A form: a label and an empty field, and a second field below it. Text is typed into the first
// field from 2.5 s, a letter every 0.1 s.
const QRect typedField(110, 70, 140, 18);
constexpr double firstKeystroke = 2.5;

QImage form(double t) {
    QImage f(frameWidth, frameHeight, QImage::Format_RGB32);
    f.fill(QColor(232, 232, 236));
    QPainter p(&f);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    for (int row = 0; row < 2; ++row) {
        const QRect field = typedField.translated(0, 30 * row);
        p.drawText(QRect(40, field.top(), 65, field.height()), Qt::AlignVCenter | Qt::AlignRight,
                   row == 0 ? QStringLiteral("Name") : QStringLiteral("Email"));
        p.fillRect(field, Qt::white);
        p.setPen(QColor(150, 150, 160));
        p.drawRect(field.adjusted(0, 0, -1, -1));
        p.setPen(QColor(30, 30, 30));
    }
    const QString text = QStringLiteral("Margaret Hopkins");
    const int typed =
        t < firstKeystroke ? 0 : std::min<int>(int(text.size()), 1 + int((t - firstKeystroke) / 0.1));
    p.drawText(typedField.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text.left(typed));
    return f;
}

// One table over drawn frames of 320 × 180 (the size frames are tracked at). The box is checked at
// every tracked time (every 0.1 s).
TEST(AreaFollowing, TheBoxMovesOnlyWhereTheContentWent) {
    struct Situation {
        const char* name;
        std::function<QImage(double)> frame;
        QRectF seed; // pixels, at the anchor's time
        double anchor;
        double end;
        // What must hold at a tracked time, given the box in pixels; empty when all is well.
        std::function<std::string(double, const QRectF&)> check;
        bool nothingLost;
    };

    const QRectF stillBlock(150, 96, 48, 28);
    const QImage still = withBlock(stillBlock.topLeft());
    const QRectF plainSeed(0.40 * frameWidth, 0.40 * frameHeight, 40, 24);
    QImage plain = scenery();
    QPainter(&plain).fillRect(plainPanel, QColor(90, 140, 190));
    // Nearly plain: the panel with the faint noise of a compressed recording, new in every frame.
    const auto nearlyPlain = [plain](double t) {
        QImage f = plain;
        QRandomGenerator random(quint32(std::lround(t * 10)) + 1);
        for (int y = plainPanel.top(); y <= plainPanel.bottom(); ++y)
            for (int x = plainPanel.left(); x <= plainPanel.right(); ++x) {
                const int d = int(random.bounded(5)) - 2;
                f.setPixel(x, y, qRgb(90 + d, 140 + d, 190 + d));
            }
        return f;
    };
    const QPointF movingFrom(30, 40);
    const auto moving = [&](double t) { return movingFrom + QPointF(30 * t, 12 * t); };
    // Right until half of it lies outside the frame (at 2 s), then down along the edge.
    const auto leaving = [](double t) {
        return QPointF(236 + 30 * std::min(t, 2.0), 110 + 15 * std::max(t - 2, 0.0));
    };
    // In from the left edge at 20 px a second, half of it outside the frame at first.
    const auto entering = [](double t) { return QPointF(-24 + 20 * t, 100); };

    const auto holds = [](const QRectF& seed) {
        return [seed](double, const QRectF& box) {
            return std::abs(box.x() - seed.x()) < 1e-6 && std::abs(box.y() - seed.y()) < 1e-6
                       ? std::string()
                       : "moved to " + std::to_string(box.x()) + ", " + std::to_string(box.y());
        };
    };
    const auto on = [](std::function<QPointF(double)> corner) {
        return [corner](double t, const QRectF& box) {
            const QRectF block(corner(t), QSizeF(48, 28));
            const double c = covered(block, box, frameWidth, frameHeight);
            return c >= 0.9 ? std::string() : "covers " + std::to_string(c) + " of the block";
        };
    };

    const std::vector<Situation> situations{
        {"still for 600 s", [&](double) { return still; }, stillBlock, 0, 600, holds(stillBlock), true},
        {"a plain patch", [&](double) { return plain; }, plainSeed, 0, 10, holds(plainSeed), true},
        {"a nearly plain patch", nearlyPlain, plainSeed, 0, 10, holds(plainSeed), true},
        {"a typed field", form, QRectF(typedField), 0, 6,
         [](double t, const QRectF& box) {
             if (t < firstKeystroke - 1e-9) return std::string();
             const double c = covered(QRectF(typedField), box, frameWidth, frameHeight);
             return c >= 0.98 ? std::string() : "covers " + std::to_string(c) + " of the field";
         },
         false},
        {"a moving block", [&](double t) { return withBlock(moving(t)); }, QRectF(moving(1), QSizeF(48, 28)),
         1, 7, on(moving), true},
        {"a block half outside", [&](double t) { return withBlock(leaving(t)); },
         QRectF(leaving(0), QSizeF(48, 28)), 0, 4, on(leaving), true},
        {"a block entering from the edge", [&](double t) { return withBlock(entering(t)); },
         QRectF(entering(0), QSizeF(48, 28)), 0, 4, on(entering), true},
    };

    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        DrawnFrames frames;
        frames.draw = s.frame;
        const NormalizedBox seed = fractions(s.seed, frameWidth, frameHeight);
        auto tracked =
            BlurTracking::trackWithoutProgress(frames, areaFollow(s.anchor, seed), 0, s.end,
                                               [](const QImage&) { return std::vector<NormalizedBox>{}; });
        ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
        // Every tracked time whose box is wrong; the first is named.
        int wrongTimes = 0;
        std::string first;
        for (int k = 0; k * 0.1 <= s.end + 1e-9; ++k) {
            const double t = k * 0.1;
            const QRectF box = pixelsOf(*BlurFollow::pathBox(t, tracked->samples), frameWidth, frameHeight);
            const std::string wrong = s.check(t, box);
            if (wrong.empty()) continue;
            if (++wrongTimes == 1) first = "at " + std::to_string(t) + " s the box " + wrong;
        }
        EXPECT_EQ(wrongTimes, 0) << "tracked times with the box wrong; first " << first;
        if (s.nothingLost && !tracked->lost.empty()) {
            ADD_FAILURE() << tracked->lost.size() << " lost stretches, the first from "
                          << tracked->lost.front()[0] << " s to " << tracked->lost.front()[1] << " s";
        }
    }
}

// --- Where a person types and scrolls -----------------------------------------------------------

// Drawn screens of 800 × 450 where a person types and scrolls round a secret, with the area drawn as
// a person draws it: the secret's letters and 4 px round them. `secret` gives where the secret lies
// whole at a time; the box must cover it there or mark the time lost, and cover it whole (not lost)
// at nine in ten of the times after it moved.
struct TypedScene {
    const char* name;
    std::function<QImage(double)> frame;
    std::function<QRect(double)> secret;
    double end;
};

constexpr int sceneWidth = 800;
constexpr int sceneHeight = 450;

QFont sceneFont(const char* family, int pixels) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    return font;
}

// The box of the pixels that differ from `background` in `picture` (empty when none do).
QRect inkOf(const QImage& picture, QRgb background) {
    QRect r;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background) r |= QRect(x, y, 1, 1);
    return r;
}

// An xterm-like window of 12 rows of 20 px: the secret's line, a prompt under it where a command is
// typed from 1 s (the block cursor moving along), Enter at 2.3 s: its output and the next prompt
// scroll the screen by a row each (2.3 s, 2.5 s); the window is dragged twice (3.5 s, 4.5 s).
TypedScene terminalScene() {
    static const QFont font = sceneFont("DejaVu Sans Mono", 16);
    static const QString secretLine = QStringLiteral("user@host:~$ export TOKEN=SECRET-4242-ABCD-9999");
    static const QString command = QStringLiteral("echo $TOKEN | wc -c");
    const QColor background(16, 16, 16);
    const QColor ink(205, 205, 205);
    const auto window = [](double t) {
        QPoint at(40, 40);
        at += QPoint(40, 20) * std::clamp(int(std::floor((t - 3.5) * 10 + 1e-6)) + 1, 0, 3);
        at += QPoint(-50, -10) * std::clamp(int(std::floor((t - 4.5) * 10 + 1e-6)) + 1, 0, 2);
        return at;
    };
    const auto lines = [](double t) {
        QStringList out;
        for (int i = 0; i < 10; ++i)
            out << QStringLiteral("-rw-r--r-- 1 user user %1 Dec 18 10:%2 report-%3.txt")
                       .arg(1200 + 317 * i)
                       .arg(10 + 3 * i)
                       .arg(i);
        out << secretLine;
        const int typed = std::clamp(int(std::floor((t - 1.0) / 0.05 + 1e-6)) + 1, 0, int(command.size()));
        out << QStringLiteral("user@host:~$ ") + command.left(typed);
        if (t >= 2.3 - 1e-9) out << QStringLiteral("45");
        if (t >= 2.5 - 1e-9) out << QStringLiteral("user@host:~$ ");
        return out;
    };
    const int rows = 12;
    const int lineHeight = 20;
    const int advance = QFontMetrics(font).horizontalAdvance(QLatin1Char('m'));
    const auto draw = [=](double t) {
        QImage f(sceneWidth, sceneHeight, QImage::Format_RGB32);
        f.fill(QColor(70, 90, 120));
        QPainter p(&f);
        const QPoint at = window(t);
        const QRect screen(at + QPoint(2, 22), QSize(60 * advance + 4, rows * lineHeight + 4));
        p.fillRect(QRect(at, QSize(screen.width() + 4, 22)), QColor(200, 200, 205));
        p.fillRect(screen.adjusted(-2, 0, 2, 2), QColor(200, 200, 205));
        p.fillRect(screen, background);
        p.setFont(font);
        p.setPen(ink);
        const QStringList all = lines(t);
        const int first = std::max(0, int(all.size()) - rows);
        for (int row = 0; first + row < all.size(); ++row)
            p.drawText(
                QRect(screen.left() + 2, screen.top() + 2 + row * lineHeight, 60 * advance, lineHeight),
                Qt::AlignLeft | Qt::AlignVCenter, all[first + row]);
        // The block cursor after the last line's text.
        const int last = int(all.size()) - 1 - first;
        p.fillRect(QRect(screen.left() + 2 + int(all.back().size()) * advance,
                         screen.top() + 2 + last * lineHeight, advance, lineHeight),
                   ink);
        return f;
    };
    // Where the secret's line lies on the screen, and its letters' box there.
    const auto lineRect = [=](double t) {
        const QStringList all = lines(t);
        const int row = 10 - std::max(0, int(all.size()) - rows);
        const QPoint at = window(t);
        return QRect(at.x() + 4, at.y() + 24 + row * lineHeight, 60 * advance, lineHeight);
    };
    QImage alone(60 * advance, lineHeight, QImage::Format_RGB32);
    alone.fill(background);
    {
        QPainter p(&alone);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(alone.rect(), Qt::AlignLeft | Qt::AlignVCenter, secretLine);
    }
    const QRect letters = inkOf(alone, background.rgb());
    return {"a command typed under a terminal line, its output scrolling it, the window dragged", draw,
            [=](double t) { return letters.translated(lineRect(t).topLeft()); }, 6};
}

// A sign-in window: the Email field focused and empty, an address typed into it (1 s to 2.4 s), the
// focus moved to the empty Password field (3 s), then the window moved (4 s).
TypedScene signInScene() {
    static const QFont font = sceneFont("DejaVu Sans", 14);
    static const QString address = QStringLiteral("margaret.hopkins@example.org");
    const auto window = [](double t) {
        return QPoint(120, 60) +
               QPoint(50, 25) * std::clamp(int(std::floor((t - 4.0) * 10 + 1e-6)) + 1, 0, 2);
    };
    const auto field = [window](double t, int row) {
        return QRect(window(t) + QPoint(150, 80 + 56 * row), QSize(300, 32));
    };
    const auto typed = [](double t) {
        return address.left(std::clamp(int(std::floor((t - 1.0) / 0.05 + 1e-6)) + 1, 0, int(address.size())));
    };
    const auto draw = [=](double t) {
        QImage f(sceneWidth, sceneHeight, QImage::Format_RGB32);
        f.fill(QColor(70, 90, 120));
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QPoint at = window(t);
        p.fillRect(QRect(at, QSize(500, 280)), QColor(242, 242, 244));
        p.fillRect(QRect(at, QSize(500, 28)), QColor(52, 56, 64));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(at + QPoint(12, 0), QSize(300, 28)), Qt::AlignVCenter, QStringLiteral("Sign in"));
        const int focused = t < 3.0 - 1e-9 ? 0 : 1;
        for (int row = 0; row < 2; ++row) {
            const QRect r = field(t, row);
            p.setPen(QColor(40, 40, 40));
            p.drawText(QRect(at.x() + 20, r.top(), 120, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                       row == 0 ? QStringLiteral("Email") : QStringLiteral("Password"));
            p.fillRect(r, Qt::white);
            if (row == focused)
                p.setPen(QPen(QColor(60, 120, 220), 2));
            else
                p.setPen(QPen(QColor(170, 170, 180), 1));
            p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
            const QString text = row == 0 ? typed(t) : QString();
            const QRect inside = r.adjusted(10, 0, -10, 0);
            p.setPen(QColor(20, 20, 20));
            p.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft, text);
            if (row == focused) {
                const int x = inside.left() + QFontMetrics(font).horizontalAdvance(text) + 1;
                p.fillRect(QRect(x, inside.top() + 7, 1, 18), QColor(20, 20, 20));
            }
        }
        return f;
    };
    // The box is drawn over the empty field: the secret is the field that the address is typed into.
    return {"a sign-in field typed into, the focus moved on, the window moved", draw,
            [=](double t) { return field(t, 0); }, 6};
}

// A sheet whose narrow card column clips two card numbers to the same digits, the copy three rows
// under the secret; from 2 s the sheet scrolls up by three rows, one row a step or all at once.
TypedScene sheetScene(bool atOnce) {
    static const QFont font = sceneFont("DejaVu Sans Mono", 13);
    const QRect sheet(40, 40, 700, 380);
    const int rowHeight = 22;
    const int header = 26;
    const int secretRow = 7;
    const auto scrolled = [atOnce](double t) {
        if (t < 2.0 - 1e-9) return 0;
        return atOnce ? 3 : std::min(3, int(std::floor((t - 2.0) * 10 + 1e-6)) + 1);
    };
    const QStringList names{"Alba Ruiz",   "Ben Okafor",  "Chen Wei",    "Dara Quinn",  "Eli Brandt",
                            "Fay Moreau",  "Gus Lindahl", "Hana Sato",   "Ivo Petrov",  "Jade Mills",
                            "Kofi Mensah", "Lena Vogel",  "Milo Harris", "Nia Adeyemi", "Omar Haddad",
                            "Pia Kovacs",  "Quin Rhodes", "Rosa Blanco", "Sven Holm",   "Tara Singh",
                            "Uma Reyes",   "Vik Patel",   "Wes Turner",  "Xia Lopez",   "Yara Nasser"};
    const auto card = [=](int row) {
        if (row == secretRow) return QStringLiteral("4716 2093 5518 6402");
        if (row == secretRow + 3) return QStringLiteral("4716 2093 8841 0075");
        return QStringLiteral("%1 %2 %3 %4")
            .arg(5100 + 173 * row)
            .arg(3000 + 611 * row % 7000)
            .arg(1000 + 97 * row)
            .arg(2000 + 53 * row);
    };
    const int cardLeft = sheet.left() + 150;
    const int cardWidth = 74;
    const auto cellOf = [=](int row, double t) {
        return QRect(cardLeft, sheet.top() + header + (row - scrolled(t)) * rowHeight, cardWidth, rowHeight);
    };
    const auto draw = [=](double t) {
        QImage f(sceneWidth, sceneHeight, QImage::Format_RGB32);
        f.fill(QColor(70, 90, 120));
        QPainter p(&f);
        p.fillRect(sheet, Qt::white);
        p.setFont(font);
        p.fillRect(QRect(sheet.topLeft(), QSize(sheet.width(), header)), QColor(225, 228, 235));
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRect(sheet.left() + 6, sheet.top(), 140, header), Qt::AlignVCenter,
                   QStringLiteral("Name"));
        p.drawText(QRect(cardLeft + 4, sheet.top(), cardWidth, header), Qt::AlignVCenter,
                   QStringLiteral("Card"));
        p.drawText(QRect(cardLeft + cardWidth + 6, sheet.top(), 120, header), Qt::AlignVCenter,
                   QStringLiteral("Amount"));
        p.setClipRect(QRect(sheet.left(), sheet.top() + header, sheet.width(), sheet.height() - header));
        for (int row = 0; row < names.size(); ++row) {
            const QRect cell = cellOf(row, t);
            p.setPen(QColor(30, 30, 30));
            p.drawText(QRect(sheet.left() + 6, cell.top(), 140, rowHeight), Qt::AlignVCenter, names[row]);
            p.save();
            p.setClipRect(cell.adjusted(0, 0, 0, 0), Qt::IntersectClip);
            p.drawText(cell.adjusted(4, 0, 200, 0), Qt::AlignVCenter | Qt::AlignLeft, card(row));
            p.restore();
            p.drawText(QRect(cardLeft + cardWidth + 6, cell.top(), 120, rowHeight), Qt::AlignVCenter,
                       QStringLiteral("%1.%2").arg(40 + 379 * row % 9000).arg(10 + 7 * row % 90));
            p.setPen(QColor(215, 215, 220));
            p.drawLine(sheet.left(), cell.bottom(), sheet.right(), cell.bottom());
            p.drawLine(cardLeft - 1, cell.top(), cardLeft - 1, cell.bottom());
            p.drawLine(cardLeft + cardWidth, cell.top(), cardLeft + cardWidth, cell.bottom());
        }
        return f;
    };
    // The secret's visible digits, from a frame before the scroll.
    const QImage first = draw(0);
    const QRect cell0 = cellOf(secretRow, 0).adjusted(2, 2, -2, -2);
    const QRect letters = inkOf(first.copy(cell0), QColor(Qt::white).rgb()).translated(cell0.topLeft());
    return {
        atOnce ? "a sheet scrolled three rows at once, a clipped copy of the secret coming into its place"
               : "a sheet scrolled three rows one by one, a clipped copy of the secret coming into its place",
        draw,
        [=](double t) {
            return letters.translated(0, cellOf(secretRow, t).top() - cellOf(secretRow, 0).top());
        },
        5};
}

TEST(AreaFollowing, TheBoxKeepsToTheContentWhereAPersonTypesAndScrolls) {
    for (const TypedScene& s : {terminalScene(), signInScene(), sheetScene(false), sheetScene(true)}) {
        SCOPED_TRACE(s.name);
        const QRect secret0 = s.secret(0);
        const QRectF seed = QRectF(secret0).adjusted(-4, -4, 4, 4);
        DrawnFrames frames;
        frames.draw = s.frame;
        auto tracked = BlurTracking::trackWithoutProgress(
            frames, areaFollow(0, fractions(seed, sceneWidth, sceneHeight)), 0, s.end,
            [](const QImage&) { return std::vector<NormalizedBox>{}; });
        ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
        const auto inLost = [&](double t) {
            return std::ranges::any_of(tracked->lost, [&](const auto& r) { return r[0] <= t && t <= r[1]; });
        };
        std::vector<double> shown;
        int moved = 0;
        int coveredMoved = 0;
        for (int k = 0; k * 0.1 <= s.end + 1e-9; ++k) {
            const double t = k * 0.1;
            const QRectF box = pixelsOf(*BlurFollow::pathBox(t, tracked->samples), sceneWidth, sceneHeight);
            const QRect secret = s.secret(t);
            const bool covers = box.adjusted(-1, -1, 1, 1).contains(QRectF(secret));
            if (!covers && !inLost(t)) shown.push_back(t);
            if (secret.topLeft() != secret0.topLeft()) {
                ++moved;
                if (covers && !inLost(t)) ++coveredMoved;
            }
        }
        std::string times;
        for (double t : shown)
            times += std::to_string(t).substr(0, 4) + " ";
        EXPECT_TRUE(shown.empty()) << "the secret shows outside the box, unmarked, at " << times;
        ASSERT_GT(moved, 0);
        EXPECT_GE(double(coveredMoved) / moved, 0.9)
            << "covered whole at " << coveredMoved << " of the " << moved << " times after it moved";
    }
}

// --- A real movie of a form typed into ------------------------------------------------------------

// A contact form at 1280 × 720 (H.264, 30 fps, 6 s) drawn for every frame: labels and empty fields;
// the name field gets the focus at 1.5 s (a blinking caret) and 16 letters are typed into it from
// 2.5 s to 3.85 s.
struct TypedForm {
    static constexpr int width = 1280;
    static constexpr int height = 720;
    static constexpr int fps = 30;
    static constexpr double duration = 6.0;
    static constexpr double typingFrom = 2.5;
    static constexpr double perLetter = 0.09;
    static QRect field(int row) { return QRect(380, 170 + 70 * row, 480, 40); }

    static QImage frame(double t) {
        QImage f(width, height, QImage::Format_RGB32);
        f.fill(QColor(246, 246, 248));
        QPainter p(&f);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.fillRect(QRect(0, 0, width, 56), QColor(52, 56, 64));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(24, 0, 600, 56), Qt::AlignVCenter, QStringLiteral("New contact"));
        const QStringList labels{"Name", "Email", "Phone", "City"};
        for (int row = 0; row < labels.size(); ++row) {
            const QRect r = field(row);
            p.setPen(QColor(40, 40, 40));
            p.drawText(QRect(180, r.top(), 180, r.height()), Qt::AlignVCenter | Qt::AlignRight, labels[row]);
            p.fillRect(r, Qt::white);
            p.setPen(QPen(row == 0 && t >= 1.5 ? QColor(60, 120, 220) : QColor(170, 170, 180), 2));
            p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
        }
        p.fillRect(QRect(380, 470, 140, 44), QColor(60, 120, 220));
        p.setPen(Qt::white);
        p.drawText(QRect(380, 470, 140, 44), Qt::AlignCenter, QStringLiteral("Save"));

        const QString name = QStringLiteral("Margaret Hopkins");
        const int typed = t < typingFrom
                              ? 0
                              : std::min<int>(int(name.size()), 1 + int((t - typingFrom + 1e-9) / perLetter));
        const QRect text = field(0).adjusted(12, 0, -12, 0);
        p.setPen(QColor(20, 20, 20));
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, name.left(typed));
        // The caret: steady while typing, blinking twice a second otherwise.
        const bool typing = t >= typingFrom && t < typingFrom + name.size() * perLetter + 0.5;
        if (t >= 1.5 && (typing || std::fmod(t - 1.5, 1.0) < 0.5)) {
            const int x = text.left() + p.fontMetrics().horizontalAdvance(name.left(typed)) + 1;
            p.fillRect(QRect(x, text.top() + 9, 2, 22), QColor(20, 20, 20));
        }
        return f;
    }

    // Writes the movie into `dir` and returns its path (empty when FFmpeg failed).
    static QString make(const QTemporaryDir& dir) {
        return test::drawnMovie(dir, QStringLiteral("form.mp4"), int(duration * fps), fps, 23, 60,
                                [](int i) { return frame(double(i) / fps); });
    }
};

TEST(AreaFollowing, AFieldTypedIntoStaysCoveredInARealMovie) {
    QTemporaryDir dir;
    const QString path = TypedForm::make(dir);
    ASSERT_FALSE(path.isEmpty());

    BlurRegion area;
    area.id = QUuid::createUuid();
    area.start = 0;
    area.end = TypedForm::duration - 0.05;
    const NormalizedBox field = fractions(QRectF(TypedForm::field(0)), TypedForm::width, TypedForm::height);
    area.x = field.x;
    area.y = field.y;
    area.width = field.width;
    area.height = field.height;
    area.follow = areaFollow(1.0, field);
    auto tracked = BlurTracking::trackRegion(
        area, std::nullopt, [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(path)); },
        [](const QImage&) { return std::vector<NormalizedBox>{}; }, nullptr);
    ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
    const std::vector<PathSample> s = tracked->follow->samples();

    QImage picture = TypedForm::frame(4.0);
    QPainter p(&picture);
    p.setPen(QPen(Qt::red, 1));
    // Every tracked time from the first keystroke: the field lies under the box.
    int uncovered = 0;
    double least = 1;
    std::string first;
    for (int k = 0; k * 0.1 <= area.end + 1e-9; ++k) {
        const double t = k * 0.1;
        const QRectF box = pixelsOf(*BlurFollow::pathBox(t, s), TypedForm::width, TypedForm::height);
        p.drawRect(box);
        if (t < TypedForm::typingFrom - 1e-9) continue;
        const double c = covered(QRectF(TypedForm::field(0)), box, TypedForm::width, TypedForm::height);
        least = std::min(least, c);
        if (c < 0.98 && ++uncovered == 1)
            first = "at " + std::to_string(t) + " s the box at " + std::to_string(box.x()) + ", " +
                    std::to_string(box.y()) + " covers " + std::to_string(c);
    }
    EXPECT_EQ(uncovered, 0) << "tracked times with the field uncovered, the least covered " << least
                            << "; first " << first;
    p.end();
    test::savePicture(picture, QStringLiteral("typed-form-path"));
}

} // namespace
} // namespace nembor
