#include "platform/speech/SpeechRecognizer.h"
#include "platform/speech/SpeechLocale.h"
#include "platform/speech/SpeechModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nembor;

TEST(SpeechRecognizer, TokensBecomeWordsWithoutMarks) {
    struct Case {
        const char* token;
        std::optional<QString> word;
    };
    for (const Case& c : std::vector<Case>{{"hello", "hello"},
                                           {"the(2)", "the"},
                                           {"read(12)", "read"},
                                           {"don't", "don't"},
                                           {"(a)", "(a)"},
                                           {"<s>", std::nullopt},
                                           {"</s>", std::nullopt},
                                           {"<sil>", std::nullopt},
                                           {"[NOISE]", std::nullopt},
                                           {"++UH++", std::nullopt},
                                           {"(NULL)", std::nullopt}})
        EXPECT_EQ(SpeechRecognizer::wordOf(QString::fromLatin1(c.token)), c.word) << c.token;
}

TEST(SpeechLocale, PartsAndNames) {
    EXPECT_EQ(SpeechLocale::fromIdentifier("en-us").identifier(), "en-US");
    EXPECT_EQ(SpeechLocale::fromIdentifier("zh_Hant_TW"), (SpeechLocale{"zh", "Hant", "TW"}));
    EXPECT_EQ(SpeechLocale::fromIdentifier("es-419").region, "419");
    EXPECT_TRUE(SpeechLocale::fromIdentifier("").language.isEmpty());
    EXPECT_EQ(SpeechLocale::likelyRegion("en"), "US");
    EXPECT_EQ(SpeechLocale::likelyRegion("pt"), "BR");
    EXPECT_EQ(SpeechLocale::displayName("en-US", "en"), "English (United States)");
    EXPECT_EQ(SpeechLocale::displayName("de", "de"), "Deutsch");
    EXPECT_EQ(SpeechLocale::displayName("xx-YY", "en"), "xx-YY");
}

TEST(SpeechRecognizer, InstalledEnglishModelRecognisesNothingInSilence) {
    const auto models = SpeechModel::installed();
    const auto english = std::find_if(models.begin(), models.end(),
                                      [](const SpeechModel& m) { return m.identifier == "en-US"; });
    ASSERT_NE(english, models.end()) << "the pocketsphinx-en-us package is missing";
    auto recognizer = SpeechRecognizer::open(*english);
    ASSERT_TRUE(recognizer.has_value()) << qPrintable(recognizer.error().message);

    // Two utterances on one recogniser; a finish without a begin is an error, not a crash.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE((*recognizer)->begin().has_value());
        std::vector<float> quiet(SpeechRecognizer::sampleRate * 2);
        for (std::size_t i = 0; i < quiet.size(); ++i)
            quiet[i] = 0.0005f * float(std::sin(double(i)));
        ASSERT_TRUE((*recognizer)->add(quiet).has_value());
        const auto words = (*recognizer)->finish();
        ASSERT_TRUE(words.has_value());
        EXPECT_TRUE(words->empty());
    }
    EXPECT_FALSE((*recognizer)->finish().has_value());

    SpeechModel broken = *english;
    broken.acousticModel = "/nonexistent";
    EXPECT_FALSE(SpeechRecognizer::open(broken).has_value());
}
