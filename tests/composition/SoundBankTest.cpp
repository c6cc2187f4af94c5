#include "composition/CafFile.h"
#include "composition/SoundBank.h"
#include "model/SoundEvent.h"
#include "platform/core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace nembor {
namespace {

// Points the user defaults and the XDG cache and data folders at a fresh temporary folder.
class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
        store_ = std::make_unique<SettingsStore>(home_.filePath(QStringLiteral("settings.conf")));
        SettingsStore::setShared(store_.get());
    }
    void TearDown() override { SettingsStore::setShared(nullptr); }

    SettingsStore& defaults() { return *store_; }
    QString path(const QString& name) const { return home_.filePath(name); }

    // A decaying 1 kHz ping after `silence` seconds, interleaved.
    static std::vector<float> ping(double rate, int channels, double silence, double level = 0.5) {
        std::vector<float> samples;
        const auto frames = std::size_t(rate * (silence + 0.3));
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = double(i) / rate - silence;
            const float s =
                t < 0 ? 0.0f : float(level * std::exp(-t * 30) * std::sin(2 * std::numbers::pi * 1000 * t));
            for (int c = 0; c < channels; ++c)
                samples.push_back(s);
        }
        return samples;
    }

    // The ping in a caf file.
    QString writePing(const QString& name, double rate, int channels, double silence, double level = 0.5) {
        const std::vector<float> samples = ping(rate, channels, silence, level);
        const QString file = path(name);
        EXPECT_TRUE(CafFile::write(file, samples, rate, channels));
        return file;
    }

private:
    QTemporaryDir home_;
    std::unique_ptr<SettingsStore> store_;
};

SoundEvent event(double time) {
    return SoundEvent{time, SoundBank::Kind::click, 0, {}};
}

TEST_F(SoundBankTest, LanesKeepEachSoundAQuarterSecond) {
    const std::vector<SoundEvent> spaced{event(1.0), event(1.1), event(1.3)};
    const auto five = SoundBank::lanes(spaced, 5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0], std::vector{event(1.0)});
    EXPECT_EQ(five[1], std::vector{event(1.1)});
    EXPECT_EQ(five[2], std::vector{event(1.3)}); // a never-used lane has been free the longest

    std::vector<SoundEvent> burst;
    for (int i = 0; i < 6; ++i)
        burst.push_back(event(0.03 * i));
    std::size_t placed = 0;
    for (const auto& lane : SoundBank::lanes(burst, 5))
        placed += lane.size();
    EXPECT_EQ(placed, 5u);

    for (int count : {0, 1}) {
        const auto single = SoundBank::lanes(std::vector{event(0), event(0.1), event(0.25)}, count);
        ASSERT_EQ(single.size(), 1u);
        EXPECT_EQ(single[0], (std::vector{event(0), event(0.25)}));
    }
}

TEST_F(SoundBankTest, SignatureFollowsChosenSetsAndOwnSounds) {
    EXPECT_EQ(SoundBank::signature(), QStringLiteral("v9-classic-mechanical-built-in-built-in"));
    defaults().setText(QStringLiteral("clickSound"), QStringLiteral("nonsense"));
    defaults().setText(QStringLiteral("typingSound"), QStringLiteral("lowprofile"));
    EXPECT_EQ(SoundBank::currentClickSound(), ClickSound::classic);
    EXPECT_EQ(SoundBank::currentTypingSound(), TypingSound::lowProfile);
    EXPECT_EQ(SoundBank::signature(), QStringLiteral("v9-classic-lowprofile-built-in-built-in"));

    ASSERT_TRUE(SoundBank::importCustomSound(writePing(QStringLiteral("My Key.caf"), 44100, 2, 0.1),
                                             SoundBank::Group::typing));
    const auto own = SoundBank::customSoundURL(SoundBank::Group::typing);
    ASSERT_TRUE(own);
    EXPECT_EQ(SoundBank::signature(),
              QStringLiteral("v9-classic-lowprofile-built-in-") + QFileInfo(*own).fileName());
    EXPECT_EQ(SoundBank::customSoundName(SoundBank::Group::typing), QStringLiteral("My Key.caf"));

    // A stored name that is not one plain file name is no own sound.
    defaults().setText(QStringLiteral("customSound.click"),
                       QStringLiteral("../") + QFileInfo(*own).fileName());
    EXPECT_FALSE(SoundBank::customSoundURL(SoundBank::Group::click));
}

