#include "render/RenderPlan.h"

#include "model/AudioAnalysis.h"
#include "render/RenderCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

namespace nembor {
namespace {

// What the stand-in audio operations were asked.
struct SoundCalls {
    static inline int events = 0;
    static inline bool clickSounds = false;
    static inline bool typingSounds = false;
    static inline std::optional<std::optional<AudioLevels>> microphone;
    static inline std::vector<double> speechArguments; // padding and merge gap of each call
    static inline int heardCalls = 0;
    static void reset() {
        events = heardCalls = 0, clickSounds = typingSounds = false, microphone.reset(),
        speechArguments.clear();
    }
};

RenderPlan::SoundServices recordingServices() {
    RenderPlan::SoundServices services;
    services.makeEvents = [](const PointerLog&, const EditMap&, bool clicks, bool typing) {
        ++SoundCalls::events;
        SoundCalls::clickSounds = clicks;
        SoundCalls::typingSounds = typing;
        SoundEvent event;
        event.time = 1.5;
        return std::vector<SoundEvent>{event};
    };
    services.voiceSettings = [](bool enhance, bool reduceNoise,
                                const std::optional<AudioLevels>& microphone) {
        SoundCalls::microphone = microphone;
        VoiceSettings voice;
        voice.enhance = enhance;
        voice.reduceNoise = reduceNoise;
        return voice;
    };
    services.speechRanges = [](const AudioLevels& levels, double padding, double mergeGap) {
        SoundCalls::speechArguments.insert(SoundCalls::speechArguments.end(), {padding, mergeGap});
        return std::vector<ClosedRange>{{0, 0.05 * double(levels.levels.size())}};
    };
    services.heardRanges = [](std::span<const ClosedRange> speech, const EditMap& edits) {
        ++SoundCalls::heardCalls;
        std::vector<ClosedRange> heard;
        for (const ClosedRange& r : speech)
            heard.push_back({r.lower + edits.intro, r.upper + edits.intro});
        return heard;
    };
    return services;
}

// A small project package: a 1920 × 1080 recording of 10 s, a pointer that moves left to right
// with a few clicks, and whatever files a test writes into the folder.
struct Package {
    QTemporaryDir dir;
    QString folder;
    Project project;
    PointerLog log;

    Package() {
        folder = dir.filePath(QStringLiteral("Team Demo.kavrelnembor"));
        QDir().mkpath(folder);
        project.name = QStringLiteral("Recording 1");
        project.duration = 10;
        project.pixelWidth = 1920;
        project.pixelHeight = 1080;
        project.scale = 2;
        for (int i = 0; i <= 100; ++i)
            log.samples.push_back({i * 0.1, 0.1 + 0.008 * i, 0.5});
        log.clicks = {{2.0, 0.26, 0.5}, {3.0, 0.34, 0.5}, {4.0, 0.42, 0.5}};
    }

    QString path(const QString& name) const { return QDir(folder).filePath(name); }

    void write(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void writePicture(const QString& name, int width, int height) const {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(path(name)));
    }

    void writeAnalysis(float microphoneLevel) const {
        AudioAnalysis analysis;
        analysis.mixed.levels = {-20, -20, -60};
        analysis.microphone = AudioLevels{};
        analysis.microphone->levels = {microphoneLevel, microphoneLevel};
        write(QStringLiteral("audio-levels.json"), compactJsonBytes(toJson(analysis)));
    }

