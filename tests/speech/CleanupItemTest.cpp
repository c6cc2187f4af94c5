#include "speech/CleanupItem.h"
#include "model/PointerLog.h"

#include <gtest/gtest.h>

using namespace nembor;

namespace {

using Kind = CleanupItem::Kind;

CaptionWord w(const char* text, double start, double end, bool spaceBefore = true) {
    return {QString::fromUtf8(text), start, end, spaceBefore};
}

std::vector<CleanupItem> detect(const std::vector<CaptionWord>& words, const char* language = "en",
                                const EditList& edits = {}, const std::vector<ClosedRange>& activity = {},
                                double threshold = 0.8, double duration = 20) {
    return CleanupItem::detect(words, QString::fromLatin1(language), edits, activity, threshold, duration);
}

std::vector<QString> fillerWords(const std::vector<CleanupItem>& items) {
    std::vector<QString> out;
    for (const CleanupItem& item : items)
        if (item.isFiller()) out.push_back(item.kind.word);
    return out;
}

void expectRange(const CleanupItem& item, double lower, double upper) {
    EXPECT_NEAR(item.range.lower, lower, 1e-9);
    EXPECT_NEAR(item.range.upper, upper, 1e-9);
}

} // namespace

TEST(CleanupNormalising, Table) {
    struct Case {
        const char* text;
        const char* normalized;
    };
    for (const Case& c : std::vector<Case>{{"Um,", "um"},
                                           {"Ummm,", "um"},
                                           {"  “Uh!”  ", "uh"},
                                           {"book", "bok"}, // repeated Latin letters collapse everywhere
                                           {"εεε", "εεε"},  // other scripts keep theirs
                                           {"えーーと", "えーーと"},
                                           {"$um$", "um"}})
        EXPECT_EQ(CleanupItem::normalized(QString::fromUtf8(c.text)), QString::fromUtf8(c.normalized))
            << c.text;
    EXPECT_TRUE(CleanupItem::matches(QStringLiteral("えーーと"), QStringLiteral("えーと")));
    EXPECT_TRUE(CleanupItem::matches(QStringLiteral("εεε"), QStringLiteral("εε")));
    EXPECT_FALSE(CleanupItem::matches(QStringLiteral("umbrella"), QStringLiteral("um")));
}

TEST(CleanupDetect, EnglishFillersMatchWhateverTheirCaseAndPunctuation) {
    const auto items = detect({w("So", 0, 0.58), w("Um,", 0.6, 0.9), w("we", 1.0, 1.2), w("ummm", 1.3, 1.6),
                               w("start", 1.7, 2.0), w("umbrella", 2.1, 2.6), w("uh.", 2.7, 3.0)});
    EXPECT_EQ(fillerWords(items), (std::vector<QString>{"Um", "ummm", "uh"}));
    ASSERT_EQ(items.size(), 3u);
    // 0.05 s around the word, but never into its neighbours; the last reaches to the duration
    // at most.
    expectRange(items[0], 0.58, 0.95);
    expectRange(items[1], 1.25, 1.65);
    expectRange(items[2], 2.65, 3.05);
    EXPECT_EQ(items[0].id(), "f0.58Um");

    // A language without fillers gets pauses only.
    const auto dutch = detect({w("So", 0, 0.4), w("um", 0.6, 0.9), w("dan", 3, 3.3)}, "nl");
    ASSERT_EQ(dutch.size(), 1u);
    EXPECT_TRUE(dutch[0].isPause());
}