TEST_F(SoundBankTest, VariantsStartAtTheOnsetAtTheKindsLevelAndFadeOut) {
    // A stereo 44.1 kHz source whose sound starts after 0.2 s of silence.
    auto variant = SoundBank::makeVariant(QStringList{writePing(QStringLiteral("ping.caf"), 44100, 2, 0.2)},
                                          SoundBank::Kind::click, 0);
    ASSERT_TRUE(variant);
    // Only the first second is read and the onset sits 1 ms in: 1.0 s - 0.2 s + 1 ms of source, at
    // 48 kHz, capped at 0.25 s.
    EXPECT_EQ(variant->size(), std::size_t(SoundBank::maxVariantSamples));
    EXPECT_LT(std::abs((*variant)[0]), 0.01f);
    EXPECT_EQ(variant->back(), 0.0f);
    EXPECT_NEAR(SoundBank::loudness(*variant), 0.08, 0.002);

    // Variant 2 of a key: 1.05 × 0.0504; pitch 1.02 shortens nothing here.
    const auto key =
        SoundBank::makeVariant(QStringList{path(QStringLiteral("ping.caf"))}, SoundBank::Kind::key, 2);
    ASSERT_TRUE(key);
    EXPECT_NEAR(SoundBank::loudness(*key), 0.0504 * 1.05, 0.002);

    // A loud, peaky source is held at a 0.9 peak.
    std::vector<float> spike(4800, 0.0f);
    spike[100] = 1.0f;
    const auto held = SoundBank::makeVariant(spike, 1, 48000, SoundBank::Kind::click, 0);
    float peak = 0;
    for (float s : held)
        peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.9f, 1e-5);

    // Silence and nothing give nothing.
    EXPECT_TRUE(
        SoundBank::makeVariant(std::vector<float>(4800, 0.0f), 1, 48000, SoundBank::Kind::click, 0).empty());
    EXPECT_TRUE(SoundBank::makeVariant({}, 1, 48000, SoundBank::Kind::click, 0).empty());
    const auto none = SoundBank::makeVariant(QStringList{}, SoundBank::Kind::click, 0);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().code, SoundBank::Error::Code::noSuchFile);
}

TEST_F(SoundBankTest, LoudnessIsThePeakTenMillisecondsAfterAHighPass) {
    EXPECT_EQ(SoundBank::loudness({}), 0.0);
    // A 2 kHz sine of amplitude 0.5 passes the 200 Hz high-pass almost whole: RMS about 0.35.
    std::vector<float> tone(4800);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 2000 * double(i) / 48000));
    EXPECT_NEAR(SoundBank::loudness(tone), 0.5 / std::sqrt(2.0), 0.01);
    // 50 Hz is held back to about a quarter by the high-pass.
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 50 * double(i) / 48000));
    EXPECT_NEAR(SoundBank::loudness(tone), 0.5 / std::sqrt(2.0) * 0.2425, 0.01);
}

