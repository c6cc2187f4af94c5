#include "composition/VideoExporter.h"

#include "platform/media/MovieAsset.h"
#include "platform/media/MovieWriter.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(VideoExporter, BitRatesFollowPresetCodecAndFrameRate) {
    struct Case {
        OutputPreset preset;
        VideoCodec codec;
        int fps;
        std::int64_t expected;
    };
    const Case cases[] = {
        {OutputPreset::landscape1080, VideoCodec::h264, 30, 16'000'000},
        {OutputPreset::landscape1080, VideoCodec::h264, 60, 16'000'000},
        {OutputPreset::landscape1080, VideoCodec::h264, 61, 16'133'333},
        {OutputPreset::landscape1080, VideoCodec::hevc, 61, 9'679'998},
        {OutputPreset::landscape1080, VideoCodec::h264, 120, 24'000'000},
        {OutputPreset::landscape1080, VideoCodec::h264, 240, 40'000'000},
        {OutputPreset::landscape1080, VideoCodec::h264, 1000, 40'000'000},
        {OutputPreset::landscape4K, VideoCodec::hevc, 60, 30'000'000},
        {OutputPreset::square1080, VideoCodec::hevc, 30, 7'200'000},
        {OutputPreset::landscape4K, VideoCodec::h264, 240, 125'000'000}, // beyond 32 bits before dividing
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoExporter::bitRate(c.preset, c.codec, c.fps), c.expected) << c.fps;
}

TEST(VideoExporter, OnlyTheCustomDestinationHonoursTheCodecAndOverridesDecideTheSize) {
    using O = VideoExporter::Output;
    struct Case {
        ExportDestination destination;
        std::optional<OutputPreset> override;
        O expected;
    };
    const Case cases[] = {
        {ExportDestination::youtube, std::nullopt, {OutputPreset::landscape1080, VideoCodec::h264}},
        {ExportDestination::youtube4K, std::nullopt, {OutputPreset::landscape4K, VideoCodec::h264}},
        {ExportDestination::shorts, std::nullopt, {OutputPreset::vertical1080, VideoCodec::h264}},
        {ExportDestination::linkedIn, std::nullopt, {OutputPreset::landscape1080, VideoCodec::h264}},
        {ExportDestination::x, std::nullopt, {OutputPreset::landscape1080, VideoCodec::h264}},
        {ExportDestination::custom, std::nullopt, {OutputPreset::square1080, VideoCodec::hevc}},
        {ExportDestination::youtube4K,
         OutputPreset::vertical1080,
         {OutputPreset::vertical1080, VideoCodec::h264}},
        {ExportDestination::custom,
         OutputPreset::vertical1080,
         {OutputPreset::vertical1080, VideoCodec::hevc}},
    };
    for (const Case& c : cases) {
        ProjectStyle style;
        style.destination = c.destination;
        style.output = OutputPreset::square1080;
        style.codec = VideoCodec::hevc;
        style.versionOverride = c.override;
        EXPECT_EQ(VideoExporter::output(style), c.expected) << int(c.destination);
    }
}

// A package with a two-second 160 × 96 recording at 30 fps.
class VideoExporterRun : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        package = folder.filePath(QStringLiteral("Demo.kavrelnembor"));
        QDir().mkpath(package);
        MovieWriterSettings settings;
        settings.container = MovieContainer::quickTime;
        settings.video.width = 160;
        settings.video.height = 96;
        settings.video.frameRate = 30;
        settings.audio = AudioEncoding{};
        auto writer = MovieWriter::create(QDir(package).filePath(QStringLiteral("recording.mov")), settings);
        ASSERT_TRUE(writer);
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE((*writer)->appendPicture(test::solidPicture(160, 96, QColor(4 * i, 90, 200)),
                                                 MediaTime::ofFrame(i, 30)));
        ASSERT_TRUE((*writer)->appendSound(std::vector<float>(2 * 48000 * 2, 0.25f)));
        ASSERT_TRUE((*writer)->finish());

        request.project.duration = 2;
        request.project.pixelWidth = 160;
        request.project.pixelHeight = 96;
        request.style.destination = ExportDestination::custom;
        request.style.output = OutputPreset::square1080;
        request.packageFolder = package;
        request.frameRate = 10;
        request.target = folder.filePath(QStringLiteral("Demo.mp4"));
        request.stagingFolder = folder.filePath(QStringLiteral("Staging"));
    }

    bool stagingEmpty() const { return QDir(request.stagingFolder).entryList(QDir::Files).isEmpty(); }

    QTemporaryDir folder;
    QString package;
    VideoExporter::Request request;
};

