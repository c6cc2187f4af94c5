#include "recording-ui/WindowCard.h"
#include "recording-ui/WindowPicker.h"
#include "platform/gui/Theme.h"
#include "support/WindowTesting.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace nembor {
namespace {

WindowChoice window(std::uint32_t id, const char* app, const char* title) {
    WindowChoice choice;
    choice.window.id = id;
    choice.window.frame = QRect(0, 0, 640, 400);
    choice.window.onScreen = true;
    choice.appName = QString::fromUtf8(app);
    choice.title = QString::fromUtf8(title);
    return choice;
}

struct Picked {
    std::vector<std::uint32_t> picks;
    int cancels = 0;
};

std::unique_ptr<WindowPicker> makePicker(Picked& picked, WindowPickerSources sources) {
    auto picker =
        std::make_unique<WindowPicker>([&](const WindowChoice& c) { picked.picks.push_back(c.id()); },
                                       [&] { ++picked.cancels; }, std::move(sources));
    picker->show();
    return picker;
}

TEST(WindowPicker, ListsTheWindowsInOrderAndFillsInTheirPicturesOneByOne) {
    std::vector<std::uint32_t> asked;
    WindowPickerSources sources;
    sources.loadWindows = [] {
        return std::vector<WindowChoice>{window(7, "Editor", "notes.txt"), window(3, "Terminal", ""),
                                         window(9, "Browser", "Start Page")};
    };
    sources.thumbnail = [&](const WindowChoice& c) -> std::expected<QImage, CaptureError> {
        asked.push_back(c.id());
        if (c.id() == 3) return std::unexpected(CaptureError{QStringLiteral("gone")});
        QImage picture(96, 60, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::darkCyan);
        return picture;
    };
    Picked picked;
    auto picker = makePicker(picked, sources);
    EXPECT_TRUE(picker->isLoading());
    EXPECT_TRUE(picker->findChild<QProgressBar*>(QStringLiteral("spinner"))->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isLoading(); }, 2000));
    EXPECT_FALSE(picker->findChild<QProgressBar*>(QStringLiteral("spinner"))->isVisible());
    EXPECT_FALSE(picker->findChild<QLabel*>(QStringLiteral("noWindows"))->isVisible());
    const auto cards = picker->cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]->shownTitle(), QStringLiteral("notes.txt"));
    EXPECT_EQ(cards[1]->shownTitle(), QStringLiteral("Terminal")); // no title: the application's name
    EXPECT_EQ(cards[2]->shownTitle(), QStringLiteral("Start Page"));
    // Cards sit in rows of adaptive columns between 180 and 220 px wide.
    for (WindowCard* card : cards) {
        EXPECT_GE(card->width(), 180);
        EXPECT_LE(card->width(), 220);
    }

    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() == 3u; }, 2000));
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{7, 3, 9}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards[2]->hasThumbnail(); }, 2000));
    EXPECT_TRUE(cards[0]->hasThumbnail());
    EXPECT_FALSE(cards[1]->hasThumbnail());
    EXPECT_TRUE(cards[1]->isVisible());
    EXPECT_EQ(cards[0]->y(), cards[1]->y());
    EXPECT_LT(cards[0]->x(), cards[1]->x());

    // A card without its picture can still be picked; the picker stays open.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    cards[0]->click();
    EXPECT_EQ(picked.picks, (std::vector<std::uint32_t>{3, 7}));
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picked.cancels, 0);
}

TEST(WindowPicker, NoWindowsShowsTheSentenceAndCancelAndEscapeStillWork) {
    WindowPickerSources failing;
    failing.loadWindows = []() -> std::expected<std::vector<WindowChoice>, CaptureError> {
        return std::unexpected(CaptureError{QStringLiteral("no X")});
    };
    failing.thumbnail = [](const WindowChoice&) -> std::expected<QImage, CaptureError> {
        ADD_FAILURE() << "no window, no picture";
        return std::unexpected(CaptureError{});
    };
    WindowPickerSources empty = failing;
    empty.loadWindows = [] { return std::vector<WindowChoice>{}; };

    for (const WindowPickerSources& sources : {failing, empty}) {
        Picked picked;
        auto picker = makePicker(picked, sources);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isLoading(); }, 2000));
        EXPECT_TRUE(picker->findChild<QLabel*>(QStringLiteral("noWindows"))->isVisible());
        EXPECT_TRUE(picker->cards().empty());
        picker->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        EXPECT_EQ(picked.cancels, 1);
        QTest::keyClick(picker.get(), Qt::Key_Escape);
        EXPECT_EQ(picked.cancels, 2);
        EXPECT_TRUE(picked.picks.empty());
    }
}

