#include "model/BackgroundGradient.h"
#include "model/BackgroundKind.h"
#include "model/CameraShape.h"
#include "model/ExportDestination.h"
#include "model/OutputPreset.h"
#include "model/VideoCodec.h"

#include <gtest/gtest.h>

#include <thread>

namespace nembor {
namespace {

TEST(BackgroundGradient, EightOpaquePresetsAndClampedIndex) {
    const auto& presets = BackgroundGradient::presets();
    ASSERT_EQ(presets.size(), 8u);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(presets[i].id, int(i));
        EXPECT_EQ(presets[i].start.alpha, 1.0);
        EXPECT_EQ(presets[i].end.alpha, 1.0);
    }
    EXPECT_EQ(presets[0].name, QStringLiteral("Amber"));
    EXPECT_EQ(presets[0].start, RGBA::fromHex(QStringLiteral("#F9C04A")));
    EXPECT_EQ(presets[6].end, RGBA::fromHex(QStringLiteral("#141518")));
    EXPECT_EQ(presets[7].name, QStringLiteral("Mist"));

    EXPECT_EQ(BackgroundGradient::preset(8).name, QStringLiteral("Mist"));
    EXPECT_EQ(BackgroundGradient::preset(std::numeric_limits<std::int64_t>::max()).id, 7);
    EXPECT_EQ(BackgroundGradient::preset(-1).name, QStringLiteral("Amber"));
    EXPECT_EQ(BackgroundGradient::preset(std::numeric_limits<std::int64_t>::min()).id, 0);
    EXPECT_EQ(BackgroundGradient::preset(3).name, QStringLiteral("Mint"));
}

TEST(BackgroundGradient, ListIsMadeOnceForEveryThread) {
    std::vector<const void*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &BackgroundGradient::presets(); });
    for (auto& t : threads)
        t.join();
    for (const void* p : seen)
        EXPECT_EQ(p, &BackgroundGradient::presets());
}

TEST(OutputPreset, FittedSizeIsEvenAndNeverEnlarged) {
    struct Case {
        OutputPreset preset;
        double limit;
        double width, height;
    };
    const Case cases[] = {
        {OutputPreset::landscape1080, 1600, 1600, 900},
        {OutputPreset::vertical1080, 1600, 900, 1600},
        {OutputPreset::landscape4K, 1600, 1600, 900},
        {OutputPreset::square1080, 1600, 1080, 1080},
        {OutputPreset::landscape4K, 3840, 3840, 2160},
        {OutputPreset::landscape4K, 10000, 3840, 2160},
        {OutputPreset::landscape4K, 1000, 1000, 562},
        {OutputPreset::vertical1080, 1000, 562, 1000},
        {OutputPreset::landscape1080, std::nan(""), 1920, 1080},
    };
    for (const auto& c : cases) {
        const QSizeF size = fittedSize(c.preset, c.limit);
        EXPECT_EQ(size, QSizeF(c.width, c.height)) << jsonText(c.preset) << " " << c.limit;
    }
}

TEST(StyleValueTypes, LabelsAndStoredValues) {
    EXPECT_EQ(label(OutputPreset::square1080), QStringLiteral("Square 1:1"));
    EXPECT_EQ(label(ExportDestination::shorts), QStringLiteral("Shorts, Reels, TikTok"));
    EXPECT_EQ(label(CameraShape::wide), QStringLiteral("Wide"));
    EXPECT_EQ(label(VideoCodec::h264), QStringLiteral("H.264"));

    // Stored values are the case names, unknown texts do not read.
    EXPECT_EQ(encodeJson(OutputPreset::landscape4K), QJsonValue(QStringLiteral("landscape4K")));
    EXPECT_EQ(decodeJson<ExportDestination>(QJsonValue(QStringLiteral("linkedIn"))).value(),
              ExportDestination::linkedIn);
    EXPECT_EQ(decodeJson<BackgroundKind>(QJsonValue(QStringLiteral("wallpaper"))).value(),
              BackgroundKind::wallpaper);
    EXPECT_EQ(decodeJson<VideoCodec>(QJsonValue(QStringLiteral("hevc"))).value(), VideoCodec::hevc);
    EXPECT_FALSE(decodeJson<CameraShape>(QJsonValue(QStringLiteral("oval"))).has_value());
    EXPECT_FALSE(decodeJson<ExportDestination>(QJsonValue(QStringLiteral("LinkedIn"))).has_value());
}

TEST(ExportDestination, LimitsAndImpliedPresets) {
    EXPECT_EQ(durationLimit(ExportDestination::shorts)->seconds, 180);
    EXPECT_EQ(durationLimit(ExportDestination::linkedIn)->seconds, 900);
    EXPECT_EQ(durationLimit(ExportDestination::x)->warning,
              QStringLiteral("X takes videos up to 2:20 without Premium."));
    for (auto d : {ExportDestination::youtube, ExportDestination::youtube4K, ExportDestination::custom})
        EXPECT_FALSE(durationLimit(d).has_value()) << jsonText(d);

    EXPECT_EQ(fileSizeLimit(ExportDestination::linkedIn)->bytes, 5'000'000'000);
    EXPECT_EQ(fileSizeLimit(ExportDestination::x)->bytes, 512'000'000);
    EXPECT_EQ(fileSizeLimit(ExportDestination::linkedIn)->warning,
              QStringLiteral("LinkedIn takes files up to 5 GB."));
    for (auto d : {ExportDestination::youtube, ExportDestination::youtube4K, ExportDestination::shorts,
                   ExportDestination::custom})
        EXPECT_FALSE(fileSizeLimit(d).has_value()) << jsonText(d);

    EXPECT_EQ(impliedPreset(ExportDestination::x, OutputPreset::square1080), OutputPreset::landscape1080);
    EXPECT_EQ(impliedPreset(ExportDestination::youtube4K, OutputPreset::square1080),
              OutputPreset::landscape4K);
    EXPECT_EQ(impliedPreset(ExportDestination::shorts, OutputPreset::square1080), OutputPreset::vertical1080);
    EXPECT_EQ(impliedPreset(ExportDestination::custom, OutputPreset::square1080), OutputPreset::square1080);
}

} // namespace
} // namespace nembor
