#include "model/SampleProject.h"

#include "model/ProjectLibrary.h"
#include "support/QuickSample.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QThread>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace nembor {
namespace {

using Stop = SampleProject::Stop;

// Small movies of the same package, so that a build takes a moment.
SampleProject::Options quickOptions(const QTemporaryDir& root) {
    return test::quickSampleOptions(root.path(), 1.0);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What FFmpeg's own probe says of a movie's first video stream.
QJsonObject probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
         QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_name,width,height,nb_read_frames,avg_frame_rate:format=format_name"),
         QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return {};
    const QJsonObject all = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    QJsonObject stream = all.value(QStringLiteral("streams")).toArray().at(0).toObject();
    stream.insert(QStringLiteral("format_name"),
                  all.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")));
    return stream;
}

TEST(SampleProject, BuildsAPackageThatFFmpegOpens) {
    QTemporaryDir root;
    SampleProject::Options options = quickOptions(root);
    std::vector<double> progress;
    options.progress = [&](double f) { progress.push_back(f); };
    auto built = SampleProject::create(options);
    ASSERT_TRUE(built.has_value()) << built.error().message.toStdString();
    EXPECT_EQ(*built, root.filePath(QStringLiteral("Projects/Sample Project.kavrelnembor")));
    EXPECT_TRUE(QDir(options.stagingFolder).isEmpty());
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);

    const QDir package(*built);
    EXPECT_EQ(package.entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("camera.mov"), QStringLiteral("cursor-0.png"),
                           QStringLiteral("cursor-1.png"), QStringLiteral("pointer.json"),
                           QStringLiteral("project.json"), QStringLiteral("recording.mov"),
                           QStringLiteral("thumbnail.jpg")}));

    const QJsonObject screen = probe(package.filePath(QStringLiteral("recording.mov")));
    EXPECT_EQ(screen.value(QStringLiteral("codec_name")).toString(), QStringLiteral("hevc"));
    EXPECT_EQ(screen.value(QStringLiteral("width")).toInt(), 720);
    EXPECT_EQ(screen.value(QStringLiteral("height")).toInt(), 450);
    EXPECT_EQ(screen.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("60"));
    EXPECT_EQ(screen.value(QStringLiteral("avg_frame_rate")).toString(), QStringLiteral("60/1"));
    EXPECT_TRUE(screen.value(QStringLiteral("format_name")).toString().contains(QStringLiteral("mov")));
    const QJsonObject camera = probe(package.filePath(QStringLiteral("camera.mov")));
    EXPECT_EQ(camera.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(camera.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(camera.value(QStringLiteral("height")).toInt(), 180);
    EXPECT_EQ(camera.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("30"));

    const QImage thumbnail(package.filePath(QStringLiteral("thumbnail.jpg")));
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_LE(std::max(thumbnail.width(), thumbnail.height()), 640);

    auto project = ProjectLibrary::decode<Project>(readAll(package.filePath(QStringLiteral("project.json"))));
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->name, QStringLiteral("Sample Project"));
    EXPECT_EQ(project->sourceKind, Project::SourceKind::window);
    EXPECT_EQ(project->sourceName, QStringLiteral("Sample"));
    EXPECT_DOUBLE_EQ(project->duration, 1.0);
    EXPECT_EQ(project->pixelWidth, 720);
    EXPECT_EQ(project->pixelHeight, 450);
    EXPECT_EQ(project->cameraLead, 0.5);
    EXPECT_EQ(project->framesPerSecond, 60);
    EXPECT_FALSE(project->audioSources.has_value());

    auto log = ProjectLibrary::decode<PointerLog>(readAll(package.filePath(QStringLiteral("pointer.json"))));
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(*log, SampleProject::pointerLog(SampleProject::cursorPictures()));
    ASSERT_EQ(log->shapes.size(), 2u);
    for (const CursorShape& shape : log->shapes) {
        const QImage picture(package.filePath(shape.file));
        ASSERT_FALSE(picture.isNull()) << shape.file.toStdString();
        EXPECT_EQ(picture.width(), shape.width * 2);
        EXPECT_EQ(picture.height(), shape.height * 2);
    }

    // The library lists it.
    const auto items = ProjectLibrary::scan(options.projectsFolder);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].file->project, *project);

    // A second sample takes the next free name.
    options.progress = {};
    auto second = SampleProject::create(quickOptions(root));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, root.filePath(QStringLiteral("Projects/Sample Project 2.kavrelnembor")));
}

