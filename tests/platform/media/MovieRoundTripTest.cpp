// Writes small movies with MovieWriter and reads them back with MovieAsset, VideoFrameReader and
// AudioReader; ffprobe confirms that the files are standard.

#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieImageGenerator.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"

#include <QColor>
#include <QFile>
#include <QtEndian>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <numbers>
#include <span>
#include <thread>
#include <utility>
#include <vector>

using namespace nembor;

namespace {

constexpr int width = 160;
constexpr int height = 96;
constexpr int frameCount = 10;
constexpr double frameRate = 30;

// Frame n: a flat colour that changes a little each frame, with a white top-left quadrant so that
// orientation shows.
QColor frameColour(int n) {
    return QColor(30 + 20 * n, 120, 210 - 15 * n);
}

QImage framePicture(int n) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(frameColour(n));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::white);
    return image;
}

std::vector<float> sine(int frames, int channels, double amplitude, double hertz = 440, int rate = 48000) {
    std::vector<float> samples(std::size_t(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(i * channels + c)] =
                float(amplitude * std::sin(2 * std::numbers::pi * hertz * i / rate));
    return samples;
}

void expectColourNear(QRgb actual, const QColor& expected, int tolerance = 14) {
    EXPECT_NEAR(qRed(actual), expected.red(), tolerance);
    EXPECT_NEAR(qGreen(actual), expected.green(), tolerance);
    EXPECT_NEAR(qBlue(actual), expected.blue(), tolerance);
}

QJsonObject probe(const QString& path, const QStringList& entries) {
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  QStringList{"-v", "error", "-of", "json"} + entries + QStringList{path});
    process.waitForFinished(30000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

bool runFfmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

MovieWriterSettings smallSettings(VideoEncoding::Codec codec, bool withSound) {
    MovieWriterSettings settings;
    settings.video.codec = codec;
    settings.video.width = width;
    settings.video.height = height;
    settings.video.frameRate = frameRate;
    if (withSound) settings.audio = AudioEncoding{};
    return settings;
}

// Writes the ten test frames (and a third of a second of a 440 Hz tone at half scale).
void writeMovie(const QString& path, const MovieWriterSettings& settings) {
    auto writer = MovieWriter::create(path, settings);
    ASSERT_TRUE(writer) << writer.error().message.toStdString();
    for (int n = 0; n < frameCount; ++n) {
        ASSERT_TRUE((*writer)->appendPicture(framePicture(n), MediaTime::ofFrame(n, frameRate)));
        if (settings.audio) {
            const auto tone = sine(1600, 2, 0.5); // one frame's worth: 48000 / 30
            // Give the sound in uneven pieces, as a mixer does.
            ASSERT_TRUE((*writer)->appendSound(std::span(tone).first(1000 * 2)));
            ASSERT_TRUE((*writer)->appendSound(std::span(tone).subspan(1000 * 2)));
        }
    }
    auto finished = (*writer)->finish();
    ASSERT_TRUE(finished) << finished.error().message.toStdString();
}

struct RoundTripCase {
    const char* name;
    VideoEncoding::Codec codec;
    MovieContainer container;
    bool sound;
    const char* codecTag;
    bool reordering;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

class MovieRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(MovieRoundTrip, writesAStandardMovieThatReadsBackFrameByFrame) {
    const RoundTripCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("movie.") +
                                         (c.container == MovieContainer::quickTime ? "mov" : "mp4"));
    MovieWriterSettings settings = smallSettings(c.codec, c.sound);
    settings.container = c.container;
    settings.fastStart = true;
    settings.video.maxKeyFrameInterval = 4;
    settings.video.averageBitRate = 400000;
    settings.video.allowFrameReordering = c.reordering;
    writeMovie(path, settings);

    // The tracks as the layer reports them.
    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset) << asset.error().message.toStdString();
    ASSERT_EQ(asset->videoTracks().size(), 1u);
    const VideoTrackInfo& video = asset->videoTracks()[0];
    EXPECT_EQ(video.size, QSize(width, height));
    EXPECT_EQ(video.displaySize(), QSize(width, height));
    EXPECT_NEAR(video.frameRate, frameRate, 0.01);
    EXPECT_NEAR(video.duration, frameCount / frameRate, 0.002);
    EXPECT_EQ(video.rotation, 0);
    EXPECT_EQ(video.codecName, c.codec == VideoEncoding::Codec::hevc ? "hevc" : "h264");
    ASSERT_EQ(asset->audioTracks().size(), c.sound ? 1u : 0u);
    if (c.sound) {
        EXPECT_EQ(asset->audioTracks()[0].channelCount, 2);
        EXPECT_EQ(asset->audioTracks()[0].sampleRate, 48000);
        EXPECT_EQ(asset->audioTracks()[0].codecName, "aac");
        EXPECT_NEAR(asset->audioTracks()[0].duration, frameCount / frameRate, 0.03);
    }

    // Every frame in order, at its time, in its colour.
    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    int n = 0;
    while (true) {
        auto frame = (*reader)->nextFrame();
        ASSERT_TRUE(frame) << frame.error().message.toStdString();
        if (!*frame) break;
        ASSERT_LT(n, frameCount);
        EXPECT_EQ((*frame)->image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ((*frame)->image.size(), QSize(width, height));
        EXPECT_EQ((*frame)->mediaTime(), MediaTime::ofFrame(n, frameRate)) << "frame " << n;
        expectColourNear((*frame)->image.pixel(120, 72), frameColour(n));
        expectColourNear((*frame)->image.pixel(30, 20), Qt::white);
        ++n;
    }
    EXPECT_EQ(n, frameCount);

    // What another tool sees: the codec tag, BT.709 colour, the key-frame interval, the index in front.
    const QJsonObject streams = probe(path, {"-show_streams"});
    const QJsonObject videoStream = streams["streams"].toArray()[0].toObject();
    EXPECT_EQ(videoStream["codec_tag_string"].toString(), c.codecTag);
    EXPECT_EQ(videoStream["color_primaries"].toString(), "bt709");
    EXPECT_EQ(videoStream["color_transfer"].toString(), "bt709");
    EXPECT_EQ(videoStream["color_space"].toString(), "bt709");
    if (!c.reordering) {
        EXPECT_EQ(videoStream["has_b_frames"].toInt(), 0);
    }
    const QJsonArray packets =
        probe(path, {"-select_streams", "v", "-show_entries", "packet=flags"})["packets"].toArray();
    EXPECT_EQ(packets.size(), frameCount);
    int sinceKey = 0;
    for (const auto& packet : packets) {
        sinceKey = packet.toObject()["flags"].toString().startsWith('K') ? 0 : sinceKey + 1;
        EXPECT_LT(sinceKey, 4);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat"));
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieRoundTrip,
                         ::testing::Values(RoundTripCase{"h264Mp4Sound", VideoEncoding::Codec::h264,
                                                         MovieContainer::mpeg4, true, "avc1", true},
                                           RoundTripCase{"h264MovSilent", VideoEncoding::Codec::h264,
                                                         MovieContainer::quickTime, false, "avc1", false},
                                           RoundTripCase{"hevcMovSound", VideoEncoding::Codec::hevc,
                                                         MovieContainer::quickTime, true, "hvc1", false},
                                           RoundTripCase{"hevcMp4Silent", VideoEncoding::Codec::hevc,
                                                         MovieContainer::mpeg4, false, "hvc1", true}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& test) {
                             return std::string(test.param.name);
                         });

// Flat tiles of pure and mixed colours keep the levels of limited-range BT.709 (tagged) or BT.601
// (untagged) through the encoder: the decoded planes are read raw, so a wrong matrix, range or
// plane order shows even where converting back to RGB would hide it.
TEST(MovieWriting, flatColoursKeepTheirLimitedRangeLevels) {
    const QColor colours[] = {Qt::black,
                              Qt::white,
                              Qt::red,
                              Qt::green,
                              Qt::blue,
                              QColor(128, 128, 128),
                              QColor(200, 150, 40),
                              QColor(20, 90, 230),
                              QColor(255, 0, 255),
                              QColor(0, 255, 255)};
    constexpr int tileWidth = 32, tileHeight = 48; // five tiles across, two down
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int i = 0; i < 10; ++i)
        painter.fillRect(i % 5 * tileWidth, i / 5 * tileHeight, tileWidth, tileHeight, colours[i]);
    painter.end();
    for (const bool bt709 : {true, false}) {
        SCOPED_TRACE(bt709 ? "BT.709" : "BT.601");
        QTemporaryDir folder;
        const QString path = folder.filePath("tiles.mp4");
        MovieWriterSettings settings = smallSettings(VideoEncoding::Codec::h264, false);
        settings.video.bt709Colour = bt709;
        auto writer = MovieWriter::create(path, settings);
        ASSERT_TRUE(writer);
        for (int n = 0; n < 2; ++n) {
            const auto converted = EncoderPicture::convert(picture, settings.video);
            ASSERT_TRUE(converted);
            ASSERT_TRUE((*writer)->appendPicture(*converted, MediaTime::ofFrame(n, frameRate)));
        }
        ASSERT_TRUE((*writer)->finish());
        const QString raw = folder.filePath("tiles.yuv");
        ASSERT_TRUE(runFfmpeg({"-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", raw}));
        QFile file(raw);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray planes = file.readAll();
        ASSERT_EQ(planes.size(), width * height * 3 / 2);
        const auto level = [&](int plane, int x, int y) {
            const int offset = plane == 0 ? 0 : width * height + (plane - 1) * (width / 2) * (height / 2);
            const int stride = plane == 0 ? width : width / 2;
            return int(std::uint8_t(planes[offset + y * stride + x]));
        };
        const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1 - kr - kb;
        for (int i = 0; i < 10; ++i) {
            const QColor& c = colours[i];
            SCOPED_TRACE(c.name().toStdString());
            const double luma = (kr * c.red() + kg * c.green() + kb * c.blue()) / 255;
            const double cb = (c.blue() / 255.0 - luma) / (2 * (1 - kb));
            const double cr = (c.red() / 255.0 - luma) / (2 * (1 - kr));
            const int x = i % 5 * tileWidth + tileWidth / 2, y = i / 5 * tileHeight + tileHeight / 2;
            EXPECT_NEAR(level(0, x, y), 16 + 219 * luma, 2.5);
            EXPECT_NEAR(level(1, x / 2, y / 2), 128 + 224 * cb, 2.5);
            EXPECT_NEAR(level(2, x / 2, y / 2), 128 + 224 * cr, 2.5);
        }
    }
}

TEST(MovieWriting, picturesConvertedAheadOnSeveralThreadsEncodeAsThePicturesDo) {
    QTemporaryDir folder;
    const QString path = folder.filePath("ahead.mp4");
    const MovieWriterSettings settings = smallSettings(VideoEncoding::Codec::h264, false);
    std::vector<EncoderPicture> pictures(frameCount);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t)
            threads.emplace_back([&, t] {
                for (int n = t; n < frameCount; n += 3)
                    pictures[std::size_t(n)] =
                        EncoderPicture::convert(framePicture(n), settings.video).value();
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    auto writer = MovieWriter::create(path, settings);
    ASSERT_TRUE(writer);
    // Pictures converted for another size, or none, are refused and leave the movie as it was.
    VideoEncoding other = settings.video;
    other.width = 2 * width;
    EXPECT_FALSE(
        (*writer)->appendPicture(EncoderPicture::convert(framePicture(0), other).value(), MediaTime()));
    EXPECT_FALSE((*writer)->appendPicture(EncoderPicture(), MediaTime()));
    EXPECT_FALSE(EncoderPicture::convert(QImage(), settings.video));
    for (int n = 0; n < frameCount; ++n)
        ASSERT_TRUE((*writer)->appendPicture(pictures[std::size_t(n)], MediaTime::ofFrame(n, frameRate)));
    ASSERT_TRUE((*writer)->finish());

    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    for (int n = 0; n < frameCount; ++n) {
        auto frame = (*reader)->nextFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ((*frame)->mediaTime(), MediaTime::ofFrame(n, frameRate));
        expectColourNear((*frame)->image.pixel(120, 72), frameColour(n));
        expectColourNear((*frame)->image.pixel(30, 20), Qt::white);
    }
}

// The encoder's threads follow the cores the process may run on (a CPU set or taskset), not the
// machine's: beyond them, threads only wait for one another and hold frames of their own.
TEST(MovieWriting, encoderThreadsFollowTheCoresTheProcessMayRunOn) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE && cores.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) cores.push_back(cpu);
    const auto runOn = [](std::span<const int> some) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : some)
            CPU_SET(cpu, &set);
        return sched_setaffinity(0, sizeof set, &set) == 0;
    };
    const VideoEncoding chosen; // encoderThreads 0: the writer decides
    // (cores the thread may run on, frame threads expected)
    std::vector<std::pair<std::size_t, int>> cases{{1, 1}};
    if (cores.size() > 1) cases.emplace_back(2, 3);
    for (const auto& [count, expected] : cases) {
        ASSERT_TRUE(runOn(std::span(cores).first(count)));
        EXPECT_EQ(MovieWriter::encoderThreads(chosen), expected) << count << " cores";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(MovieWriter::encoderThreads(chosen), std::clamp(CPU_COUNT(&allowed) * 3 / 2, 1, 24));
    // A count given is kept, up to 24.
    VideoEncoding given;
    given.encoderThreads = 5;
    EXPECT_EQ(MovieWriter::encoderThreads(given), 5);
    given.encoderThreads = 100;
    EXPECT_EQ(MovieWriter::encoderThreads(given), 24);
}

