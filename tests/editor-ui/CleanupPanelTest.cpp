// The pauses and filler words panel: its texts as a table, and real input on the sample project
// with captions that hold a filler word and a long pause.

#include "EditorUiFixture.h"

#include "editor-ui/CleanupPanel.h"
#include "model/EditMap.h"
#include "window-kit/InterfaceLocale.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QTest>

namespace nembor::test {

TEST(CleanupPanelRules, TextsAndContent) {
    EXPECT_EQ(cleanupSecondsText(0.3), QStringLiteral("0.3 s"));
    EXPECT_EQ(cleanupSecondsText(3.0), QStringLiteral("3.0 s"));
    EXPECT_EQ(cleanupSecondsText(1.44), QStringLiteral("1.4 s"));
    {
        // The seconds follow the computer's number format, not the interface's language.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        setAppLocalizations({QStringLiteral("en")});
        EXPECT_EQ(cleanupSecondsText(0.8), QStringLiteral("0,8 s"));
        EXPECT_EQ(cleanupSecondsText(1234.5), QStringLiteral("1234,5 s"));
        QLocale::setDefault(before);
    }
    EXPECT_EQ(cleanupSummaryText(0), QString());
    EXPECT_EQ(cleanupSummaryText(3), QStringLiteral("3 items found"));

    // A filler word shows the output time of its start, tenths rounded down: 2 s cut before it.
    EditList list;
    list.splits = {1, 3};
    list.removed = {1};
    const EditMap edits(list, 30, 0, 0);
    const CleanupItem um{CleanupItem::Kind::filler(QStringLiteral("um")), ClosedRange{14.45, 14.7}};
    EXPECT_EQ(cleanupRowText(um, edits), QStringLiteral("“um” at 0:12.4"));
    const CleanupItem pause{CleanupItem::Kind::pause(1.4), ClosedRange{20, 21.4}};
    EXPECT_EQ(cleanupRowText(pause, edits), QStringLiteral("Pause of 1.4 s"));

    struct Case {
        bool listening, error;
        std::size_t items;
        CleanupContent shown;
    };
    const Case cases[] = {
        {true, true, 3, CleanupContent::listening},
        {false, true, 0, CleanupContent::error},
        {false, false, 2, CleanupContent::list},
        {false, false, 0, CleanupContent::empty},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cleanupContent(c.listening, c.error, c.items), c.shown)
            << c.listening << c.error << c.items;
}

namespace {

// "so um" at the start, a pause of a second, then "we start".
void speak(EditorModel& model) {
    model.setCaptionLanguage(QStringLiteral("en-US"));
    model.changeStyle([](ProjectStyle& style) {
        CaptionCue first{QUuid::createUuid(), 0.1, 0.6, QStringLiteral("so um"), std::nullopt};
        first.words = std::vector<CaptionCue::Word>{{QStringLiteral("so"), 0.1, 0.3, false},
                                                    {QStringLiteral("um"), 0.35, 0.55, true}};
        CaptionCue second{QUuid::createUuid(), 1.6, 1.95, QStringLiteral("we start"), std::nullopt};
        second.words = std::vector<CaptionCue::Word>{{QStringLiteral("we"), 1.6, 1.75, false},
                                                     {QStringLiteral("start"), 1.78, 1.95, true}};
        style.captions = {first, second};
    });
}

} // namespace

TEST(CleanupPanelTest, RemovesOneProposedPauseAndClosesOnReturn) {
    EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Cleanup")));
    EditorModel& model = *window->session().model();
    speak(model);
    model.setCleanupThreshold(0.3);
    model.openCleanup();
    QApplication::processEvents();
    CleanupPanel* panel = window->editorView()->cleanupPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([panel] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->isModal());
    EXPECT_FALSE(model.isListeningForCleanup()) << "captions give the words";
    ASSERT_EQ(panel->content(), CleanupContent::list);

    // The slider's ends read 0.3 s and 3.0 s; a threshold over the pause drops it from the list.
    auto* slider = panel->findChild<QSlider*>(QStringLiteral("cleanupThreshold"));
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(model.cleanupThreshold(), 3.0);
    EXPECT_EQ(slider->accessibleDescription(), QStringLiteral("3.0 s"));
    for (const CleanupItem& item : panel->items())
        EXPECT_TRUE(item.isFiller());
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(model.cleanupThreshold(), 0.3);
    QApplication::processEvents(); // rows added to the shown list appear

    const auto pause = std::ranges::find_if(panel->items(), &CleanupItem::isPause);
    ASSERT_NE(pause, panel->items().end());
    const CleanupItem removed = *pause;
    const std::size_t before = panel->items().size();
    const std::size_t cutsBefore = model.style().edits.removed.size();
    clickNamed(panel, QStringLiteral("Remove ") + cleanupRowText(removed, model.plan().edits));
    EXPECT_EQ(model.style().edits.removed.size(), cutsBefore + 1);
    EXPECT_EQ(panel->items().size(), before - 1);
    EXPECT_EQ(std::ranges::find(panel->items(), removed), panel->items().end());

    QTest::keyClick(panel, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(model.showsCleanup());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace nembor::test