TEST_F(SoundBankTest, BuiltInVariantsAreCachedInTheApplicationsOwnFolder) {
    // A foreign file in the user's cache folder and an old variant folder of ours.
    const QString cacheHome = path(QStringLiteral("cache"));
    QDir().mkpath(cacheHome + QStringLiteral("/KavrelNembor/Sounds-v8"));
    QDir().mkpath(cacheHome + QStringLiteral("/Sounds-vOther"));

    const auto url = SoundBank::variantURL(SoundBank::Kind::returnKey, 1);
    ASSERT_TRUE(url) << url.error().message.toStdString();
    EXPECT_EQ(*url, cacheHome + QStringLiteral("/KavrelNembor/Sounds-v9/typing-mechanical-returnKey-1.caf"));
    EXPECT_FALSE(QFileInfo::exists(cacheHome + QStringLiteral("/KavrelNembor/Sounds-v8")));
    EXPECT_TRUE(QFileInfo::exists(cacheHome + QStringLiteral("/Sounds-vOther")));

    const auto file = CafFile::read(*url, 100000);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->sampleRate, 48000.0);
    EXPECT_EQ(file->channels, 1);
    EXPECT_GT(file->samples.size(), 1000u);
    EXPECT_LE(file->samples.size(), std::size_t(SoundBank::maxVariantSamples));
    EXPECT_EQ(SoundBank::variantSamples(SoundBank::Kind::returnKey, 1), file->samples);

    // Every built-in set has sources; a preview of another set names its own file.
    for (const QString& set : {QStringLiteral("click-classic"), QStringLiteral("click-light"),
                               QStringLiteral("typing-typewriter")})
        EXPECT_FALSE(SoundBank::sourceFiles(set).isEmpty()) << set.toStdString();
    const auto preview = SoundBank::variantURL(SoundBank::Kind::click, 3, QStringLiteral("click-gaming"));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->endsWith(QStringLiteral("/click-gaming-click-3.caf")));

    const auto missing = SoundBank::variantURL(SoundBank::Kind::click, 0, QStringLiteral("click-none"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, SoundBank::Error::Code::noSuchFile);
}

TEST_F(SoundBankTest, OwnSoundsImportReplaceAndRemove) {
    const auto click = SoundBank::Group::click;
    // Without an extension the copy gets "audio".
    QFile::copy(writePing(QStringLiteral("first.caf"), 48000, 1, 0), path(QStringLiteral("first")));
    ASSERT_TRUE(SoundBank::importCustomSound(path(QStringLiteral("first")), click));
    const auto first = SoundBank::customSoundURL(click);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->endsWith(QStringLiteral(".audio")));
    const auto url = SoundBank::variantURL(SoundBank::Kind::click, 2);
    ASSERT_TRUE(url);
    EXPECT_TRUE(QFileInfo(*url).fileName().startsWith(QStringLiteral("custom-") +
                                                      QFileInfo(*first).completeBaseName()));

    // A silent file fails and leaves the first sound in place.
    std::vector<float> silence(4800, 0.0f);
    ASSERT_TRUE(CafFile::write(path(QStringLiteral("silent.caf")), silence, 48000));
    const auto failed = SoundBank::importCustomSound(path(QStringLiteral("silent.caf")), click);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, SoundBank::Error::Code::readCorruptFile);
    EXPECT_EQ(SoundBank::customSoundURL(click), first);
    EXPECT_EQ(SoundBank::customSoundName(click), QStringLiteral("first"));

    // A new sound replaces the old one and its variants.
    ASSERT_TRUE(SoundBank::importCustomSound(writePing(QStringLiteral("second.caf"), 48000, 1, 0), click));
    EXPECT_FALSE(QFileInfo::exists(*first));
    EXPECT_FALSE(QFileInfo::exists(*url));
    EXPECT_EQ(SoundBank::customSoundName(click), QStringLiteral("second.caf"));

    SoundBank::removeCustomSound(click);
    EXPECT_FALSE(SoundBank::customSoundURL(click));
    EXPECT_FALSE(defaults().contains(QStringLiteral("customSound.click")));
    EXPECT_FALSE(defaults().contains(QStringLiteral("customSound.click.name")));
}

// A 16-bit PCM WAV file written byte by byte: a RIFF header, a "fmt " chunk and a "data" chunk.
QString writeWav(const QString& file, std::span<const float> interleaved, int rate, int channels) {
    QByteArray bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
    };
    const auto dataBytes = std::uint32_t(interleaved.size() * 2);
    bytes.append("RIFF");
    put(36 + dataBytes, 4);
    bytes.append("WAVEfmt ");
    put(16, 4);
    put(1, 2); // integer PCM
    put(std::uint32_t(channels), 2);
    put(std::uint32_t(rate), 4);
    put(std::uint32_t(rate * channels * 2), 4);
    put(std::uint32_t(channels * 2), 2);
    put(16, 2);
    bytes.append("data");
    put(dataBytes, 4);
    for (float s : interleaved)
        put(std::uint32_t(std::uint16_t(std::int16_t(std::lround(s * 32767)))), 2);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
}