class MovieReading : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        path = folder->filePath("reading.mov");
        MovieWriterSettings settings = smallSettings(VideoEncoding::Codec::h264, true);
        settings.container = MovieContainer::quickTime;
        settings.video.maxKeyFrameInterval = 4; // key frames at 0, 4 and 8, with reordered frames between
        writeMovie(path, settings);
        // Forward-predicted frames only, as recordings are: the reader knows where the next frame
        // starts from a frame's duration.
        forwardPath = folder->filePath("forward.mov");
        settings.video.allowFrameReordering = false;
        writeMovie(forwardPath, settings);
    }
    static void TearDownTestSuite() { delete folder; }
    static inline QTemporaryDir* folder = nullptr;
    static inline QString path, forwardPath;
};

TEST_F(MovieReading, frameAtGivesThePictureShownAtAnyTimeInAnyOrder) {
    for (const QString& movie : {path, forwardPath}) {
        SCOPED_TRACE(movie.toStdString());
        auto reader = VideoFrameReader::open(movie);
        ASSERT_TRUE(reader);
        // (requested seconds, frame expected): frame boundaries, mid-frame times, a time a hair
        // before a frame's start, backwards jumps, jumps over key frames, forward one frame at a
        // time, the same frame again, before the start and after the end.
        const std::vector<std::pair<double, int>> cases{
            {0.0, 0},  {0.02, 0}, {1 / 30.0, 1}, {0.05, 1},   {0.2, 6},  {0.1, 3},      {0.299, 8},
            {0.3, 9},  {5.0, 9},  {0.034, 1},    {0.0334, 1}, {-1.0, 0}, {0.15, 4},     {0.16, 4},
            {0.17, 5}, {0.14, 4}, {0.265, 7},    {0.27, 8},   {0.1, 3},  {2 / 30.0, 2}, {3 / 30.0 - 1e-6, 2},
            {0.1, 3},  {0.11, 3}, {4 / 30.0, 4}};
        for (const auto& [seconds, expected] : cases) {
            auto frame = (*reader)->frameAt(seconds);
            ASSERT_TRUE(frame) << frame.error().message.toStdString();
            EXPECT_EQ(frame->mediaTime(), MediaTime::ofFrame(expected, frameRate)) << "at " << seconds;
            expectColourNear(frame->image.pixel(120, 72), frameColour(expected));
        }
        // After frameAt, nextFrame goes on from the frame returned.
        ASSERT_TRUE((*reader)->frameAt(0.1));
        auto next = (*reader)->nextFrame();
        ASSERT_TRUE(next && *next);
        EXPECT_EQ((*next)->mediaTime(), MediaTime::ofFrame(4, frameRate));
    }
}

