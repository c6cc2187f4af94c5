#include "speech/Captions.h"
#include "model/CaptionCue.h"
#include "model/CaptionStyle.h"

#include <gtest/gtest.h>

#include <limits>

namespace nembor {
namespace {

CaptionWord word(const char* text, double start, double end, bool space = true) {
    return CaptionWord{QString::fromUtf8(text), start, end, space};
}

QStringList cueTexts(const std::vector<CaptionCue>& cues) {
    QStringList out;
    for (const auto& c : cues)
        out << c.text;
    return out;
}

TEST(CaptionWordFromPieces, PunctuationJoinsItsWordAndUntimedPiecesFollowTheLastWord) {
    {
        const auto words = Captions::fromPieces(
            {{u"Hello"_qs, 0.0, 0.5}, {u","_qs, std::nullopt, 0.6}, {u" world"_qs, 0.7, 1.0}}, false);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0], (CaptionWord{u"Hello,"_qs, 0.0, 0.6, false}));
        EXPECT_EQ(words[1], (CaptionWord{u"world"_qs, 0.7, 1.0, true}));
    }
    {
        const auto words = Captions::fromPieces(
            {{u"Hola"_qs, 0.0, 0.4}, {u" ¿"_qs, 0.5, 0.5}, {u"qué"_qs, 0.6, 0.9}}, false);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[1], (CaptionWord{u"¿qué"_qs, 0.6, 0.9, true}));
    }
    {
        const auto words =
            Captions::fromPieces({{u"one"_qs, 1.0, 2.0}, {u"two"_qs, std::nullopt, std::nullopt}}, false);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[1], (CaptionWord{u"two"_qs, 2.0, 2.0, false}));
    }
    {
        const auto words = Captions::fromPieces({{u"one"_qs, 1.0, 2.0}, {u" ("_qs, 2.0, 2.1}}, false);
        EXPECT_EQ(words.size(), 1u);
    }
    {
        // An end before the start is raised to it; with `spaced` every word wants a space.
        const auto words = Captions::fromPieces({{u"a"_qs, 3.0, 2.0}, {u"b"_qs, 4.0, 5.0}}, true);
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].end, 3.0);
        EXPECT_TRUE(words[0].spaceBefore && words[1].spaceBefore);
    }
    EXPECT_TRUE(Captions::fromPieces({{u"  "_qs, 0.0, 1.0}}, false).empty());
}