TEST(WindowPicker, ItsDividersAndSentenceFollowAChangeOfAppearance) {
    WindowPickerSources none;
    none.loadWindows = [] { return std::vector<WindowChoice>{}; };
    none.thumbnail = [](const WindowChoice&) -> std::expected<QImage, CaptureError> { return QImage(); };
    Picked picked;
    test::setAppearance(false);
    auto picker = makePicker(picked, none);
    auto* sentence = picker->findChild<QLabel*>(QStringLiteral("noWindows"));
    auto* divider = picker->findChild<QFrame*>(QStringLiteral("divider"));
    ASSERT_TRUE(sentence && divider);
    for (const bool dark : {true, false}) {
        test::setAppearance(dark);
        EXPECT_EQ(sentence->palette().color(QPalette::WindowText),
                  themeColor(ThemeRole::secondaryText, dark));
        EXPECT_EQ(divider->palette().color(QPalette::WindowText), themeColor(ThemeRole::separator, dark));
    }
}

TEST(WindowPicker, WindowsComeInTheSameOrderWhateverTheirStacking) {
    // The X server lists windows front to back, and a click on one brings it to the front.
    const std::vector<WindowChoice> stacked{
        window(40, "terminal", "build"), window(12, "Editor", "b.txt"), window(31, "Browser", "Start Page"),
        window(5, "Editor", "a.txt"),    window(20, "Terminal", ""),    window(8, "Editor", "a.txt")};
    const std::vector<std::uint32_t> expected{31, 5, 8, 12, 20, 40};
    std::vector<WindowChoice> windows = stacked;
    for (int shuffle = 0; shuffle < 3; ++shuffle) {
        std::rotate(windows.begin(), windows.begin() + 2, windows.end());
        std::swap(windows[0], windows[3]);
        std::vector<WindowChoice> ordered = windows;
        orderForPicking(ordered);
        std::vector<std::uint32_t> ids;
        for (const WindowChoice& w : ordered)
            ids.push_back(w.id());
        EXPECT_EQ(ids, expected) << "by application, then title, then window, whatever the case";
    }
}

TEST(WindowPicker, AGuidesPickerSaysWhatTheWindowIsFor) {
    WindowPickerSources none;
    none.loadWindows = [] { return std::vector<WindowChoice>{}; };
    none.thumbnail = [](const WindowChoice&) -> std::expected<QImage, CaptureError> { return QImage(); };
    const WindowPicker record([](const WindowChoice&) {}, [] {}, none);
    EXPECT_EQ(record.findChild<QLabel*>(QStringLiteral("heading"))->text(),
              QStringLiteral("Choose a Window to Record"));
    EXPECT_FALSE(record.findChild<QLabel*>(QStringLiteral("purpose")));
    const WindowPicker guide([](const WindowChoice&) {}, [] {}, none, nullptr, WindowPicker::Purpose::guide);
    EXPECT_EQ(guide.findChild<QLabel*>(QStringLiteral("heading"))->text(),
              QStringLiteral("Choose a Window to Capture"));
    const auto* purpose = guide.findChild<QLabel*>(QStringLiteral("purpose"));
    ASSERT_TRUE(purpose);
    EXPECT_EQ(purpose->text(),
              QStringLiteral("Your clicks in the window you choose become the guide's steps."));
}

TEST(WindowPicker, HoveringTintsOnlyThatCard) {
    WindowPickerSources sources;
    sources.loadWindows = [] { return std::vector<WindowChoice>{window(1, "A", "a"), window(2, "B", "b")}; };
    sources.thumbnail = [](const WindowChoice&) -> std::expected<QImage, CaptureError> {
        return std::unexpected(CaptureError{});
    };
    Picked picked;
    auto picker = makePicker(picked, sources);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->isLoading(); }, 2000));
    const auto cards = picker->cards();
    ASSERT_EQ(cards.size(), 2u);
    const QColor plain = cards[1]->plateColor();

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(cards[0], &enter);
    EXPECT_TRUE(cards[0]->hovering());
    EXPECT_FALSE(cards[1]->hovering());
    EXPECT_NEAR(cards[0]->plateColor().alphaF(), 0.25, 0.01);
    EXPECT_EQ(cards[1]->plateColor(), plain);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cards[0], &leave);
    EXPECT_FALSE(cards[0]->hovering());
    EXPECT_EQ(cards[0]->plateColor(), plain);
}

} // namespace
} // namespace nembor