TEST_F(MovieReading, aDecodedPictureConvertsLaterOnAnotherThreadAsFrameAtGivesIt) {
    auto frames = VideoFrameReader::open(path);
    auto pictures = VideoFrameReader::open(path);
    ASSERT_TRUE(frames && pictures);
    // Pictures kept while the reader decodes on, seeks back and forth, and then converted
    // elsewhere once the reader (and its decoder) is gone: each is still its own frame, pixel for
    // pixel.
    const double times[] = {0.0, 0.05, 0.2, 0.1, 0.3};
    std::vector<DecodedPicture> kept;
    for (double t : times) {
        auto picture = (*pictures)->pictureAt(t);
        ASSERT_TRUE(picture) << picture.error().message.toStdString();
        kept.push_back(*picture);
    }
    pictures->reset();
    std::vector<QImage> converted(kept.size());
    std::thread([&] {
        for (std::size_t i = 0; i < kept.size(); ++i)
            converted[i] = kept[i].image();
    }).join();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto frame = (*frames)->frameAt(times[i]);
        ASSERT_TRUE(frame);
        EXPECT_EQ(converted[i], frame->image) << "at " << times[i];
        EXPECT_EQ(kept[i].image(), converted[i]) << "converted once";
    }
}

TEST(MovieSeeking, aPictureNoLongerWantedStopsDecodingAndALaterTimeAheadGoesOnFromThere) {
    // Forward-predicted frames only, as recordings are: key frames at 0, 4 and 8.
    QTemporaryDir folder;
    const QString path = folder.filePath("forward.mov");
    MovieWriterSettings settings = smallSettings(VideoEncoding::Codec::h264, false);
    settings.container = MovieContainer::quickTime;
    settings.video.maxKeyFrameInterval = 4;
    settings.video.allowFrameReordering = false;
    writeMovie(path, settings);
    auto reader = VideoFrameReader::open(path);
    auto plain = VideoFrameReader::open(path);
    ASSERT_TRUE(reader && plain);
    // The stop check is asked once per frame decoded: it counts them.
    int decoded = 0;
    const auto counting = [&] { return ++decoded, false; };
    const auto at = [](int frame) { return MediaTime::ofFrame(frame, frameRate).seconds(); };

    // Frame 3 asked for, given up after two frames.
    ASSERT_TRUE((*reader)->pictureAt(at(3), [&] { return ++decoded >= 2; }));
    EXPECT_EQ(decoded, 2);
    // Asked again, and then frame 3's neighbour: decoding goes on from where it stopped, not from
    // the key frame, and gives the frame a fresh reader gives. (frame expected, frames decoded)
    // A key frame ahead is sought; a time behind goes back to its key frame.
    for (const auto& [frame, frames] :
         std::vector<std::pair<int, int>>{{3, 2}, {3, 0}, {4, 1}, {6, 2}, {1, 2}}) {
        decoded = 0;
        auto picture = (*reader)->pictureAt(at(frame), counting);
        ASSERT_TRUE(picture && !picture->isNull());
        EXPECT_EQ(decoded, frames) << "frame " << frame;
        auto reference = (*plain)->frameAt(at(frame));
        ASSERT_TRUE(reference);
        EXPECT_EQ(picture->image(), reference->image) << "frame " << frame;
    }
}

