#include "composition/SoundLibrary.h"
#include "composition/CafFile.h"
#include "platform/core/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("NEMBOR_TEST_HOST", "1");
        qputenv("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
        store_ = std::make_unique<SettingsStore>(dir_.filePath(QStringLiteral("settings.conf")));
        SettingsStore::setShared(store_.get());
        library_ = std::make_unique<SoundLibrary>();
        QObject::connect(library_.get(), &SoundLibrary::soundLibraryDidChange, [this] { ++notes_; });
    }
    void TearDown() override {
        library_.reset();
        SettingsStore::setShared(nullptr);
    }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SoundLibrary> library_;
    int notes_ = 0;
};

TEST_F(SoundLibraryTest, ChoicesAreSavedAndAnnouncedOnlyWhenTheyChange) {
    library_->setClick(ClickSound::classic);
    EXPECT_EQ(notes_, 0);
    EXPECT_FALSE(store_->contains(QStringLiteral("clickSound")));

    library_->setClick(ClickSound::studio);
    EXPECT_EQ(notes_, 1);
    EXPECT_EQ(store_->textValue(QStringLiteral("clickSound")), QStringLiteral("studio"));
    EXPECT_FALSE(library_->isEngineRunning()); // nothing plays under a test program

    library_->reloadFromDefaults();
    EXPECT_EQ(notes_, 1);
    store_->setText(QStringLiteral("typingSound"), QStringLiteral("typewriter"));
    library_->reloadFromDefaults();
    EXPECT_EQ(notes_, 2);
    EXPECT_EQ(library_->typing(), TypingSound::typewriter);
    EXPECT_EQ(library_->click(), ClickSound::studio);
}

TEST_F(SoundLibraryTest, FailedImportReportsTheFileAndKeepsTheOwnSound) {
    std::vector<float> ping(4800);
    for (std::size_t i = 0; i < ping.size(); ++i)
        ping[i] = float(std::exp(-double(i) / 800) * std::sin(double(i) / 5));
    const QString good = dir_.filePath(QStringLiteral("Tap.caf"));
    ASSERT_TRUE(CafFile::write(good, ping, 48000));
    library_->importCustomSound(good, SoundBank::Group::click);
    EXPECT_EQ(notes_, 1);
    EXPECT_EQ(library_->names().at(SoundBank::Group::click), QStringLiteral("Tap.caf"));

    const QString bad = dir_.filePath(QStringLiteral("notes.txt"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a sound");
    f.close();
    library_->importCustomSound(bad, SoundBank::Group::click);
    EXPECT_EQ(library_->error(), QStringLiteral("notes.txt cannot be used as a sound."));
    EXPECT_EQ(notes_, 1);
    EXPECT_EQ(library_->names().at(SoundBank::Group::click), QStringLiteral("Tap.caf"));
}

TEST_F(SoundLibraryTest, TypingPreviewPlacesSevenSoundsFromThirtyMilliseconds) {
    ASSERT_EQ(SoundLibrary::pattern(SoundBank::Group::typing).size(), 7u);
    const auto mix = library_->previewSamples(SoundBank::Group::typing, QStringLiteral("typing-clicky"));
    const auto last = library_->buffer(SoundBank::Kind::returnKey, 0, QStringLiteral("typing-clicky"));
    ASSERT_TRUE(last);
    EXPECT_EQ(mix.size(), std::size_t(std::floor(0.83 * 48000)) + last->size());
    for (std::size_t i = 0; i < 1440; ++i)
        ASSERT_EQ(mix[i], 0.0f) << i;
    float early = 0;
    for (std::size_t i = 1440; i < 1440 + 480; ++i)
        early = std::max(early, std::abs(mix[i]));
    EXPECT_GT(early, 0.01f);
    // A set that does not exist previews nothing.
    EXPECT_TRUE(library_->previewSamples(SoundBank::Group::click, QStringLiteral("click-none")).empty());
}

} // namespace
} // namespace nembor
