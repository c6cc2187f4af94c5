// The help window: the search table, the selection rules, the articles' blocks, and the window
// driven with real typing and clicks.
#include "home/HelpArticle.h"
#include "home/HelpWindow.h"
#include "support/WindowTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using T = HelpTopic;

std::vector<HelpTopic> all() {
    return {allHelpTopics.begin(), allHelpTopics.end()};
}

TEST(HelpSearchTest, QueriesMatchSubstringsOfTitleRawValueAndKeywords) {
    struct Case {
        const char* query;
        std::vector<HelpTopic> expected;
    };
    const Case cases[] = {
        {"", all()},
        {"   \t ", all()},
        {"TILT", {T::zoom}},
        {"zoom", {T::zoom, T::trim}},
        {"zoo", {T::zoom, T::trim}},
        {"gettingstarted", {T::gettingStarted}},
        {"side by side", {T::camera}},
        {"  export  ", {T::guides, T::exportVideo}},
        {"zóom", {}},
        {"nothing like this", {}},
        {"command", {T::shortcuts}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchingTopics(QString::fromUtf8(c.query)), c.expected) << c.query;
    EXPECT_EQ(searchText(T::exportVideo).section(QLatin1Char(' '), 1, 1), QStringLiteral("export"));
}

TEST(HelpSearchTest, SelectionStaysWhenListedElseMovesToTheFirst) {
    struct Case {
        std::optional<HelpTopic> before;
        const char* query;
        std::optional<HelpTopic> after;
    };
    const Case cases[] = {
        {T::gettingStarted, "zoom", T::zoom},    {T::trim, "zoom", T::trim},
        {std::nullopt, "  ", T::gettingStarted}, {T::privacy, " ", T::privacy},
        {T::camera, "no such words", T::camera}, {std::nullopt, "no such words", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectionAfterSearch(c.before, QString::fromUtf8(c.query)), c.after) << c.query;
}

TEST(HelpArticleTest, EachTopicHasItsSequenceOfBlocks) {
    using K = HelpBlock::Kind;
    // P paragraph, B bullets, S steps, K shortcuts, L link; a digit after B or S is the item count.
    const std::pair<HelpTopic, const char*> sequences[] = {
        {T::gettingStarted, "P S3 P"},
        {T::recording, "P P P P P P P"},
        {T::guides, "P S3 P P P P P"},
        {T::zoom, "P B5 P B4 P"},
        {T::cursor, "B6 P"},
        {T::camera, "P P"},
        {T::sounds, "P P P P P"},
        {T::voice, "P P"},
        {T::background, "P P"},
        {T::looks, "P P P"},
        {T::text, "P B5 P"},
        {T::callouts, "P P"},
        {T::captions, "P P P P P"},
        {T::trim, "P B4 P P P"},
        {T::hide, "P P"},
        {T::exportVideo, "P B4 P P P"},
        {T::projects, "P P"},
        {T::shortcuts, "K"},
        {T::privacy, "P P P P P L"},
    };
    for (const auto& [topic, sequence] : sequences) {
        QStringList shape;
        for (const HelpBlock& block : helpArticle(topic)) {
            switch (block.kind) {
            case K::paragraph:
                shape << QStringLiteral("P");
                break;
            case K::bullets:
                shape << QStringLiteral("B%1").arg(block.items.size());
                break;
            case K::steps:
                shape << QStringLiteral("S%1").arg(block.items.size());
                break;
            case K::shortcuts:
                shape << QStringLiteral("K");
                break;
            case K::link:
                shape << QStringLiteral("L");
                break;
            }
            for (const QString& text : block.items) {
                // Linux words only: the places and keys of other systems are not named.
                for (const char* foreign : {"Mac", "Finder", "Command", "System Settings", "Dock", "macOS"})
                    EXPECT_FALSE(plainText(text).contains(QString::fromUtf8(foreign)))
                        << rawValue(topic).toStdString() << ": " << text.toStdString();
            }
        }
        EXPECT_EQ(shape.join(QLatin1Char(' ')), QString::fromUtf8(sequence)) << rawValue(topic).toStdString();
    }
}

TEST(HelpArticleTest, ShortcutTableInLinuxForm) {
    const auto blocks = helpArticle(T::shortcuts);
    ASSERT_EQ(blocks.size(), 1u);
    const auto& rows = blocks.front().rows;
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows.front(), std::pair(u"Ctrl+B"_qs, u"Split at the playhead"_qs));
    EXPECT_EQ(rows[4], std::pair(u"Ctrl+Alt+Super+S"_qs, u"Add a step while capturing a guide"_qs));
    EXPECT_EQ(rows.back(), std::pair(u"Ctrl+?"_qs, u"This help"_qs));
}

TEST(HelpArticleTest, NamesOnlyTheProgramsKeysAndControls) {
    // The key bindings of the menus and editors, as their tool tips give them.
    const QStringList bindings = {
        u"Ctrl+B"_qs,           u"Ctrl+Backspace"_qs, u"Ctrl+T"_qs, u"Ctrl+E"_qs,
        u"Ctrl+Alt+Super+S"_qs, u"Ctrl+Shift+E"_qs,   u"Ctrl+Z"_qs, u"Ctrl+Shift+Z"_qs,
        u"Ctrl+O"_qs,           u"Ctrl+,"_qs,         u"Ctrl+?"_qs};
    const QRegularExpression combination(u"Ctrl\\+(?:(?:Shift|Alt|Super)\\+)*(?:[A-Za-z]+|[,?])"_qs);
    QStringList named;
    for (const HelpTopic topic : all()) {
        for (const HelpBlock& block : helpArticle(topic)) {
            QStringList texts(block.items.begin(), block.items.end());
            for (const auto& [keys, action] : block.rows)
                texts << keys << action;
            for (const QString& text : texts) {
                for (const auto& match : combination.globalMatch(text)) {
                    named << match.captured();
                    EXPECT_TRUE(bindings.contains(match.captured()))
                        << rawValue(topic).toStdString() << ": " << text.toStdString();
                }
                // Exported files are shown in the file manager; there is no sharing control.
                EXPECT_FALSE(text.contains(u"**Share**"_qs)) << rawValue(topic).toStdString();
            }
        }
    }
    EXPECT_EQ(named.count(u"Ctrl+Backspace"_qs), 3) << named.join(u' ').toStdString();
}

// The program's shortcuts are Ctrl, Alt and Super ones: the Keyboard Shortcuts topic shows a
// keyboard, and no topic shows the symbol of another system's modifier key.
TEST(HelpArticleTest, TopicSymbolsShowThisProgramsKeys) {
    EXPECT_EQ(symbol(T::shortcuts), u"keyboard"_qs);
    for (const HelpTopic topic : all())
        for (const char* modifier : {"command", "option", "control", "shift"})
            EXPECT_NE(symbol(topic), QString::fromLatin1(modifier)) << rawValue(topic).toStdString();
}

TEST(HelpArticleTest, EmphasisBecomesBoldAndIsEscaped) {
    EXPECT_EQ(emphasisHtml(u"Click **Split** <now>"_qs), u"Click <b>Split</b> &lt;now&gt;"_qs);
    EXPECT_EQ(emphasisHtml(u"a **b** c **d"_qs), u"a <b>b</b> c **d"_qs);
    EXPECT_EQ(plainText(u"**Record.** Click **Record Display**"_qs), u"Record. Click Record Display"_qs);
}

QListWidgetItem* listed(HelpWindow& window, HelpTopic topic) {
    for (int row = 0; row < window.sidebar()->count(); ++row)
        if (window.sidebar()->item(row)->text() == title(topic)) return window.sidebar()->item(row);
    return nullptr;
}

void clickTopic(HelpWindow& window, HelpTopic topic) {
    QListWidgetItem* item = listed(window, topic);
    ASSERT_NE(item, nullptr);
    test::click(window.sidebar()->viewport(), window.sidebar()->visualItemRect(item).center());
}

TEST(HelpWindowTest, SearchSelectAndReadAnArticle) {
    HelpWindow window;
    ASSERT_TRUE(test::showAndWait(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Nembor Help"));
    EXPECT_EQ(window.selection(), T::gettingStarted);
    EXPECT_EQ(window.listedTopics(), all());
    EXPECT_GE(window.sidebarWidth(), 160);
    EXPECT_TRUE(window.article()->toPlainText().contains(u"Getting Started"_qs));

    test::click(window.searchField());
    QTest::keyClicks(window.searchField(), u"zoom"_qs);
    EXPECT_EQ(window.listedTopics(), (std::vector<HelpTopic>{T::zoom, T::trim}));
    EXPECT_EQ(window.selection(), T::zoom);
    EXPECT_TRUE(window.article()->toPlainText().contains(u"Zoom, Tilt and Motion"_qs));

    clickTopic(window, T::trim);
    EXPECT_EQ(window.selection(), T::trim);
    const QString trim = window.article()->toPlainText();
    EXPECT_TRUE(trim.contains(u"Trim, Cut and Speed"_qs));
    EXPECT_TRUE(trim.contains(u"Split (Ctrl+B) cuts at the playhead."_qs)) << trim.toStdString();
    EXPECT_FALSE(trim.contains(u"**"_qs));

    // Nothing listed: the article of the selection stays.
    QTest::keyClicks(window.searchField(), u"qq"_qs);
    EXPECT_TRUE(window.listedTopics().empty());
    EXPECT_EQ(window.selection(), T::trim);
    EXPECT_EQ(window.article()->toPlainText(), trim);

    // The whole article is one text: a selection spans paragraphs and copies.
    window.article()->setFocus();
    QTest::keyClick(window.article(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window.article(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(u"nothing is ever lost"_qs) && copied.contains(u"Still have a question?"_qs))
        << copied.toStdString();
    EXPECT_TRUE(window.article()->isReadOnly());

    // Clearing the search lists every topic again and keeps the selection.
    window.searchField()->selectAll();
    QTest::keyClick(window.searchField(), Qt::Key_Backspace);
    EXPECT_EQ(window.listedTopics(), all());
    EXPECT_EQ(window.selection(), T::trim);
}

TEST(HelpWindowTest, DeselectingShowsNoArticleUntilTheSearchChanges) {
    HelpWindow window;
    ASSERT_TRUE(test::showAndWait(&window));
    QListWidgetItem* item = listed(window, T::gettingStarted);
    ASSERT_NE(item, nullptr);
    test::click(window.sidebar()->viewport(), window.sidebar()->visualItemRect(item).center());
    QTest::mouseClick(window.sidebar()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      window.sidebar()->visualItemRect(item).center());
    EXPECT_EQ(window.selection(), std::nullopt);
    EXPECT_TRUE(window.article()->toPlainText().isEmpty());
    QTest::keyClicks(window.searchField(), u"cursor"_qs);
    EXPECT_EQ(window.selection(), T::cursor);
}

TEST(HelpWindowTest, ResizesAndMaximisesWithTheArticleAtItsWidth) {
    HelpWindow window;
    ASSERT_TRUE(test::showAndWait(&window));
    constexpr int article = 640 + 2 * 32;
    for (int width : {760, 999, 1000, 1400, 1900, 900}) {
        window.resize(width, 640);
        QApplication::processEvents();
        const int viewport = window.article()->viewport()->width();
        EXPECT_LE(viewport, article) << width;
        EXPECT_GE(viewport, std::min(article, window.article()->width()) - 24) << width;
    }
    window.showMaximized();
    QApplication::processEvents();
    EXPECT_LE(window.article()->viewport()->width(), article);
    window.showNormal();
}

TEST(HelpWindowTest, EveryFocusedControlHasAName) {
    HelpWindow window;
    ASSERT_TRUE(test::showAndWait(&window));
    EXPECT_EQ(test::unnamedInFocusChain(&window), QStringList());
}

// The sidebar's rows, measured from the window's picture in each appearance, also after a switch
// while shown with a topic clicked (the list then has the focus): titles at least 4.5:1 against
// their row, the selected row's symbol at least 3:1 against the selection, and in dark every
// symbol at least 3:1.
TEST(HelpWindowTest, SidebarRowsStayReadableInEachAppearance) {
    HelpWindow window;
    ASSERT_TRUE(test::showAndWait(&window));
    window.resize(900, 640);
    test::click(window.searchField());
    QTest::keyClicks(window.searchField(), u"shortcuts"_qs);
    clickTopic(window, T::shortcuts);
    for (const bool dark : {false, true, false, true}) {
        test::setAppearance(dark);
        QApplication::processEvents();
        QListWidget* list = window.sidebar();
        const QImage picture = window.grab().toImage();
        ASSERT_GT(list->count(), 1);
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            const QRect rect =
                list->visualItemRect(item).translated(list->viewport()->mapTo(&window, QPoint(0, 0)));
            const int icon = list->iconSize().width() + 8;
            const QRect symbol(rect.left(), rect.top(), icon, rect.height());
            const QRect words(rect.left() + icon, rect.top(), rect.width() - icon, rect.height());
            const std::string name = (item->text() + (dark ? u" dark"_qs : u" light"_qs)).toStdString();
            if (!item->isSelected()) {
                EXPECT_GE(test::contrastWithBackground(picture.copy(words)), 4.5) << name;
            }
            if (item->isSelected() || dark) {
                EXPECT_GE(test::contrastWithBackground(picture.copy(symbol)), 3.0) << name;
            }
        }
    }
    test::setAppearance(false);
}

TEST(HelpWindowPictures, TwoTopics) {
    HelpWindow window;
    ASSERT_TRUE(test::showAndWait(&window));
    test::expectWindowPictures(&window, u"help-getting-started"_qs, QSize(900, 640));
    test::click(window.searchField());
    QTest::keyClicks(window.searchField(), u"shortcuts"_qs);
    clickTopic(window, T::shortcuts);
    // The search field's clear button fades in once there is text; the picture waits for its end.
    QTest::qWait(500);
    test::expectWindowPictures(&window, u"help-shortcuts"_qs, QSize(900, 640));
}

} // namespace
} // namespace nembor