    RenderPlan plan(const ProjectStyle& style, RenderCache* cache = nullptr, bool withFolder = true,
                    const RenderPlan::SoundServices& services = recordingServices()) const {
        return RenderPlan(project, log, style, withFolder ? std::optional(folder) : std::nullopt,
                          RenderPlan::Purpose::preview, 60, cache, services);
    }
};

std::vector<double> zoomedClicks(const RenderPlan& plan) {
    std::vector<double> times;
    for (const ZoomSegment& segment : plan.camera.segments)
        times.insert(times.end(), segment.clickTimes.begin(), segment.clickTimes.end());
    return times;
}

TEST(RenderPlan, CursorSmoothingChoosesTheTrack) {
    struct Case {
        double smoothing;
        std::optional<double> omega; // nothing: the raw track
    };
    const Case cases[] = {
        {0.5, 60 * std::sqrt(0.15)},
        {0.001, std::nullopt},
        {0, std::nullopt},
        {0.0011, 60 * std::pow(0.15, 0.0011)},
        {1, 9},
        {3, 9},
    };
    Package package;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        const std::optional<double> omega = RenderPlan::cursorOmega(c.smoothing);
        ASSERT_EQ(omega.has_value(), c.omega.has_value());
        if (omega) {
            EXPECT_NEAR(*omega, *c.omega, 1e-9);
        }

        ProjectStyle style;
        style.cursorSmoothing = c.smoothing;
        RenderCache cache;
        const RenderPlan plan = package.plan(style, &cache);
        const auto stored = cache.cursorTrack(omega.value_or(0), !omega);
        ASSERT_TRUE(stored);
        ASSERT_TRUE(plan.cursor);
        EXPECT_EQ(*plan.cursor, *stored);
        EXPECT_EQ(*plan.cursor, CursorTrack(package.log, omega.value_or(0), !omega, 10));
    }
    EXPECT_NEAR(*RenderPlan::cursorOmega(0.5), 23.24, 0.005);
}

TEST(RenderPlan, PresentZoomListReplacesAutomaticZooms) {
    Package package;
    ProjectStyle style;
    EXPECT_FALSE(package.plan(style).camera.segments.empty());
    style.zooms = std::vector<ZoomEdit>{};
    EXPECT_TRUE(package.plan(style).camera.segments.empty());
    style.zooms.reset();
    style.autoZoom = false;
    EXPECT_TRUE(package.plan(style).camera.segments.empty());
}

TEST(RenderPlan, ClicksAndShortcutsOnKeptRangeEdgesAreKept) {
    Package package;
    package.log.shortcuts = {ShortcutPress{}, ShortcutPress{}, ShortcutPress{}};
    for (int i = 0; i < 3; ++i)
        package.log.shortcuts[i].time = 2.0 + i;
    ProjectStyle style;
    // Kept: 0–2 and 4–10; the clicks at 2 and 4 sit on the edges, the one at 3 is cut out.
    style.edits.splits = {2, 4};
    style.edits.removed = {2};
    const RenderPlan plan = package.plan(style);
    EXPECT_EQ(zoomedClicks(plan), (std::vector<double>{2, 4}));
    ASSERT_EQ(plan.shortcuts.size(), 2u);
    EXPECT_EQ(plan.shortcuts[0].time, 2);
    EXPECT_EQ(plan.shortcuts[1].time, 4);

    style.showShortcuts = false;
    EXPECT_TRUE(package.plan(style).shortcuts.empty());
}

TEST(RenderPlan, TallOutputsAreReframedWithHalfDepthZooms) {
    Package package;
    ProjectStyle style;
    style.zoomDepth = 2.2;
    for (bool manual : {false, true}) {
        SCOPED_TRACE(manual);
        if (manual)
            style.zooms = std::vector<ZoomEdit>{{QUuid::createUuid(), 1, 3, std::nullopt, std::nullopt},
                                                {QUuid::createUuid(), 5, 7, 3.0, std::nullopt}};
        const std::vector<double> depths = manual ? std::vector<double>{2.2, 3.0} : std::vector<double>{2.2};

        style.destination = ExportDestination::youtube;
        const RenderPlan wide = package.plan(style);
        EXPECT_FALSE(wide.camera.framing);
        ASSERT_EQ(wide.camera.segments.size(), depths.size());
        for (std::size_t i = 0; i < depths.size(); ++i)
            EXPECT_NEAR(wide.camera.segments[i].scale, depths[i], 1e-12);

        style.destination = ExportDestination::shorts; // 1080 × 1920
        const RenderPlan tall = package.plan(style);
        ASSERT_TRUE(tall.camera.framing);
        EXPECT_GT(tall.camera.framing->baseScale, 1);
        EXPECT_TRUE(tall.camera.framing->followsZoom);
        ASSERT_EQ(tall.camera.segments.size(), depths.size());
        for (std::size_t i = 0; i < depths.size(); ++i)
            EXPECT_NEAR(tall.camera.segments[i].scale, (depths[i] - 1) * 0.5 + 1, 1e-12);

        // The version override wins over the destination.
        style.versionOverride = OutputPreset::landscape1080;
        EXPECT_FALSE(package.plan(style).camera.framing);
        style.versionOverride.reset();
    }
}

TEST(RenderPlan, CameraMovieNeedsTheCameraLead) {
    Package package;
    package.write(QStringLiteral("camera.mov"), "not really a movie");
    ProjectStyle style;
    style.cameraMoments = {{QUuid::createUuid(), CameraMoment::Layout::sideBySide, 2, 4},
                           {QUuid::createUuid(), CameraMoment::Layout::cameraOnly, 6, 6.2}};
    const CameraPlacement fixed = CameraPlacement::fixed({style.cameraHorizontal, style.cameraVertical});

    const RenderPlan without = package.plan(style);
    EXPECT_FALSE(without.cameraVideo);
    EXPECT_EQ(without.cameraLead, 0);
    EXPECT_TRUE(without.cameraMoments.empty());
    EXPECT_EQ(without.cameraPlacement, fixed);

    package.project.cameraLead = 0.75;
    const RenderPlan with = package.plan(style);
    EXPECT_EQ(with.cameraVideo, package.path(QStringLiteral("camera.mov")));
    EXPECT_EQ(with.cameraLead, 0.75);
    ASSERT_EQ(with.cameraMoments.size(), 1u); // the 0.2 s moment is dropped
    EXPECT_EQ(with.cameraMoments[0].layout, CameraMoment::Layout::sideBySide);

    // The automatic placement only while the camera shows and may move.
    style.cameraAutoMove = false;
    EXPECT_EQ(package.plan(style).cameraPlacement, fixed);
    // Without a package there is no camera movie at all.
    style.cameraAutoMove = true;
    EXPECT_FALSE(package.plan(style, nullptr, false).cameraVideo);
}

TEST(RenderPlan, WithoutPackageNothingIsRead) {
    Package package;
    package.writePicture(QStringLiteral("cursor-0.png"), 32, 32);
    package.writePicture(QStringLiteral("logo.png"), 20, 20);
    package.writePicture(QStringLiteral("wall.png"), 20, 20);
    package.writeAnalysis(-30);
    package.log.shapes = {{QStringLiteral("cursor-0.png"), 16, 16, 1, 1}};
    ProjectStyle style;
    style.intro.isOn = true;
    style.outro.isOn = true;
    style.logo = ProjectLogo{};
    style.logo->file = QStringLiteral("logo.png");
    style.backgroundKind = BackgroundKind::wallpaper;
    style.wallpaper = QStringLiteral("wall.png");

    SoundCalls::reset();
    const RenderPlan bare = package.plan(style, nullptr, false);
    EXPECT_TRUE(bare.cursorShapes.empty());
    EXPECT_FALSE(bare.logoURL);
    EXPECT_FALSE(bare.wallpaperURL);
    ASSERT_TRUE(SoundCalls::microphone);
    EXPECT_FALSE(*SoundCalls::microphone); // no analysis
    ASSERT_TRUE(bare.intro);
    EXPECT_EQ(bare.intro->title, QStringLiteral("Recording 1"));

    SoundCalls::reset();
    const RenderPlan full = package.plan(style);
    EXPECT_EQ(full.cursorShapes.size(), 1u);
    EXPECT_EQ(full.logoURL, package.path(QStringLiteral("logo.png")));
    EXPECT_EQ(full.wallpaperURL, package.path(QStringLiteral("wall.png")));
    ASSERT_TRUE(SoundCalls::microphone && *SoundCalls::microphone);
    EXPECT_EQ((*SoundCalls::microphone)->levels, (std::vector<float>{-30, -30}));
    ASSERT_TRUE(full.intro);
    EXPECT_EQ(full.intro->title, QStringLiteral("Team Demo"));
    EXPECT_EQ(full.edits.intro, full.intro->length);
    EXPECT_EQ(full.edits.outro, full.outro->length);

    // A wallpaper only for the wallpaper background; missing or outside files are absent.
    style.backgroundKind = BackgroundKind::gradient;
    EXPECT_FALSE(package.plan(style).wallpaperURL);
    style.backgroundKind = BackgroundKind::wallpaper;
    for (const char* name : {"missing.png", "../wall.png", "/etc/passwd"}) {
        style.wallpaper = QString::fromLatin1(name);
        style.logo->file = QString::fromLatin1(name);
        const RenderPlan plan = package.plan(style);
        EXPECT_FALSE(plan.wallpaperURL) << name;
        EXPECT_FALSE(plan.logoURL) << name;
    }

    // A plain name that is a link to a file outside the package is not opened either.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(QFile::copy(package.path(QStringLiteral("wall.png")), outside));
    ASSERT_TRUE(QFile::link(outside, package.path(QStringLiteral("linked.png"))));
    style.wallpaper = style.logo->file = QStringLiteral("linked.png");
    package.log.shapes = {{QStringLiteral("linked.png"), 16, 16, 1, 1}};
    const RenderPlan linked = package.plan(style);
    EXPECT_FALSE(linked.wallpaperURL);
    EXPECT_FALSE(linked.logoURL);
    EXPECT_TRUE(linked.cursorShapes.empty());
}

TEST(RenderPlan, ProjectFieldsAndSoundSwitchesPassThrough) {
    Package package;
    ProjectStyle style;
    style.clickSounds = false;
    style.enhanceVoice = true;
    SoundCalls::reset();
    RenderPlan plan = package.plan(style);
    EXPECT_EQ(plan.audioSources, std::vector<AudioSource>{AudioSource::microphone});
    EXPECT_EQ(plan.recordingScale, 2);
    EXPECT_EQ(plan.frameRate, 60);
    EXPECT_EQ(plan.style, style);
    EXPECT_EQ(SoundCalls::events, 1);
    EXPECT_FALSE(SoundCalls::clickSounds);
    EXPECT_TRUE(SoundCalls::typingSounds);
    EXPECT_EQ(plan.sounds.size(), 1u);
    EXPECT_TRUE(plan.voice.enhance);
    EXPECT_FALSE(plan.voice.reduceNoise);

    package.project.audioSources = std::vector<AudioSource>{AudioSource::system};
    plan = package.plan(style);
    EXPECT_EQ(plan.audioSources, std::vector<AudioSource>{AudioSource::system});

    // Without services the sound side stays empty.
    plan = RenderPlan(package.project, package.log, style, package.folder, RenderPlan::Purpose::exportFile,
                      12, nullptr, {});
    EXPECT_TRUE(plan.sounds.empty());
    EXPECT_EQ(plan.purpose, RenderPlan::Purpose::exportFile);
    EXPECT_EQ(plan.frameRate, 12);
}

TEST(RenderPlan, MusicNeedsItsFileButDuckingDoesNot) {
    Package package;
    ProjectStyle style;
    style.music = BackgroundMusic{QStringLiteral("song.m4a"), QStringLiteral("Song"), 0.8, true};

    SoundCalls::reset();
    RenderPlan plan = package.plan(style);
    EXPECT_FALSE(plan.music);
    EXPECT_FALSE(plan.musicURL);
    EXPECT_EQ(SoundCalls::heardCalls, 1); // ducking without an analysis: no speech
    EXPECT_TRUE(SoundCalls::speechArguments.empty());
    EXPECT_TRUE(plan.heard.empty());

    package.write(QStringLiteral("song.m4a"), "music");
    package.writeAnalysis(-30); // three mixed levels: 0.15 s
    SoundCalls::reset();
    plan = package.plan(style);
    EXPECT_EQ(plan.music, style.music);
    EXPECT_EQ(plan.musicURL, package.path(QStringLiteral("song.m4a")));
    EXPECT_EQ(SoundCalls::speechArguments, (std::vector<double>{0.25, 0.5}));
    ASSERT_EQ(plan.heard.size(), 1u);
    EXPECT_NEAR(plan.heard[0].upper, 0.15, 1e-9);

    // No ducking, no heard ranges; no package, no music.
    style.music->ducks = false;
    EXPECT_TRUE(package.plan(style).heard.empty());
    EXPECT_FALSE(package.plan(style, nullptr, false).music);
    style.music->file = QStringLiteral("../Team Demo.kavrelnembor/song.m4a");
    EXPECT_FALSE(package.plan(style).musicURL);
}

TEST(RenderPlan, UnreadableCursorShapesKeepTheOthersIndices) {
    Package package;
    package.writePicture(QStringLiteral("cursor-0.png"), 32, 48);
    package.writePicture(QStringLiteral("cursor-2.png"), 32, 32);
    package.writePicture(QStringLiteral("cursor-3.png"), 32, 32);
    package.write(QStringLiteral("cursor-4.png"), "not a picture");
    package.log.shapes = {
        {QStringLiteral("cursor-0.png"), 16, 24, 3, 4}, // 2 pixels per point
        {QStringLiteral("cursor-1.png"), 16, 16, 0, 0}, // missing
        {QStringLiteral("cursor-2.png"), 0, 16, 0, 0},  // no width
        {QStringLiteral("cursor-3.png"), 32, 32, 16, 16},
        {QStringLiteral("cursor-4.png"), 16, 16, 0, 0}, // unreadable
        {QStringLiteral("../cursor-3.png"), 32, 32, 0, 0},
    };
    const RenderPlan plan = package.plan(ProjectStyle{});
    ASSERT_EQ(plan.cursorShapes.size(), 2u);
    const CursorArtwork& first = plan.cursorShapes.at(0);
    EXPECT_EQ(first.image.size(), QSize(32, 48));
    EXPECT_EQ(first.pixelsPerPoint, 2);
    EXPECT_EQ(first.hotSpot, QPointF(6, 48 - 8)); // measured from the bottom
    EXPECT_EQ(plan.cursorShapes.at(3).pixelsPerPoint, 1);
}

TEST(RenderPlan, CameraFadesAroundCards) {
    Package package;
    ProjectStyle style;
    style.intro.isOn = true;
    style.intro.length = 2;
    const RenderPlan plan = package.plan(style);
    ASSERT_EQ(plan.edits.intro, 2);
    struct Case {
        double time, visibility;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{2.15, 0.5}, Case{2.3, 1}, Case{5, 1}})
        EXPECT_NEAR(plan.cameraVisibility(c.time), c.visibility, 1e-9) << c.time;
    EXPECT_EQ(package.plan(ProjectStyle{}).cameraVisibility(0), 1);
}