TEST(CaptionCueBuilding, RulesThatCloseALine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Captions::cues({}).empty());
    EXPECT_TRUE(Captions::cues({word(" ", 0, 1), word("x", nan, 1), word("y", 0, INFINITY)}).empty());

    struct Case {
        const char* name;
        std::vector<CaptionWord> words;
        QStringList texts;
    };
    const Case cases[] = {
        {"gap of exactly 0.7 s keeps", {word("a", 0, 1), word("b", 1.7, 2)}, {u"a b"_qs}},
        {"gap over 0.7 s closes", {word("a", 0, 1), word("b", 1.7001, 2)}, {u"a"_qs, u"b"_qs}},
        {"one word with a full stop is no sentence",
         {word("Hi.", 0, 0.2), word("Yes.", 0.3, 0.5), word("Go", 0.6, 0.8)},
         {u"Hi. Yes."_qs, u"Go"_qs}},
        {"width 42 fits, 43 closes",
         {word("aaaaaaaaaaaaaaaaaaaa", 0, 0.1), word("bbbbbbbbbbbbbbbbbbbbb", 0.2, 0.3), // width 42
          word("c", 0.4, 0.5, false), word("d", 0.6, 0.7, false)},
         {u"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbb"_qs, u"cd"_qs}},
        {"span 4.5 s fits", {word("a", 0, 1), word("b", 1.5, 4.5)}, {u"a b"_qs}},
        {"span 4.51 s closes", {word("a", 0, 1), word("b", 1.5, 4.51)}, {u"a"_qs, u"b"_qs}},
        {"one word too wide stands alone",
         {word("a", 0, 0.1), word("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0.2, 0.3),
          word("b", 0.4, 0.5)},
         {u"a"_qs, u"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"_qs, u"b"_qs}},
        {"a comma on a short prefix does not break",
         {word("ab,", 0, 0.1), word("cccccccccccccccccccc", 0.2, 0.3),
          word("dddddddddddddddddddd", 0.4, 0.5)},
         {u"ab, cccccccccccccccccccc"_qs, u"dddddddddddddddddddd"_qs}},
        {"a comma on a long enough prefix breaks there",
         {word("aaaaaaaaaaaaaa,", 0, 0.1), word("bbbbbbbbbbbbbbb", 0.2, 0.3),
          word("cccccccccccccccc", 0.4, 0.5)},
         {u"aaaaaaaaaaaaaa,"_qs, u"bbbbbbbbbbbbbbb cccccccccccccccc"_qs}},
        {"22 wide characters are too wide",
         {word("一二三四五六七八九十一", 0, 0.1), word("一二三四五六七八九十一", 0.2, 0.3, false)},
         {u"一二三四五六七八九十一"_qs, u"一二三四五六七八九十一"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cueTexts(Captions::cues(c.words)), c.texts) << c.name;
}

TEST(CaptionCueBuilding, LinesHoldLongerUpToTheNextAndKeepTheirWords) {
    const auto cues = Captions::cues({word("b", 3.0, 3.5), word(" a ", 0, 1), word("c", 3.6, 4.0)});
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, u"a"_qs);
    EXPECT_DOUBLE_EQ(cues[0].end, 1.4);
    EXPECT_EQ(cues[1].start, 3.0);
    EXPECT_DOUBLE_EQ(cues[1].end, 4.4);
    ASSERT_TRUE(cues[1].words);
    EXPECT_EQ(cues[1].words->size(), 2u);
    EXPECT_NE(cues[0].id, cues[1].id);

    const auto close = Captions::cues({word("a", 0, 1), word("b", 1.2, 2)}); // one cue
    const auto apart = Captions::cues({word("a.", 0, 1), word("b.", 1.1, 1.2), word("c", 1.3, 2)});
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_DOUBLE_EQ(apart[0].end, 1.3); // 1.2 + 0.4 is cut at the next start
    EXPECT_EQ(close.size(), 1u);
}

TEST(CaptionCueWords, TimedWordsOfKeptAndEditedText) {
    CaptionCue cue{QUuid::createUuid(), 1.0, 2.5, u"hi there"_qs,
                   std::vector<CaptionCue::Word>{{u"hi"_qs, 1.0, 1.5, false}, {u"there"_qs, 1.6, 2.1, true}}};
    const auto kept = CaptionCue::timedWords(cue);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1], (CaptionWord{u"there"_qs, 1.6, 2.1, true}));

    cue.text = u"abc def  ghijk"_qs;
    const auto edited = CaptionCue::timedWords(cue);
    ASSERT_EQ(edited.size(), 3u);
    EXPECT_FALSE(edited[0].spaceBefore);
    EXPECT_TRUE(edited[1].spaceBefore && edited[2].spaceBefore);
    EXPECT_DOUBLE_EQ(edited[0].start, 1.0);
    EXPECT_DOUBLE_EQ(edited[0].end, 1.0 + 1.1 * 3 / 11);
    EXPECT_DOUBLE_EQ(edited[2].end, 2.1);
    EXPECT_EQ(edited[2].text, u"ghijk"_qs);

    cue = CaptionCue{QUuid::createUuid(), 0, 0.3, u"日本語"_qs, std::nullopt};
    const auto wide = CaptionCue::timedWords(cue);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_FALSE(wide[1].spaceBefore);
    EXPECT_DOUBLE_EQ(wide[2].end, 0.1);

    cue.text = u"  "_qs;
    EXPECT_TRUE(CaptionCue::timedWords(cue).empty());
}