TEST_F(SoundBankTest, OwnSoundsInOtherFormatsAreDecodedThroughTheMediaLayer) {
    // The same stereo 44.1 kHz ping as a caf file and as a WAV file gives the same variant.
    const std::vector<float> samples = ping(44100, 2, 0.2);
    const QString wav = writeWav(path(QStringLiteral("Knock.wav")), samples, 44100, 2);
    const auto fromCaf = SoundBank::makeVariant(
        QStringList{writePing(QStringLiteral("knock.caf"), 44100, 2, 0.2)}, SoundBank::Kind::key, 1);
    const auto fromWav = SoundBank::makeVariant(QStringList{wav}, SoundBank::Kind::key, 1);
    ASSERT_TRUE(fromCaf);
    ASSERT_TRUE(fromWav);
    ASSERT_EQ(fromWav->size(), fromCaf->size());
    for (std::size_t i = 0; i < fromWav->size(); ++i)
        ASSERT_NEAR((*fromWav)[i], (*fromCaf)[i], 1e-3) << i;

    // Importing it keeps the file with its extension and makes variants from it.
    ASSERT_TRUE(SoundBank::importCustomSound(wav, SoundBank::Group::typing));
    const auto own = SoundBank::customSoundURL(SoundBank::Group::typing);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(SoundBank::customSoundName(SoundBank::Group::typing), QStringLiteral("Knock.wav"));
    const auto variant = SoundBank::variantSamples(SoundBank::Kind::space, 0);
    ASSERT_TRUE(variant);
    EXPECT_FALSE(variant->empty());

    // A file that is neither a caf file nor anything the media layer decodes still fails.
    QFile text(path(QStringLiteral("notes.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a sound");
    text.close();
    const auto failed =
        SoundBank::importCustomSound(path(QStringLiteral("notes.wav")), SoundBank::Group::click);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, SoundBank::Error::Code::readCorruptFile);
    EXPECT_FALSE(SoundBank::customSoundURL(SoundBank::Group::click));
}

TEST(CafFile, ReadsIntegerFilesAndRejectsImpossibleHeaders) {
    QTemporaryDir dir;
    // 16-bit little-endian integers as the built-in sets hold them.
    QByteArray bytes("caff\x00\x01\x00\x00", 8);
    const auto be = [&](quint64 v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bytes.append(char((v >> (8 * i)) & 0xFF));
    };
    bytes.append("desc");
    be(32, 8);
    be(std::bit_cast<quint64>(22050.0), 8);
    bytes.append("lpcm");
    be(2, 4);
    be(4, 4);
    be(1, 4);
    be(2, 4);
    be(16, 4);
    bytes.append("data");
    be(quint64(-1), 8); // to the end of the file
    be(0, 4);
    for (qint16 s : {qint16(16384), qint16(-16384), qint16(32767), qint16(-32768)}) {
        bytes.append(char(s & 0xFF));
        bytes.append(char((s >> 8) & 0xFF));
    }
    const QString file = dir.filePath(QStringLiteral("int.caf"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const auto read = CafFile::read(file, 10);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sampleRate, 22050.0);
    EXPECT_EQ(read->channels, 2);
    EXPECT_EQ(read->samples, (std::vector<float>{0.5f, -0.5f, 32767.0f / 32768.0f, -1.0f}));
    EXPECT_EQ(CafFile::read(file, 1)->samples.size(), 2u);

    // A channel count far beyond any real file fails before anything is allocated.
    QByteArray huge = bytes;
    huge[8 + 12 + 24] = char(0x7F);
    f.open(QIODevice::WriteOnly);
    f.write(huge);
    f.close();
    EXPECT_EQ(CafFile::read(file, 10).error().code, CafFile::Error::Code::unsupported);
    EXPECT_EQ(CafFile::read(dir.filePath(QStringLiteral("none.caf")), 10).error().code,
              CafFile::Error::Code::noSuchFile);
}

} // namespace
} // namespace nembor