TEST_F(VideoExporterRun, WritesTheMovieWithSoundAndChaptersAndReportsProgressEndingAtOne) {
    request.style.chapters = {{QUuid::createUuid(), 0, QStringLiteral("Start")},
                              {QUuid::createUuid(), 1, QStringLiteral("Later")}};
    std::vector<double> progress;
    VideoExporter exporter(3);
    auto exported = exporter.exportMovie(request, [&](double p) { progress.push_back(p); });
    ASSERT_TRUE(exported) << qPrintable(exported.error().message);

    auto movie = MovieAsset::open(request.target);
    ASSERT_TRUE(movie) << qPrintable(movie.error().message);
    ASSERT_EQ(movie->videoTracks().size(), 1u);
    EXPECT_EQ(movie->videoTracks().front().size, QSize(1080, 1080));
    EXPECT_NEAR(movie->duration(), 2, 0.15);
    ASSERT_EQ(movie->audioTracks().size(), 1u);
    EXPECT_EQ(movie->audioTracks().front().sampleRate, 48000);
    EXPECT_EQ(movie->audioTracks().front().channelCount, 2);
    EXPECT_EQ(movie->audioTracks().front().codecName, QStringLiteral("aac"));
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "chapter=start_time", "-of", "csv=p=0", request.target});
    ASSERT_TRUE(probe.waitForFinished());
    EXPECT_EQ(
        QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(),
        2);
    EXPECT_TRUE(stagingEmpty());

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0);
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_LE(progress[i], 0.999);
        EXPECT_GE(progress[i] - (i ? progress[i - 1] : 0.0), 0.005);
    }
}

TEST_F(VideoExporterRun, CancellingLeavesNoFileAndKeepsAnEarlierExport) {
    {
        QFile earlier(request.target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }
    VideoExporter exporter(2);
    auto exported = exporter.exportMovie(request, [&](double) { exporter.cancel(); });
    ASSERT_FALSE(exported);
    EXPECT_TRUE(exported.error().isCancelled());
    QFile kept(request.target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier export"));
    EXPECT_TRUE(stagingEmpty());

    // Once cancelled, the exporter does not start again (a cancel between versions holds).
    EXPECT_TRUE(exporter.exportMovie(request, {}).error().isCancelled());
}

TEST_F(VideoExporterRun, FailuresGiveTheirSentences) {
    struct Case {
        const char* name;
        std::function<void(VideoExporter::Request&)> change;
        const char* sentence;
    };
    const Case cases[] = {
        {"unwritable destination",
         [&](VideoExporter::Request& r) { r.target = folder.filePath(QStringLiteral("missing/Demo.mp4")); },
         "The video could not be written."},
        // A style that never went through the reader (which keeps depths in range): the zoomed
        // screen's picture cannot be made, and its frames fail rather than end the program.
        {"a frame that cannot be drawn",
         [](VideoExporter::Request& r) {
             r.style.zooms = std::vector<ZoomEdit>{{QUuid::createUuid(), 0, 2, 4294967296.0, std::nullopt}};
         },
         "The video could not be exported."},
        {"no recording",
         [&](VideoExporter::Request& r) {
             QFile::remove(QDir(r.packageFolder).filePath(QStringLiteral("recording.mov")));
         },
         nullptr},
    };
    // In this order: the last case removes the recording.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoExporter::Request changed = request;
        c.change(changed);
        auto exported = VideoExporter().exportMovie(changed, {});
        ASSERT_FALSE(exported);
        EXPECT_FALSE(exported.error().isCancelled());
        if (c.sentence) {
            EXPECT_EQ(exported.error().message, QString::fromUtf8(c.sentence));
        }
        EXPECT_FALSE(exported.error().message.isEmpty());
        EXPECT_FALSE(QFile::exists(changed.target));
    }
}

} // namespace
} // namespace nembor