// The address ranges of the process's mappings that hold no file and can be read or written, by
// start. A range reserved without access holds no picture: allocators keep such reserves and
// carve them up as they grow (the address sanitizer's allocator reserves terabytes so), which
// gives the rest of the reserve a new start.
std::map<std::uintptr_t, std::uintptr_t> anonymousMappings() {
    std::map<std::uintptr_t, std::uintptr_t> ranges;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device, inode, name;
        fields >> range >> permissions >> offset >> device >> inode >> name;
        const auto dash = range.find('-');
        if (!name.empty() || dash == std::string::npos || permissions.starts_with("---")) continue;
        ranges[std::stoull(range.substr(0, dash), nullptr, 16)] =
            std::stoull(range.substr(dash + 1), nullptr, 16);
    }
    return ranges;
}

// The decoder's pictures are laid out in memory kept for them: each plane's block is the plane's
// size and a little more, not a size made of whatever an alignment table held beyond its set part.
TEST_F(MovieReading, decodedPicturesTakeTheAddressSpaceTheirPlanesNeed) {
    ASSERT_TRUE(VideoFrameReader::open(path).value()->nextFrame()); // libraries and threads started
    const auto before = anonymousMappings();
    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    for (int n = 0; n < frameCount; ++n)
        ASSERT_TRUE((*reader)->nextFrame());
    for (const auto& [start, end] : anonymousMappings())
        EXPECT_TRUE(before.contains(start) || end - start < (std::uintptr_t(256) << 20))
            << std::hex << start << "-" << end;
}

TEST_F(MovieReading, frameAtWithToleranceAcceptsANearbyFrame) {
    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    auto frame = (*reader)->frameAt(0.2, 0.1);
    ASSERT_TRUE(frame);
    EXPECT_LE(std::abs(frame->time - 0.2), 0.1 + 1e-9);
    auto exact = (*reader)->frameAt(MediaTime::fromSeconds(0.2));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->mediaTime(), MediaTime::ofFrame(6, frameRate));
}

TEST_F(MovieReading, picturesFitTheMaximumSizeAndAreNeverEnlarged) {
    struct Case {
        QSize maximum;
        QSize expected;
    };
    for (const Case& c : {Case{QSize(80, 80), QSize(80, 48)}, Case{QSize(640, 640), QSize(width, height)},
                          Case{QSize(), QSize(width, height)}, Case{QSize(160, 48), QSize(80, 48)}}) {
        auto reader = VideoFrameReader::open(path, {.maximumSize = c.maximum});
        ASSERT_TRUE(reader);
        EXPECT_EQ((*reader)->outputSize(), c.expected);
        auto frame = (*reader)->frameAt(0.5);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->image.size(), c.expected);
        expectColourNear(frame->image.pixel(c.expected.width() * 3 / 4, c.expected.height() * 3 / 4),
                         frameColour(9));
    }
}

double rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

TEST_F(MovieReading, soundDecodesToFloatBlocksAtTheRateAskedFor) {
    auto reader = AudioReader::open(
        path, {.sampleRate = 16000, .channelCount = 1, .tracks = {}, .framesPerBlock = 800});
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    EXPECT_EQ((*reader)->trackCount(), 1);
    std::vector<float> all;
    std::int64_t expectedFirst = 0;
    while (true) {
        auto block = (*reader)->nextBlock();
        ASSERT_TRUE(block) << block.error().message.toStdString();
        if (!*block) break;
        EXPECT_EQ((*block)->sampleRate, 16000);
        EXPECT_EQ((*block)->channelCount, 1);
        EXPECT_EQ((*block)->firstFrame, expectedFirst);
        EXPECT_LE((*block)->frameCount(), 800);
        expectedFirst += (*block)->frameCount();
        all.insert(all.end(), (*block)->samples.begin(), (*block)->samples.end());
    }
    EXPECT_NEAR(double(all.size()) / 16000, frameCount / frameRate, 0.03);
    // A tone at half scale: RMS 0.5 / √2, away from the encoder's fade-in and the end.
    const std::vector<float> middle(all.begin() + 800, all.end() - 800);
    EXPECT_NEAR(rms(middle), 0.5 / std::sqrt(2.0), 0.04);
}

TEST_F(MovieReading, aPlaylistNamedLikeAMovieIsNotFollowedToOtherFiles) {
    // Each names the real movie beside it; read as what it claims to be it would open that file.
    const QByteArray playlists[] = {
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + QFile::encodeName(path) +
            "\n#EXT-X-ENDLIST\n",
        "ffconcat version 1.0\nfile reading.mov\n",
    };
    for (const QByteArray& playlist : playlists) {
        const QString disguised = folder->filePath("recording.mov");
        QFile file(disguised);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(playlist);
        file.close();
        EXPECT_FALSE(MovieAsset::open(disguised)) << playlist.constData();
        EXPECT_FALSE(VideoFrameReader::open(disguised)) << playlist.constData();
        EXPECT_FALSE(AudioReader::open(disguised)) << playlist.constData();
    }
    EXPECT_TRUE(MovieAsset::open(path)); // the movie itself still opens
}

TEST(MovieAudioMixing, tracksAreMixedAndChosenAndALateTrackStartsWithSilence) {
    QTemporaryDir folder;
    const QString path = folder.filePath("two-tracks.mov");
    // Track 0: 1 s of 440 Hz from the start; track 1: 0.5 s of 1 kHz starting at 0.5 s.
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=48000", "-itsoffset",
                   "0.5", "-f", "lavfi", "-i", "sine=frequency=1000:duration=0.5:sample_rate=44100", "-map",
                   "0", "-map", "1", "-c:a", "aac", path}));
    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->audioTracks().size(), 2u);
    EXPECT_TRUE(asset->videoTracks().empty());

    auto readAll = [&](std::vector<int> tracks) {
        auto reader = AudioReader::open(
            path, {.sampleRate = 16000, .channelCount = 1, .tracks = tracks, .framesPerBlock = 4096});
        EXPECT_TRUE(reader);
        std::vector<float> all;
        while (auto block = (*reader)->nextBlock()) {
            if (!*block) break;
            all.insert(all.end(), (*block)->samples.begin(), (*block)->samples.end());
        }
        return all;
    };
    const auto first = readAll({0});
    const auto second = readAll({1});
    const auto both = readAll({});
    EXPECT_NEAR(first.size() / 16000.0, 1.0, 0.03);
    EXPECT_NEAR(second.size() / 16000.0, 1.0, 0.03); // 0.5 s of silence, then 0.5 s of tone
    EXPECT_NEAR(both.size() / 16000.0, 1.0, 0.03);
    const auto window = [](const std::vector<float>& s, double from, double to) {
        return std::vector<float>(s.begin() + std::ptrdiff_t(from * 16000),
                                  s.begin() + std::ptrdiff_t(to * 16000));
    };
    EXPECT_LT(rms(window(second, 0.05, 0.45)), 0.01);
    EXPECT_GT(rms(window(second, 0.6, 0.9)), 0.05);
    // The mix is the sum of the two tracks.
    const auto mixed = window(both, 0.6, 0.9), a = window(first, 0.6, 0.9), b = window(second, 0.6, 0.9);
    double largest = 0;
    for (std::size_t i = 0; i < mixed.size(); ++i)
        largest = std::max(largest, std::abs(double(mixed[i]) - a[i] - b[i]));
    EXPECT_LT(largest, 1e-4);
}