TEST(CleanupDetect, AmbiguousFillersCountOnlyWhenTheyStandApart) {
    struct Case {
        const char* name;
        std::vector<CaptionWord> words;
        std::vector<QString> fillers;
    };
    const std::vector<Case> cases{
        {"mid-sentence", {w("es", 0, 0.3), w("este", 0.35, 0.6), w("libro", 0.65, 1.0)}, {}},
        {"said twice",
         {w("es", 0, 0.3), w("este", 0.35, 0.6), w("este", 0.65, 0.9), w("libro", 0.95, 1.2)},
         {"este", "este"}},
        {"between silences", {w("es", 0, 0.3), w("este", 0.6, 0.9), w("libro", 1.25, 1.5)}, {"este"}},
        {"after a comma, before a comma",
         {w("bueno,", 0, 0.3), w("este,", 0.35, 0.6), w("libro", 0.65, 1.0)},
         {"este"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillerWords(detect(c.words, "es")), c.fillers) << c.name;

    // Two glued Chinese words form one filler; with a space between them they do not.
    const auto glued = detect({w("我们", 0, 0.4, false), w("那", 0.8, 0.95, false), w("个", 0.95, 1.1, false),
                               w("开始", 1.5, 1.9, false)},
                              "zh");
    EXPECT_EQ(fillerWords(glued), std::vector<QString>{"那个"});
    const auto spaced = detect({w("我们", 0, 0.4, false), w("那", 0.8, 0.95, false), w("个", 0.95, 1.1, true),
                                w("开始", 1.5, 1.9, false)},
                               "zh");
    EXPECT_TRUE(fillerWords(spaced).empty());
}

TEST(CleanupDetect, FillersThatWouldCutTooLittleOrIntoEditsAreNotProposed) {
    // Neighbours so close that the cut would be 0.07 s.
    EXPECT_TRUE(fillerWords(detect({w("so", 0, 0.5), w("um", 0.5, 0.57), w("we", 0.57, 1.0)})).empty());

    const std::vector<CaptionWord> words{w("so", 0, 2.0), w("um", 2.5, 2.8), w("we", 3.5, 4.0)};
    EditList cut;
    cut.splits = {2.8, 3.2};
    cut.removed = {2.8};
    EXPECT_TRUE(fillerWords(detect(words, "en", cut)).empty());
    EditList faster;
    faster.splits = {2.7, 3.5};
    faster.speeds = {{2.7, 2}};
    EXPECT_TRUE(fillerWords(detect(words, "en", faster)).empty());
    EXPECT_EQ(fillerWords(detect(words)), std::vector<QString>{"um"});
}

TEST(CleanupDetect, PausesLongerThanTheThresholdKeepMarginsAndActivity) {
    // Exactly the threshold is no pause; just over it is one, with 0.2 s kept on each side.
    EXPECT_TRUE(detect({w("a", 0, 1), w("b", 2, 3)}, "en", {}, {}, 1.0).empty());
    const auto over = detect({w("a", 0, 1), w("b", 2.01, 3)}, "en", {}, {}, 1.0);
    ASSERT_EQ(over.size(), 1u);
    expectRange(over[0], 1.2, 1.81);
    EXPECT_NEAR(over[0].kind.length, 1.01, 1e-9);

    // With the threshold at 0.3 s a silence of 0.35 s leaves no room.
    EXPECT_TRUE(detect({w("a", 0, 1), w("b", 1.35, 2)}, "en", {}, {}, 0.3).empty());

    // A click 1 s into a 4 s silence: its window stays, the pieces on either side are cut.
    const auto clicked = detect({w("a", 0, 2), w("b", 6, 7)}, "en", {}, {{2.7, 3.8}});
    ASSERT_EQ(clicked.size(), 2u);
    expectRange(clicked[0], 2.2, 2.7);
    expectRange(clicked[1], 3.8, 5.8);
    EXPECT_EQ(clicked[0].kind, Kind::pause(4));
    EXPECT_EQ(clicked[1].kind, Kind::pause(4));

    // A piece shorter than 0.15 s is dropped.
    EXPECT_EQ(detect({w("a", 0, 2), w("b", 6, 7)}, "en", {}, {{1.5, 5.7}}).size(), 0u);
}

TEST(CleanupDetect, SpeedChangesAndCutsShapePauses) {
    // A sped-up stretch inside the silence is kept out and does not count towards its length.
    EditList faster;
    faster.splits = {3, 4};
    faster.speeds = {{3, 2}};
    const auto items = detect({w("a", 0, 2), w("b", 6, 7)}, "en", faster);
    ASSERT_EQ(items.size(), 2u);
    expectRange(items[0], 2.2, 3);
    expectRange(items[1], 4, 5.8);
    EXPECT_NEAR(items[0].kind.length, 3, 1e-9);

    // Words inside a cut are ignored: nothing in the cut is proposed again, and the silence
    // around it counts only its kept time.
    EditList cut;
    cut.splits = {3, 9};
    cut.removed = {3};
    const auto around = detect({w("a", 0, 2), w("um", 5, 5.5), w("b", 6, 7), w("c", 10, 11)}, "en", cut);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_TRUE(around[0].isPause());
    EXPECT_NEAR(around[0].kind.length, 2, 1e-9); // 2-3 and 9-10 are kept
    expectRange(around[0], 2.2, 9.8);
}

TEST(CleanupDetect, ResultIsSortedAndIdentitiesAreStable) {
    const auto items = detect({w("so", 0, 1), w("um", 3, 3.3), w("we", 3.4, 4)});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].isPause());
    EXPECT_TRUE(items[1].isFiller());
    EXPECT_LE(items[0].range.lower, items[1].range.lower);
    EXPECT_EQ((CleanupItem{Kind::pause(2), {12.5, 13}}).id(), "p12.5");
    EXPECT_EQ((CleanupItem{Kind::filler("um"), {3, 3.4}}).id(), "f3.0um");
    EXPECT_EQ((CleanupItem{Kind::pause(2), {12.5, 13}}), (CleanupItem{Kind::pause(2), {12.5, 13}}));
    EXPECT_NE((CleanupItem{Kind::pause(2), {12.5, 13}}), (CleanupItem{Kind::pause(3), {12.5, 13}}));
    EXPECT_TRUE(detect({}).empty());
}