TEST(SampleProject, FullSizeRecordMatchesTheMovies) {
    const Project project = SampleProject::projectRecord(SampleProject::Options{});
    EXPECT_DOUBLE_EQ(project.duration, 9.0);
    EXPECT_EQ(project.pixelWidth, 2880);
    EXPECT_EQ(project.pixelHeight, 1800);
    EXPECT_DOUBLE_EQ(project.scale, 2.0);
    EXPECT_EQ(project.cameraLead, 0.5); // the 9.5 s camera starts half a second early
    EXPECT_EQ(project.created, wholeSecondUtc(project.created));
}

TEST(SampleProject, AFailedCameraMovieFailsTheSampleAndLeavesNoPackage) {
    QTemporaryDir root;
    SampleProject::Options options = quickOptions(root);
    options.screenFrames = 4;
    options.cameraLength = 0.01; // no camera frame: the movie cannot be written
    auto built = SampleProject::create(options);
    ASSERT_FALSE(built.has_value());
    EXPECT_FALSE(built.error().message.isEmpty());
    EXPECT_TRUE(QDir(options.stagingFolder).isEmpty());
    EXPECT_FALSE(QDir(options.projectsFolder).exists());
}

TEST(SampleProject, FailedMoveFallsBackToTheOwnFolderAndCancellingFails) {
    QTemporaryDir root;
    SampleProject::Options options = quickOptions(root);
    options.screenFrames = 2;
    options.cameraLength = 0.1;
    QFile blocker(options.projectsFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // the projects folder cannot be made
    auto built = SampleProject::create(options);
    ASSERT_TRUE(built.has_value()) << built.error().message.toStdString();
    EXPECT_EQ(*built, root.filePath(QStringLiteral("Own/Sample Project.kavrelnembor")));

    const std::atomic<bool> cancelled = true;
    options.cancelled = &cancelled;
    EXPECT_FALSE(SampleProject::create(options).has_value());
    EXPECT_TRUE(QDir(options.stagingFolder).isEmpty());
}

TEST(SampleProject, StartReportsBackOnTheMainThread) {
    QTemporaryDir root;
    SampleProject::Options options = quickOptions(root);
    options.screenFrames = 2;
    options.cameraLength = 0.1;
    QObject context;
    const QThread* main = QThread::currentThread();
    std::vector<double> progress;
    std::optional<std::expected<QString, SampleError>> result;
    SampleProject::start(
        &context, options,
        [&](double f) {
            EXPECT_EQ(QThread::currentThread(), main);
            progress.push_back(f);
        },
        [&](std::expected<QString, SampleError> r) {
            EXPECT_EQ(QThread::currentThread(), main);
            result = std::move(r);
        });
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(result->has_value()) << (*result).error().message.toStdString();
    EXPECT_TRUE(QFileInfo(**result).isDir());
    QCoreApplication::processEvents();
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(SampleProject, PointerTrack) {
    auto [samples, clicks] = SampleProject::pointerTrack();
    ASSERT_EQ(samples.size(), 1081u);
    EXPECT_EQ(samples.front(), (PointerSample{0, 0.5, 520.0 / 900}));
    EXPECT_EQ(samples.back(), (PointerSample{9.0, 1180.0 / 1440, 300.0 / 900}));
    // Still resting on the "New" button at 1.5 s; moving again after 1.8 s.
    EXPECT_EQ(samples[180], (PointerSample{1.5, 1112.0 / 1440, 130.0 / 900}));
    EXPECT_EQ(SampleProject::pointerPosition(1.8), QPointF(1112, 130));
    EXPECT_NE(SampleProject::pointerPosition(1.85), QPointF(1112, 130));
    EXPECT_EQ(SampleProject::pointerPosition(3.65), QPointF(470, 330));
    EXPECT_EQ(SampleProject::pointerPosition(-1), QPointF(720, 520));
    const std::vector<Click> expected{{1.45, 1112.0 / 1440, 130.0 / 900, Click::Button::left},
                                      {3.35, 470.0 / 1440, 330.0 / 900, Click::Button::left},
                                      {5.25, 1010.0 / 1440, 640.0 / 900, Click::Button::left},
                                      {6.95, 1212.0 / 1440, 130.0 / 900, Click::Button::left}};
    EXPECT_EQ(clicks, expected);
}

TEST(SampleProject, ShapeChangesAndKeys) {
    auto [samples, clicks] = SampleProject::pointerTrack();
    std::vector<std::pair<int, int>> changes;
    for (const auto& c : SampleProject::shapeChanges(samples)) {
        changes.emplace_back(int(std::lround(c.time * 120)), c.shape);
        EXPECT_DOUBLE_EQ(c.time, changes.back().first / 120.0);
    }
    const std::vector<std::pair<int, int>> expected{{30, 1},   {51, -1}, {119, 0},  {249, -1}, {506, 1},
                                                    {525, -1}, {723, 1}, {733, -1}, {783, 0},  {927, -1}};
    EXPECT_EQ(changes, expected);

    const auto keys = SampleProject::keyPresses();
    ASSERT_EQ(keys.size(), 12u);
    const double times[] = {1.78, 1.86, 1.97, 2.11, 2.19, 2.30, 2.44, 2.52, 2.63, 2.77, 2.85, 3.21};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_NEAR(keys[i].time, times[i], 1e-9) << i;
        const auto kind = i == 6    ? KeyPress::Kind::space
                          : i == 11 ? KeyPress::Kind::returnKey
                                    : KeyPress::Kind::letter;
        EXPECT_EQ(keys[i].kind, kind) << i;
    }

    // Without the I-beam picture the log keeps no shapes at all.
    auto pictures = SampleProject::cursorPictures();
    ASSERT_EQ(pictures.size(), 2u);
    pictures.pop_back();
    const PointerLog log = SampleProject::pointerLog(pictures);
    EXPECT_TRUE(log.shapes.empty());
    EXPECT_TRUE(log.shapeChanges.empty());
    EXPECT_EQ(log.samples.size(), 1081u);
    EXPECT_EQ(log.keys.size(), 12u);
    EXPECT_TRUE(log.shortcuts.empty());
    EXPECT_TRUE(log.scrolls.empty());
}

// The picture at a point of the screen, in points.
QRgb at(const QImage& frame, double x, double y, double pixelsPerPoint) {
    return frame.pixel(int(x * pixelsPerPoint), int(y * pixelsPerPoint));
}

TEST(SampleProject, ScreenFramesReactToTheScript) {
    constexpr double ppp = 1.0;
    const QImage base = SampleProject::makeScreenBase(ppp);
    ASSERT_EQ(base.size(), QSize(1440, 900));
    EXPECT_EQ(SampleProject::screenFrame(base, 0, ppp), base); // frame 0 is the base alone

    const QImage pressed = SampleProject::screenFrame(base, 1.5, ppp);
    const QImage released = SampleProject::screenFrame(base, 1.75, ppp);
    EXPECT_LT(qGray(at(pressed, 1075, 118, ppp)), qGray(at(base, 1075, 118, ppp)));
    EXPECT_EQ(at(released, 1075, 118, ppp), at(base, 1075, 118, ppp));

    // The popover: placeholder and caret at 1.66 s at half opacity; typed text at 2.5 s.
    const QImage opening = SampleProject::screenFrame(base, 1.66, ppp);
    const QImage open = SampleProject::screenFrame(base, 2.5, ppp);
    const QRgb field = at(open, 1130, 230, ppp);
    EXPECT_EQ(qGray(field), 247);
    auto warmth = [](QRgb c) { return qRed(c) - qBlue(c); };
    EXPECT_GT(warmth(at(open, 919, 216, ppp)), 150);   // the focus ring, fully shown
    EXPECT_GT(warmth(at(opening, 919, 216, ppp)), 60); // half shown
    EXPECT_LT(warmth(at(opening, 919, 216, ppp)), 150);
    EXPECT_GT(warmth(at(opening, 932, 216, ppp)), 40); // the caret at x = 931
    EXPECT_LT(warmth(at(base, 932, 216, ppp)), 5);

    // The first card takes the new name; selection rings from 5.25 s on.
    const QImage late = SampleProject::screenFrame(base, 6.0, ppp);
    EXPECT_NE(late.copy(408, 352, 224, 44), base.copy(408, 352, 224, 44));
    for (const QPointF ring : {QPointF(402, 320), QPointF(942, 660)}) {
        const QRgb c = at(late, ring.x(), ring.y(), ppp);
        EXPECT_GT(qRed(c), 200);
        EXPECT_LT(qBlue(c), 100);
    }
    EXPECT_EQ(at(SampleProject::screenFrame(base, 5.2, ppp), 942, 660, ppp), at(base, 942, 660, ppp));
    EXPECT_LT(qGray(at(SampleProject::screenFrame(base, 7.0, ppp), 1170, 118, ppp)),
              qGray(at(base, 1170, 118, ppp)));
    EXPECT_EQ(at(SampleProject::screenFrame(base, 7.25, ppp), 1170, 118, ppp), at(base, 1170, 118, ppp));

    test::savePicture(open, QStringLiteral("sample-screen-2.5s"));
    test::savePicture(late, QStringLiteral("sample-screen-6s"));
    test::savePicture(SampleProject::cameraFrame(0.65, 0.5), QStringLiteral("sample-camera"));
    test::savePicture(SampleProject::cursorPictures()[0].image, QStringLiteral("sample-cursor-hand"));
    test::savePicture(SampleProject::cursorPictures()[1].image, QStringLiteral("sample-cursor-beam"));
}

} // namespace
} // namespace nembor