TEST(MovieAudioSeeking, aSeekGivesTheSamplesReadingOnFromTheStartGivesThere) {
    QTemporaryDir folder;
    const QString path = folder.filePath("seeking.mov");
    // Track 0: 3 s of a rising tone; track 1: 1 s of 1 kHz at 44.1 kHz from 1.5 s.
    ASSERT_TRUE(
        runFfmpeg({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*(200+100*t)*t):d=3:s=48000", "-itsoffset",
                   "1.5", "-f", "lavfi", "-i", "sine=frequency=1000:duration=1:sample_rate=44100", "-map",
                   "0", "-map", "1", "-c:a", "aac", path}));
    const AudioReaderSettings settings{
        .sampleRate = 48000, .channelCount = 2, .tracks = {}, .framesPerBlock = 1000};
    auto whole = AudioReader::open(path, settings);
    ASSERT_TRUE(whole);
    std::vector<float> all;
    while (auto block = (*whole)->nextBlock()) {
        if (!*block) break;
        all.insert(all.end(), (*block)->samples.begin(), (*block)->samples.end());
    }
    auto reader = AudioReader::open(path, settings);
    ASSERT_TRUE(reader);
    for (const double at : {2.0, 0.7, 1.3, 0.0, 0.2, 2.9}) { // forward, back, from the start
        SCOPED_TRACE(at);
        ASSERT_TRUE((*reader)->seek(at));
        std::vector<float> heard;
        while (heard.size() < 2 * 4800) {
            auto block = (*reader)->nextBlock();
            ASSERT_TRUE(block);
            if (!*block) break;
            if (heard.empty()) {
                EXPECT_EQ((*block)->firstFrame, std::llround(at * 48000));
            }
            heard.insert(heard.end(), (*block)->samples.begin(), (*block)->samples.end());
        }
        const auto begin = std::size_t(std::llround(at * 48000)) * 2;
        const std::size_t count = std::min({heard.size(), std::size_t(2 * 4800), all.size() - begin});
        EXPECT_GE(count, std::min(std::size_t(2 * 4800), all.size() - begin));
        double largest = 0;
        for (std::size_t i = 0; i < count; ++i)
            largest = std::max(largest, std::abs(double(heard[i]) - all[begin + i]));
        EXPECT_LT(largest, 0.02); // within a sample of the 1 kHz tone where it is resampled
    }
    ASSERT_TRUE((*reader)->seek(10)); // past the end: nothing more
    auto past = (*reader)->nextBlock();
    ASSERT_TRUE(past);
    EXPECT_FALSE(*past);
}

// Pictures are converted in slices on several threads, on the way in and on the way out: every
// slice keeps the movie's colour matrix, so saturated colours come back as they went in from
// the top of a tall picture to its bottom, in both matrices.
TEST(MovieColours, saturatedColoursSurviveInEverySliceOfATallPicture) {
    const QColor bands[] = {QColor(230, 20, 20),  QColor(20, 200, 40), QColor(30, 40, 220),
                            QColor(240, 160, 20), QColor(20, 20, 20),  QColor(235, 235, 235)};
    constexpr int bandHeight = 96, pictureWidth = 192;
    const int pictureHeight = bandHeight * int(std::size(bands));
    QImage picture(pictureWidth, pictureHeight, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&picture);
        for (int i = 0; i < int(std::size(bands)); ++i)
            painter.fillRect(0, i * bandHeight, pictureWidth, bandHeight, bands[i]);
    }
    for (const bool bt709 : {true, false}) {
        SCOPED_TRACE(bt709 ? "BT.709" : "BT.601");
        QTemporaryDir folder;
        const QString path = folder.filePath("bands.mp4");
        MovieWriterSettings settings;
        settings.video.width = pictureWidth;
        settings.video.height = pictureHeight;
        settings.video.frameRate = frameRate;
        settings.video.bt709Colour = bt709;
        {
            auto writer = MovieWriter::create(path, settings);
            ASSERT_TRUE(writer) << writer.error().message.toStdString();
            for (int n = 0; n < 3; ++n)
                ASSERT_TRUE((*writer)->appendPicture(picture, MediaTime::ofFrame(n, frameRate)));
            ASSERT_TRUE((*writer)->finish());
        }
        auto reader = VideoFrameReader::open(path);
        ASSERT_TRUE(reader);
        auto frame = (*reader)->frameAt(1 / frameRate);
        ASSERT_TRUE(frame);
        for (int i = 0; i < int(std::size(bands)); ++i)
            for (const int x : {8, pictureWidth / 2, pictureWidth - 8}) {
                SCOPED_TRACE(testing::Message() << "band " << i << " at x " << x);
                expectColourNear(frame->image.pixel(x, i * bandHeight + bandHeight / 2), bands[i], 6);
            }
    }
}

TEST(MovieRotation, theDisplayMatrixTurnsTheTrackAndItsPictures) {
    QTemporaryDir folder;
    const QString plain = folder.filePath("plain.mov");
    const QString turned = folder.filePath("turned.mov");
    writeMovie(plain, smallSettings(VideoEncoding::Codec::h264, false));
    // This tool's "rotate" tag counts counter-clockwise: 270 is a quarter turn clockwise.
    ASSERT_TRUE(runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=270", turned}));

    auto asset = MovieAsset::open(turned);
    ASSERT_TRUE(asset);
    const VideoTrackInfo& video = asset->videoTracks().at(0);
    EXPECT_EQ(video.size, QSize(width, height));
    EXPECT_NEAR(video.rotation, 90, 1e-6);
    EXPECT_EQ(video.displaySize(), QSize(height, width));

    auto reader = VideoFrameReader::open(turned, {.maximumSize = QSize(48, 48)});
    ASSERT_TRUE(reader);
    auto frame = (*reader)->frameAt(0.0);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->image.size(), QSize(height, width).scaled(48, 48, Qt::KeepAspectRatio));
    // Turned a quarter clockwise: the white top-left quadrant is now at the top right.
    expectColourNear(frame->image.pixel(frame->image.width() - 6, 6), Qt::white);
    expectColourNear(frame->image.pixel(6, 6), frameColour(0));

    auto unturned = VideoFrameReader::open(turned, {.maximumSize = {}, .appliesPreferredTransform = false});
    ASSERT_TRUE(unturned);
    auto raw = (*unturned)->frameAt(0.0);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->image.size(), QSize(width, height));
}