TEST(CaptionCueWords, WidthJoinedTextAndRanges) {
    EXPECT_EQ(CaptionCue::displayWidth(u"ab"_qs), 2);
    EXPECT_EQ(CaptionCue::displayWidth(u"日本"_qs), 4);
    EXPECT_EQ(CaptionCue::displayWidth(u"한e\u0301ｱ"_qs), 4); // Hangul 2, é 1, half-width kana 1
    EXPECT_EQ(CaptionCue::displayWidth(u"\U00020000"_qs), 2);
    const std::vector<CaptionWord> words{word("Hi", 0, 1, true), word("there", 1, 2, true),
                                         word("!", 2, 3, false)};
    EXPECT_EQ(CaptionCue::joinedText(words), u"Hi there!"_qs);
    const auto ranges = CaptionCue::wordRanges(words);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0], (std::pair<qsizetype, qsizetype>(0, 2)));
    EXPECT_EQ(ranges[1], (std::pair<qsizetype, qsizetype>(3, 8)));
    EXPECT_EQ(ranges[2], (std::pair<qsizetype, qsizetype>(8, 9)));
}

TEST(CaptionCueSrt, Timestamps) {
    const std::pair<double, const char*> cases[] = {
        {-2, "00:00:00,000"},           {0.0005, "00:00:00,001"},  {59.9996, "00:01:00,000"},
        {61.25, "00:01:01,250"},        {360000, "100:00:00,000"}, {3723.004, "01:02:03,004"},
        {std::nan(""), "00:00:00,000"},
    };
    for (const auto& [t, text] : cases)
        EXPECT_EQ(Captions::srtTimestamp(t), QString::fromLatin1(text)) << t;
}

TEST(CaptionCueJson, RoundTripsAndReadsEachLineOnItsOwn) {
    const CaptionCue withWords{
        QUuid::createUuid(), 1, 2, u"a b"_qs,
        std::vector<CaptionCue::Word>{{u"a"_qs, 1, 1.5, false}, {u"b"_qs, 1.5, 2, true}}};
    const CaptionCue withoutWords{QUuid::createUuid(), 3, 4, u"c"_qs, std::nullopt};
    for (const auto& cue : {withWords, withoutWords}) {
        const auto back = decodeJsonBytes<CaptionCue>(encodePackageJson(cue));
        ASSERT_TRUE(back) << back.error().message().toStdString();
        EXPECT_EQ(*back, cue);
    }
    EXPECT_FALSE(toJson(withoutWords).toObject().contains(u"words"_qs));

    // One unreadable line in a list costs only that line; one unreadable word only that word.
    QJsonArray list{toJson(withWords), toJson(withoutWords)};
    QJsonObject broken = toJson(withoutWords).toObject();
    broken.remove(u"text"_qs);
    list.insert(1, broken);
    QJsonObject badWord = toJson(withWords).toObject();
    QJsonArray words = badWord[u"words"_qs].toArray();
    QJsonObject w = words[0].toObject();
    w[u"spaceBefore"_qs] = u"no"_qs;
    words[0] = w;
    badWord[u"words"_qs] = words;
    list.append(badWord);
    const auto cues = JsonObjectReader::lossyListOf<CaptionCue>(list);
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0], withWords);
    EXPECT_EQ(cues[1], withoutWords);
    ASSERT_TRUE(cues[2].words);
    EXPECT_EQ(cues[2].words->size(), 1u);
    EXPECT_EQ(CaptionCue::timedWords(cues[2]).size(), 2u); // the text still gives both words

    QJsonObject wrongList = toJson(withWords).toObject();
    wrongList[u"words"_qs] = 3;
    EXPECT_FALSE(decodeJson<CaptionCue>(wrongList));
}

TEST(CaptionStyleTexts, CasesTitlesAndStoredNames) {
    EXPECT_EQ(captionStyleTitle(CaptionStyle::highlight), u"Highlight"_qs);
    EXPECT_EQ(captionStyleHelp(CaptionStyle::classic), u"White on a dark panel."_qs);
    EXPECT_TRUE(captionStyleHighlightsWord(CaptionStyle::bold));
    EXPECT_FALSE(captionStyleHighlightsWord(CaptionStyle::wordByWord));
    EXPECT_EQ(encodeJson(CaptionStyle::wordByWord), QJsonValue(u"wordByWord"_qs));
    EXPECT_FALSE(decodeJson<CaptionStyle>(QJsonValue(u"fancy"_qs)));
}

} // namespace
} // namespace nembor
