#include "platform/text/TextCharacters.h"
#include "platform/text/WordSegmenter.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

QStringList wordTexts(const QString& text) {
    QStringList out;
    for (const auto& r : WordSegmenter::words(text))
        out << text.mid(r.start, r.length);
    return out;
}

TEST(WordSegmenter, FindsWordsWithAndWithoutSpaces) {
    EXPECT_EQ(wordTexts(u"Hello, world"_qs), (QStringList{u"Hello"_qs, u"world"_qs}));
    EXPECT_EQ(wordTexts(u"well-known"_qs), (QStringList{u"well"_qs, u"known"_qs}));
    EXPECT_TRUE(wordTexts(u"  ,. "_qs).isEmpty());
    EXPECT_TRUE(wordTexts(QString()).isEmpty());

    // Japanese written without spaces falls into several dictionary words, back to back.
    const QString japanese = u"私は東京に住んでいます"_qs;
    const auto words = WordSegmenter::words(japanese);
    ASSERT_GE(words.size(), 3u);
    EXPECT_EQ(words.front().start, 0);
    EXPECT_EQ(words.back().end(), japanese.size());
    for (std::size_t i = 1; i < words.size(); ++i)
        EXPECT_EQ(words[i - 1].end(), words[i].start);
}

TEST(TextCharacters, CountsUserPerceivedCharacters) {
    EXPECT_EQ(characterCount(u"e\u0301"_qs), 1);
    EXPECT_EQ(characterCount(u"\r\n"_qs), 1);
    EXPECT_EQ(characterCount(u"👍🏽a"_qs), 2);
    EXPECT_EQ(characterCount(u"🇩🇪"_qs), 1);
    EXPECT_EQ(characterCount(QString()), 0);
    EXPECT_EQ(firstScalar(u"😀"_qs), char32_t(0x1F600));
}

TEST(TextCharacters, WhitespaceAndNewlineSet) {
    for (char32_t c : {0x20, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0xA0, 0x2028, 0x2029, 0x3000, 0x2003})
        EXPECT_TRUE(isWhitespaceOrNewline(c)) << std::hex << unsigned(c);
    for (char32_t c : {0x41, 0x2C, 0x00, 0x200B, 0x1F600})
        EXPECT_FALSE(isWhitespaceOrNewline(c)) << std::hex << unsigned(c);
}

} // namespace
} // namespace nembor