// A track header may ask for any linear map: one that stretches a small movie thousands of times
// (or skews it) is no turn a movie uses and is ignored, so reading costs what the movie holds.
TEST(MovieRotation, aDisplayMatrixNoMovieUsesIsIgnored) {
    QTemporaryDir folder;
    const QString plain = folder.filePath("plain.mov");
    writeMovie(plain, smallSettings(VideoEncoding::Codec::h264, false));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const qsizetype header = bytes.indexOf("tkhd");
    ASSERT_GT(header, 0);
    // The matrix (a b u c d v x y w, 16.16 fixed point) after the version's times and fields.
    const qsizetype matrix = header + (bytes.at(header + 4) == 1 ? 56 : 44);
    const auto patched = [&](const char* name, std::array<qint32, 4> abcd) {
        QByteArray changed = bytes;
        const int slots[] = {0, 1, 3, 4};
        for (int i = 0; i < 4; ++i)
            qToBigEndian(abcd[std::size_t(i)], changed.data() + matrix + 4 * slots[i]);
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(changed);
        return path;
    };
    constexpr qint32 one = 0x10000;
    for (const QString& path : {patched("stretched.mov", {16384 * one, 0, 0, 16384 * one}),
                                patched("skewed.mov", {one, one, 0, one})}) {
        SCOPED_TRACE(path.toStdString());
        auto asset = MovieAsset::open(path);
        ASSERT_TRUE(asset);
        const VideoTrackInfo& video = asset->videoTracks().at(0);
        EXPECT_EQ(video.displaySize(), QSize(width, height));
        EXPECT_EQ(video.rotation, 0);
        auto reader = VideoFrameReader::open(path, {.maximumSize = {}});
        ASSERT_TRUE(reader);
        auto frame = (*reader)->frameAt(0.0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->image.size(), QSize(width, height));
    }
    // A quarter turn written the same way is one movies use, and is kept.
    auto turned = MovieAsset::open(patched("turned.mov", {0, one, -one, 0}));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->videoTracks().at(0).displaySize(), QSize(height, width));

    // So is a turn that also enlarges four times; its pictures are turned but made no larger than
    // the movie stores, and no larger than a size asked for, where the white top-left quadrant
    // shows at the top right.
    const QString enlarged = patched("enlarged.mov", {0, 4 * one, -4 * one, 0});
    for (const QSize limit : {QSize(), QSize(48, 48)}) {
        SCOPED_TRACE(limit.width());
        const QSize expected =
            limit.isEmpty() ? QSize(height, width) : QSize(height, width).scaled(limit, Qt::KeepAspectRatio);
        auto reader = VideoFrameReader::open(enlarged, {.maximumSize = limit});
        ASSERT_TRUE(reader);
        EXPECT_EQ((*reader)->outputSize(), expected);
        auto frame = (*reader)->frameAt(0.0);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->image.size(), expected);
        expectColourNear(frame->image.pixel(frame->image.width() - 6, 6), Qt::white);
        expectColourNear(frame->image.pixel(6, 6), frameColour(0));
        auto generator = MovieImageGenerator::open(enlarged, {.maximumSize = limit});
        ASSERT_TRUE(generator);
        auto still = (*generator)->imageAt(0.0);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->image.size(), expected);
    }
}

TEST(MovieChapters, chaptersBecomeTheMoviesChapterTrack) {
    QTemporaryDir folder;
    const QString path = folder.filePath("chapters.mp4");
    MovieWriterSettings settings = smallSettings(VideoEncoding::Codec::h264, false);
    settings.chapters = {{QStringLiteral("Introduction"), MediaTime(0), MediaTime(100)},
                         {QStringLiteral("Zweiter Teil — ünïcode"), MediaTime(100), MediaTime(200)},
                         {QStringLiteral("Empty"), MediaTime(200), MediaTime(200)}};
    writeMovie(path, settings);
    const QJsonArray chapters = probe(path, {"-show_chapters"})["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[0].toObject()["tags"].toObject()["title"].toString(), "Introduction");
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(),
              QStringLiteral("Zweiter Teil — ünïcode"));
    EXPECT_NEAR(chapters[1].toObject()["start_time"].toString().toDouble(), 100 / 600.0, 0.002);
    // The chapter list is a text track besides the video.
    const QJsonArray streams = probe(path, {"-show_streams"})["streams"].toArray();
    bool hasText = false;
    for (const auto& stream : streams)
        hasText |= stream.toObject()["codec_type"].toString() == "data" ||
                   stream.toObject()["codec_type"].toString() == "subtitle";
    EXPECT_TRUE(hasText);
}

