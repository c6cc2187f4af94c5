#include "composition/GifExporter.h"

#include "platform/media/MovieWriter.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

namespace nembor {
namespace {

TEST(GifExporter, SizesDelaysAndFrameEstimates) {
    struct SizeCase {
        OutputPreset preset;
        QSize expected;
    };
    const SizeCase sizes[] = {
        {OutputPreset::landscape1080, {960, 540}},
        {OutputPreset::landscape4K, {960, 540}},
        {OutputPreset::vertical1080, {540, 960}},
        {OutputPreset::square1080, {960, 960}},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(GifExporter::renderSize(c.preset), c.expected) << int(c.preset);

    // 8, 8, 9 repeating: every third frame ends exactly on a multiple of 1/12 s.
    std::vector<int> delays;
    for (int i = 0; i < 9; ++i)
        delays.push_back(GifExporter::frameDelay(i));
    EXPECT_EQ(delays, (std::vector<int>{8, 8, 9, 8, 8, 9, 8, 8, 9}));
    int total = 0;
    for (std::int64_t i = 0; i < 12 * 600; ++i) // ten minutes
        total += GifExporter::frameDelay(i);
    EXPECT_EQ(total, 600 * 100);

    EXPECT_EQ(GifExporter::frameEstimate(10), 120);
    EXPECT_EQ(GifExporter::frameEstimate(10.01), 121);
    EXPECT_EQ(GifExporter::frameEstimate(0), 1);
}

// What a GIF file holds, read block by block.
struct GifBlocks {
    bool valid = false;
    int width = 0;
    int height = 0;
    std::optional<int> loopCount; // from the NETSCAPE2.0 extension
    std::vector<int> delays;      // of every graphic control extension, in 1/100 s
    int frames = 0;
    int framesWithOwnPalette = 0; // image descriptors with a local colour table
};

GifBlocks readGif(const QString& path) {
    GifBlocks gif;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return gif;
    const QByteArray bytes = file.readAll();
    const auto byte = [&](qsizetype at) { return at < bytes.size() ? int(quint8(bytes[at])) : -1; };
    const auto word = [&](qsizetype at) { return byte(at) | (byte(at + 1) << 8); };
    const auto skipSubBlocks = [&](qsizetype at) {
        while (at < bytes.size() && byte(at) > 0)
            at += byte(at) + 1;
        return at + 1;
    };
    if (!bytes.startsWith("GIF89a")) return gif;
    gif.width = word(6);
    gif.height = word(8);
    qsizetype at = 13;
    if (byte(10) & 0x80) at += 3 * (2 << (byte(10) & 7));
    while (at < bytes.size()) {
        const int kind = byte(at);
        if (kind == 0x3B) {
            gif.valid = true;
            break;
        }
        if (kind == 0x21) {
            const int label = byte(at + 1);
            if (label == 0xF9) gif.delays.push_back(word(at + 4));
            if (label == 0xFF && bytes.mid(at + 3, 11) == "NETSCAPE2.0") gif.loopCount = word(at + 16);
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2C) {
            ++gif.frames;
            const int flags = byte(at + 9);
            at += 10;
            if (flags & 0x80) {
                ++gif.framesWithOwnPalette;
                at += 3 * (2 << (flags & 7));
            }
            at = skipSubBlocks(at + 1); // after the LZW code size
        } else {
            break;
        }
    }
    return gif;
}

// A package with a three-second 160 × 96 recording at 30 fps whose colour changes every frame.
class GifExporterRun : public testing::Test {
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
        auto writer = MovieWriter::create(QDir(package).filePath(QStringLiteral("recording.mov")), settings);
        ASSERT_TRUE(writer);
        for (int i = 0; i < 90; ++i)
            ASSERT_TRUE((*writer)->appendPicture(test::solidPicture(160, 96, QColor(2 * i, 250 - 2 * i, 120)),
                                                 MediaTime::ofFrame(i, 30)));
        ASSERT_TRUE((*writer)->finish());

        request.project.duration = 3;
        request.project.pixelWidth = 160;
        request.project.pixelHeight = 96;
        request.style.destination = ExportDestination::shorts; // 540 × 960
        request.packageFolder = package;
        request.target = folder.filePath(QStringLiteral("Demo.gif"));
        request.stagingFolder = folder.filePath(QStringLiteral("Staging"));
    }

    bool stagingEmpty() const { return QDir(request.stagingFolder).entryList(QDir::Files).isEmpty(); }

    void writeEarlierExport() const {
        QFile earlier(request.target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier export");
    }

    QTemporaryDir folder;
    QString package;
    GifExporter::Request request;
};

QStringList probe(const QStringList& arguments) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error"} + arguments);
    if (!ffprobe.waitForFinished(60000)) return {};
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(GifExporterRun, WritesALoopingTwelveFramesPerSecondGifReplacingAnEarlierFile) {
    writeEarlierExport();
    std::vector<double> progress;
    GifExporter exporter(3);
    auto exported = exporter.exportGIF(request, [&](double p) { progress.push_back(p); });
    ASSERT_TRUE(exported) << qPrintable(exported.error().message);
    EXPECT_TRUE(stagingEmpty());

    // Size, frames and their delays as ffprobe reads them.
    const QStringList stream =
        probe({"-select_streams", "v:0", "-show_entries", "stream=codec_name,width,height", "-of",
               "default=noprint_wrappers=1", request.target});
    EXPECT_EQ(stream, (QStringList{"codec_name=gif", "width=540", "height=960"}));
    const QStringList packets = probe(
        {"-select_streams", "v:0", "-show_entries", "packet=duration", "-of", "csv=p=0", request.target});
    std::vector<int> delays;
    for (const QString& line : packets)
        delays.push_back(line.trimmed().toInt());
    ASSERT_EQ(delays.size(), 36u); // 3 s at 12 per second
    for (std::size_t i = 0; i < delays.size(); ++i)
        EXPECT_EQ(delays[i], i % 3 == 2 ? 9 : 8) << "frame " << i;
    const int total = std::accumulate(delays.begin(), delays.end(), 0);
    EXPECT_EQ(total, 300);
    EXPECT_DOUBLE_EQ(double(delays.size()) / (total / 100.0), 12.0);

    // Loops forever, every frame with a colour table of its own.
    const GifBlocks gif = readGif(request.target);
    ASSERT_TRUE(gif.valid);
    EXPECT_EQ(gif.loopCount, 0);
    EXPECT_EQ(gif.frames, 36);
    EXPECT_EQ(gif.framesWithOwnPalette, 36);
    EXPECT_EQ(gif.delays, delays);

    // Every four frames of the 36 expected, at most 0.98, then exactly 1.
    std::vector<double> expected;
    for (int i = 4; i <= 36; i += 4)
        expected.push_back(std::min(i / 36.0, 0.98));
    expected.push_back(1);
    EXPECT_EQ(progress, expected);
}

TEST_F(GifExporterRun, CancellingLeavesNoFileAndKeepsAnEarlierExport) {
    writeEarlierExport();
    GifExporter exporter(2);
    auto exported = exporter.exportGIF(request, [&](double) { exporter.cancel(); });
    ASSERT_FALSE(exported);
    EXPECT_TRUE(exported.error().isCancelled());
    QFile kept(request.target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier export"));
    EXPECT_TRUE(stagingEmpty());
}

TEST_F(GifExporterRun, FailuresGiveTheirErrors) {
    struct Case {
        const char* name;
        std::function<void(GifExporter::Request&)> change;
        std::optional<ExportError::Kind> kind;
        const char* sentence;
    };
    const Case cases[] = {
        {"unwritable destination",
         [&](GifExporter::Request& r) { r.target = folder.filePath(QStringLiteral("missing/Demo.gif")); },
         ExportError::Kind::fileWriteUnknown, "The file couldn’t be saved."},
        {"no recording",
         [&](GifExporter::Request& r) {
             QFile::remove(QDir(r.packageFolder).filePath(QStringLiteral("recording.mov")));
         },
         std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifExporter::Request changed = request;
        c.change(changed);
        auto exported = GifExporter().exportGIF(changed, {});
        ASSERT_FALSE(exported);
        EXPECT_FALSE(exported.error().isCancelled());
        if (c.kind) {
            EXPECT_EQ(exported.error().kind, *c.kind);
        }
        if (c.sentence) {
            EXPECT_EQ(exported.error().message, QString::fromUtf8(c.sentence));
        }
        EXPECT_FALSE(exported.error().message.isEmpty());
        EXPECT_FALSE(QFile::exists(changed.target));
        EXPECT_TRUE(stagingEmpty());
    }
}

} // namespace
} // namespace nembor