TEST(CleanupApply, RemovesTheRangesFromTheCutList) {
    const double duration = 20;
    const auto removal =
        CleanupItem::apply({{Kind::pause(3), {8, 9.5}}, {Kind::pause(4), {2.2, 5.8}}}, {}, {}, duration);
    EXPECT_EQ(removal.edits.splits, (std::vector<double>{2.2, 5.8, 8, 9.5}));
    EXPECT_EQ(removal.edits.keptRanges(duration), (std::vector<ClosedRange>{{0, 2.2}, {5.8, 8}, {9.5, 20}}));
    EXPECT_TRUE(removal.cues.empty());

    // Items that would remove every kept segment leave the last one in place.
    const auto everything = CleanupItem::apply({{Kind::pause(20), {0, 20}}}, {}, {}, duration);
    EXPECT_EQ(everything.edits.keptRanges(duration).size(), 1u);
}

TEST(CleanupApply, FillersLeaveTheirCues) {
    const auto cue = [](const char* text, std::vector<CaptionWord> words) {
        CaptionCue c;
        c.id = QUuid::createUuid();
        c.start = words.front().start;
        c.end = words.back().end + 0.4;
        c.text = QString::fromUtf8(text);
        std::vector<CaptionCue::Word> stored;
        for (const CaptionWord& word : words)
            stored.push_back(CaptionCue::Word::from(word));
        c.words = stored;
        return c;
    };
    const CaptionCue onlyFiller = cue("Um.", {w("Um.", 1, 1.3, false)});
    const CaptionCue withFiller = cue(
        "So um we start", {w("So", 2, 2.3, false), w("um", 2.5, 2.8), w("we", 3, 3.2), w("start", 3.3, 3.7)});
    const CaptionCue startsWithFiller = cue("Uh right", {w("Uh", 5, 5.3, false), w("right", 5.5, 5.9)});
    const CaptionCue untouched = cue("Fine", {w("Fine", 8, 8.5, false)});
    const std::vector<CaptionCue> cues{onlyFiller, withFiller, startsWithFiller, untouched};
    const std::vector<CleanupItem> items{{Kind::filler("Um"), {0.95, 1.35}},
                                         {Kind::filler("um"), {2.45, 2.85}},
                                         {Kind::filler("Uh"), {4.95, 5.35}}};
    const auto removal = CleanupItem::apply(items, {}, cues, 20);
    ASSERT_EQ(removal.cues.size(), 3u);
    EXPECT_EQ(removal.cues[0].id, withFiller.id);
    EXPECT_EQ(removal.cues[0].text, "So we start");
    EXPECT_EQ(removal.cues[0].start, withFiller.start);
    EXPECT_EQ(removal.cues[0].end, withFiller.end);
    EXPECT_EQ(removal.cues[0].words->size(), 3u);
    // The first remaining word takes the first word's space flag.
    EXPECT_EQ(removal.cues[1].text, "right");
    EXPECT_FALSE(removal.cues[1].words->front().spaceBefore);
    EXPECT_EQ(removal.cues[2], untouched);

    // Pauses never change a cue.
    const auto pauses = CleanupItem::apply({{Kind::pause(1), {2.4, 2.9}}}, {}, cues, 20);
    EXPECT_EQ(pauses.cues, cues);
}

TEST(PointerActivity, WindowsAroundEveryActionInLogOrder) {
    PointerLog log;
    log.clicks = {{5, 0, 0}, {1, 0, 0}};
    log.keys = {{2, KeyPress::Kind::letter}};
    log.shortcuts = {{3, "⌘S"}};
    log.scrolls = {4};
    const auto windows = log.activityTimes();
    ASSERT_EQ(windows.size(), 5u);
    const std::vector<double> times{5, 1, 2, 3, 4};
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_NEAR(windows[i].lower, times[i] - 0.3, 1e-12);
        EXPECT_NEAR(windows[i].upper, times[i] + 0.8, 1e-12);
    }
}