// Sound given far ahead of the pictures, in one piece longer than the writer keeps waiting, comes
// out whole and in place; a writer cancelled with sound still waiting stops and leaves no file.
TEST(MovieWriting, soundGivenAheadLinesUpAndCancellingDropsIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath("ahead.mp4");
    auto writer = MovieWriter::create(path, smallSettings(VideoEncoding::Codec::h264, true));
    ASSERT_TRUE(writer);
    // Three seconds: silence, then from 1.5 s on a tone at half scale.
    std::vector<float> sound = sine(3 * 48000, 2, 0.5);
    std::fill(sound.begin(), sound.begin() + 2 * 72000, 0.0f);
    ASSERT_TRUE((*writer)->appendPicture(framePicture(0), MediaTime(0)));
    ASSERT_TRUE((*writer)->appendSound(sound));
    for (int n = 1; n < 3 * int(frameRate); ++n)
        ASSERT_TRUE((*writer)->appendPicture(framePicture(n % frameCount), MediaTime::ofFrame(n, frameRate)));
    ASSERT_TRUE((*writer)->finish());

    auto reader = AudioReader::open(
        path, {.sampleRate = 48000, .channelCount = 1, .tracks = {}, .framesPerBlock = 4800});
    ASSERT_TRUE(reader) << reader.error().message.toStdString();
    std::vector<float> all;
    while (true) {
        auto block = (*reader)->nextBlock();
        ASSERT_TRUE(block) << block.error().message.toStdString();
        if (!*block) break;
        all.insert(all.end(), (*block)->samples.begin(), (*block)->samples.end());
    }
    EXPECT_NEAR(double(all.size()) / 48000, 3.0, 0.03);
    ASSERT_GE(all.size(), std::size_t(3 * 48000 - 1000));
    const auto between = [&](double from, double to) {
        return rms(std::vector<float>(all.begin() + std::ptrdiff_t(from * 48000),
                                      all.begin() + std::ptrdiff_t(to * 48000)));
    };
    EXPECT_LT(between(0.1, 1.4), 0.01);
    EXPECT_NEAR(between(1.6, 2.9), 0.5 / std::sqrt(2.0), 0.04);

    const QString cancelled = folder.filePath("cancelled.mp4");
    auto cancelling = MovieWriter::create(cancelled, smallSettings(VideoEncoding::Codec::h264, true));
    ASSERT_TRUE(cancelling);
    ASSERT_TRUE((*cancelling)->appendPicture(framePicture(0), MediaTime(0)));
    ASSERT_TRUE((*cancelling)->appendSound(sine(10 * 48000, 2, 0.5)));
    (*cancelling)->cancel();
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_FALSE((*cancelling)->appendSound(sound));
}

TEST(MovieErrors, failuresAreSentencesNamingTheFile) {
    QTemporaryDir folder;
    // Nothing written: a clear error and no file left behind.
    const QString empty = folder.filePath("empty.mp4");
    {
        auto writer = MovieWriter::create(empty, smallSettings(VideoEncoding::Codec::h264, true));
        ASSERT_TRUE(writer);
        auto finished = (*writer)->finish();
        ASSERT_FALSE(finished);
        EXPECT_TRUE(finished.error().message.contains("empty.mp4"));
        EXPECT_TRUE(finished.error().message.contains("no pictures"));
    }
    EXPECT_FALSE(QFile::exists(empty));

    // Impossible sizes are refused before a file is made.
    MovieWriterSettings odd = smallSettings(VideoEncoding::Codec::h264, false);
    odd.video.width = 161;
    EXPECT_FALSE(MovieWriter::create(folder.filePath("odd.mp4"), odd));
    EXPECT_FALSE(QFile::exists(folder.filePath("odd.mp4")));

    // Pictures out of order, and sound for a movie without sound, are refused.
    const QString ordered = folder.filePath("ordered.mp4");
    auto writer = MovieWriter::create(ordered, smallSettings(VideoEncoding::Codec::h264, false));
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->appendPicture(framePicture(0), MediaTime(20)));
    EXPECT_FALSE((*writer)->appendPicture(framePicture(1), MediaTime(20)));
    const std::vector<float> sound(64, 0.0f);
    EXPECT_FALSE((*writer)->appendSound(sound));
    EXPECT_TRUE((*writer)->finish());

    // Cancelling removes the file.
    const QString cancelled = folder.filePath("cancelled.mov");
    auto cancelling = MovieWriter::create(cancelled, smallSettings(VideoEncoding::Codec::h264, false));
    ASSERT_TRUE(cancelling);
    ASSERT_TRUE((*cancelling)->appendPicture(framePicture(0), MediaTime(0)));
    (*cancelling)->cancel();
    EXPECT_FALSE(QFile::exists(cancelled));

    // Reading what is missing or not a movie.
    auto missing = MovieAsset::open(folder.filePath("missing.mov"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.contains("missing.mov"));
    QFile text(folder.filePath("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("these are not the bytes of a movie");
    text.close();
    auto notMovie = VideoFrameReader::open(text.fileName());
    ASSERT_FALSE(notMovie);
    EXPECT_TRUE(notMovie.error().message.contains("notes.mov"));
    // A file name that looks like another protocol is still a file.
    auto protocol = MovieAsset::open(QStringLiteral("pipe:0"));
    EXPECT_FALSE(protocol);
    // Sound-only movies have no pictures to read.
    auto silentReader = AudioReader::open(ordered);
    ASSERT_TRUE(silentReader);
    EXPECT_EQ((*silentReader)->trackCount(), 0);
    auto end = (*silentReader)->nextBlock();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());
}

TEST(MediaTimeTest, convertsSecondsAtSixHundredTicks) {
    EXPECT_EQ(MediaTime::fromSeconds(1.0).value, 600);
    EXPECT_EQ(MediaTime::fromSeconds(0.75).value, 450);
    EXPECT_EQ(MediaTime::fromSeconds(1 / 60.0).value, 10);
    EXPECT_EQ(MediaTime::fromSeconds(0.0009).value, 1); // nearest tick
    EXPECT_EQ(MediaTime::fromSeconds(-0.5).value, -300);
    EXPECT_EQ(MediaTime::fromSeconds(std::nan("")).value, 0);
    EXPECT_DOUBLE_EQ(MediaTime(450).seconds(), 0.75);
    EXPECT_EQ(MediaTime::ofFrame(7, 30), MediaTime(140));
    EXPECT_LT(MediaTime(1), MediaTime(2));
    EXPECT_EQ(MediaTime(5) + MediaTime(7), MediaTime(12));
}

} // namespace