TEST(RenderPlan, TransitionWindowAtOutputTime) {
    Package package;
    ProjectStyle style;
    style.intro.isOn = true;
    const RenderPlan plan = package.plan(style);
    ASSERT_FALSE(plan.transitions.empty());
    const TransitionWindow& first = plan.transitions.front();
    EXPECT_EQ(plan.transitionWindow(first.start), first);
    EXPECT_FALSE(plan.transitionWindow(first.start + first.length));
    EXPECT_FALSE(plan.transitionWindow(first.start - 0.001));
}

TEST(RenderCache, LaterPlansReuseStoredValues) {
    Package package;
    package.writePicture(QStringLiteral("cursor-0.png"), 32, 32);
    package.writeAnalysis(-30);
    package.log.shapes = {{QStringLiteral("cursor-0.png"), 16, 16, 1, 1}};
    package.project.cameraLead = 0;
    ProjectStyle style;
    style.destination = ExportDestination::shorts;

    RenderCache cache;
    const RenderPlan first = package.plan(style, &cache);
    ASSERT_EQ(first.cursorShapes.size(), 1u);
    ASSERT_TRUE(first.camera.framing);

    // The files are gone, but the cache still holds what was read.
    QFile::remove(package.path(QStringLiteral("cursor-0.png")));
    QFile::remove(package.path(QStringLiteral("audio-levels.json")));
    SoundCalls::reset();
    const RenderPlan second = package.plan(style, &cache);
    ASSERT_EQ(second.cursorShapes.size(), 1u);
    EXPECT_EQ(second.cursorShapes.at(0).image, first.cursorShapes.at(0).image);
    ASSERT_TRUE(SoundCalls::microphone && *SoundCalls::microphone);
    EXPECT_TRUE(package.plan(style).cursorShapes.empty()); // without a cache everything is read again

    // A stored placement and path are used for equal inputs and recomputed for others.
    RenderCache::PlacementInputs inputs{
        first.camera,     style.cursorSmoothing, style.showCursor,
        style.cameraSize, style.cameraShape,     {style.cameraHorizontal, style.cameraVertical},
        style.padding,    QSizeF(1080, 1920),    10};
    ASSERT_EQ(cache.cameraPlacement(inputs), first.cameraPlacement);
    const CameraPlacement marked{{{0, {TextHorizontal::center, TextVertical::middle}}}};
    cache.storeCameraPlacement(inputs, marked);
    EXPECT_EQ(package.plan(style, &cache).cameraPlacement, marked);
    style.cameraSize = 0.3;
    EXPECT_NE(package.plan(style, &cache).cameraPlacement, marked);

    const FramePath& path = first.camera.framing->follow;
    FramePath markedPath = path;
    markedPath.xs.assign(markedPath.xs.size(), 0.4);
    cache.storeFramePath(path.visible, style.frameFollows, style.frameKeyframes, markedPath);
    EXPECT_EQ(package.plan(style, &cache).camera.framing->follow, markedPath);
    style.frameFollows = !style.frameFollows;
    EXPECT_NE(package.plan(style, &cache).camera.framing->follow, markedPath);
}

TEST(RenderCache, AnalysisWrittenLaterIsFound) {
    Package package;
    RenderCache cache;
    SoundCalls::reset();
    package.plan(ProjectStyle{}, &cache);
    EXPECT_FALSE(*SoundCalls::microphone);

    package.writeAnalysis(-25);
    package.plan(ProjectStyle{}, &cache);
    ASSERT_TRUE(*SoundCalls::microphone);
    EXPECT_EQ((*SoundCalls::microphone)->levels, (std::vector<float>{-25, -25}));
    EXPECT_FALSE(cache.audioAnalysis(package.folder)); // still remembered as absent

    // Another package is read afresh; an unreadable file gives none.
    Package other;
    other.write(QStringLiteral("audio-levels.json"), "{\"mixed\": 3}");
    EXPECT_FALSE(cache.audioAnalysis(other.folder));
    other.writeAnalysis(-40);
    EXPECT_FALSE(cache.audioAnalysis(other.folder));
    EXPECT_TRUE(cache.audioAnalysis(package.folder));
}

TEST(RenderCache, SmoothedTracksAreBounded) {
    RenderCache cache;
    cache.storeCursorTrack(0, true, CursorTrack{});
    const int count = int(RenderCache::maxSmoothedTracks) + 4;
    for (int i = 1; i <= count; ++i)
        cache.storeCursorTrack(i, false, CursorTrack{});
    cache.storeCursorTrack(count, false, CursorTrack{}); // storing again adds nothing
    EXPECT_TRUE(cache.cursorTrack(123, true));
    for (int i = 1; i <= count; ++i)
        EXPECT_EQ(bool(cache.cursorTrack(i, false)), i > count - int(RenderCache::maxSmoothedTracks)) << i;
}

TEST(RenderCache, ConcurrentBuildsAgree) {
    Package package;
    package.project.cameraLead = 0;
    ProjectStyle style;
    style.destination = ExportDestination::shorts;
    const RenderPlan expected = package.plan(style);
    RenderCache cache;
    std::vector<std::optional<RenderPlan>> plans(4);
    {
        std::vector<std::jthread> threads;
        for (auto& plan : plans)
            threads.emplace_back(
                [&] { plan = package.plan(style, &cache, true, RenderPlan::SoundServices{}); });
    }
    for (const auto& plan : plans) {
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->camera, expected.camera);
        EXPECT_EQ(plan->cursor, expected.cursor);
        EXPECT_EQ(plan->cameraPlacement, expected.cameraPlacement);
    }
}

} // namespace
} // namespace nembor
