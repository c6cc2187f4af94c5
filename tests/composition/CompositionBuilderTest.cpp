#include "composition/CompositionBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace nembor {
namespace {

using Kind = CompositionTrack::Kind;

EditMap::Range range(double start, double end, double outputStart, double outputLength) {
    return {start, end, outputStart, outputLength, false};
}

// A plan whose edit map holds the given ranges between cards; the ranges' output starts follow
// the intro.
std::shared_ptr<RenderPlan> planOf(std::vector<EditMap::Range> ranges, double intro = 0, double outro = 0) {
    auto plan = std::make_shared<RenderPlan>();
    plan->frameRate = 30;
    double at = intro;
    for (EditMap::Range& r : ranges) {
        r.outputStart = at;
        at += r.outputLength;
    }
    plan->edits.ranges = std::move(ranges);
    plan->edits.intro = intro;
    plan->edits.outro = outro;
    plan->edits.duration = at + outro;
    return plan;
}

CompositionBuilder::Sources sources(double videoEnd = 60, int audioTracks = 2) {
    CompositionBuilder::Sources s;
    s.recording = QStringLiteral("recording.mov");
    s.videoEnd = videoEnd;
    s.audioTracks = audioTracks;
    return s;
}

Composition build(const CompositionBuilder::Sources& s, std::shared_ptr<RenderPlan> plan) {
    auto built = CompositionBuilder::build(s, std::move(plan), QSize(1920, 1080));
    EXPECT_TRUE(built.has_value());
    return built ? std::move(*built) : Composition{};
}

TEST(CompositionBuilder, NoKeptRangesGivesAnEmptyCompositionEvenWithCards) {
    const Composition c = build(sources(), planOf({}, 2, 3));
    EXPECT_EQ(c.duration.value, 0);
    EXPECT_TRUE(c.instructions.empty());
    EXPECT_TRUE(c.tracks[0].segments.empty());
}

TEST(CompositionBuilder, IntroHoldsTheFirstKeptFrameWithSilentAudio) {
    const Composition c = build(sources(), planOf({range(5, 10, 0, 5)}, 2, 1));
    const CompositionTrack& video = *c.firstTrack(Kind::video);
    ASSERT_EQ(video.segments.size(), 3u);
    EXPECT_EQ(video.segments[0],
              (CompositionSegment{MediaTime{0}, MediaTime{1200}, MediaTime{3000}, MediaTime{10}}));
    EXPECT_NEAR(*video.sourceTimeAt(MediaTime{600}), 5.0, 1.0 / 60);
    // The outro holds the last kept frame: one hold length before the range's end.
    EXPECT_EQ(video.segments[2].sourceStart, MediaTime{6000 - 10});
    for (const CompositionTrack* audio : c.tracksOf(Kind::recordingAudio)) {
        EXPECT_FALSE(audio->sourceTimeAt(MediaTime{600}));
        EXPECT_DOUBLE_EQ(*audio->sourceTimeAt(MediaTime{1200}), 5.0);
        EXPECT_EQ(audio->end(), MediaTime{4200}); // nothing over the outro
    }
    EXPECT_EQ(c.duration, MediaTime{(2 + 5 + 1) * 600});
}

TEST(CompositionBuilder, FrozenFramesStayInsideTheRecording) {
    // A kept range that reaches the very end: the outro's frame starts one hold length earlier.
    const Composition late = build(sources(10), planOf({range(9.999, 10, 0, 0.001)}, 1, 1));
    for (const CompositionSegment& s : late.firstTrack(Kind::video)->segments)
        EXPECT_LE((*s.sourceStart + s.sourceLength).value, 6000);
    // A first range at 0 cannot freeze before 0.
    const Composition early = build(sources(10), planOf({range(0, 1, 0, 1)}, 1));
    EXPECT_EQ(early.firstTrack(Kind::video)->segments[0].sourceStart, MediaTime{0});
}

TEST(CompositionBuilder, SpeedRangesScaleAndGoSilentAboveTwoTimes) {
    struct Case {
        double speed;
        bool audible;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{2.5, false}}) {
        SCOPED_TRACE(c.speed);
        auto s = sources();
        s.camera = QStringLiteral("camera.mov");
        s.cameraDuration = 60;
        const Composition comp = build(s, planOf({range(0, 10, 0, 10 / c.speed)}));
        const CompositionSegment& picture = comp.firstTrack(Kind::video)->segments.front();
        EXPECT_EQ(picture.isScaled(), c.speed != 1);
        EXPECT_EQ(picture.outputLength, MediaTime::fromSeconds(10 / c.speed));
        const MediaTime middle = MediaTime::fromSeconds(5 / c.speed);
        EXPECT_NEAR(*comp.firstTrack(Kind::video)->sourceTimeAt(middle), 5, 1e-9);
        for (const CompositionTrack* audio : comp.tracksOf(Kind::recordingAudio))
            EXPECT_EQ(audio->sourceTimeAt(middle).has_value(), c.audible);
        EXPECT_EQ(comp.firstTrack(Kind::camera)->sourceTimeAt(middle).has_value(), c.audible);
    }
}

TEST(CompositionBuilder, CameraFollowsTheLeadAndEndsWithItsMovie) {
    struct Case {
        double lead;
        double cameraLength;
        double outputTime;
        std::optional<double> cameraTime;
    };
    const Case cases[] = {
        {1.5, 60, 0, 1.5},  {1.5, 60, 3.9, 5.4}, {-1, 60, 0.5, std::nullopt}, {-1, 60, 1, 0},
        {-1, 60, 3.5, 2.5}, {0, 2, 1, 1},        {0, 2, 3, std::nullopt}, // the camera movie ends before the
                                                                          // range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lead << " " << c.cameraLength << " " << c.outputTime);
        auto s = sources();
        s.camera = QStringLiteral("camera.mov");
        s.cameraDuration = c.cameraLength;
        auto plan = planOf({range(0, 4, 0, 4)});
        plan->cameraLead = c.lead;
        const Composition comp = build(s, plan);
        const CompositionTrack& camera = *comp.firstTrack(Kind::camera);
        EXPECT_EQ(camera.end(), MediaTime{2400});
        const std::optional<double> t = camera.sourceTimeAt(MediaTime::fromSeconds(c.outputTime));
        ASSERT_EQ(t.has_value(), c.cameraTime.has_value());
        if (t) {
            EXPECT_NEAR(*t, *c.cameraTime, 1e-9);
        }
        EXPECT_EQ(comp.instructions.front().cameraTrackID, camera.id);
    }
}

TEST(CompositionBuilder, InstructionsSplitOnlyAtCutWindowsWhichHoldTheFrozenFrame) {
    auto plan = planOf({range(0, 10, 0, 10), range(20, 30, 0, 10)}, 2, 2);
    plan->transitions = {{2 - 0.4, 0.8, TransitionWindow::Kind::intro(), CutTransition::fade},
                         {10, 0.8, TransitionWindow::Kind::cut(9.99), CutTransition::fade},
                         {40, 1, TransitionWindow::Kind::cut(5), CutTransition::fade}}; // beyond the end
    const Composition c = build(sources(), plan);
    ASSERT_EQ(c.instructions.size(), 3u);
    EXPECT_EQ(c.instructions[0].start.value, 0);
    EXPECT_EQ(c.instructions[1].start.value, 6000);
    EXPECT_EQ(c.instructions[1].end.value, 6480);
    EXPECT_EQ(c.instructions[2].end, c.duration);
    EXPECT_EQ(c.duration.value, 24 * 600);
    const CompositionTrack& held = *c.firstTrack(Kind::held);
    EXPECT_FALSE(c.instructions[0].heldTrackID);
    EXPECT_EQ(c.instructions[1].heldTrackID, held.id);
    EXPECT_FALSE(c.instructions[2].heldTrackID);
    EXPECT_EQ(c.instructions[1].requiredSourceTrackIDs(),
              (std::vector<int>{c.instructions[1].sourceTrackID, held.id}));
    EXPECT_FALSE(held.sourceTimeAt(MediaTime{5999}));
    EXPECT_NEAR(*held.sourceTimeAt(MediaTime{6000}), 9.99, 1e-9);
    EXPECT_NEAR(*held.sourceTimeAt(MediaTime{6479}), 9.99, 1.0 / 60);
    EXPECT_FALSE(held.sourceTimeAt(MediaTime{6480}));
    EXPECT_EQ(c.instructionAt(MediaTime{6200}), &c.instructions[1]);
    EXPECT_EQ(c.frameCount(), 24 * 30);
}

TEST(CompositionBuilder, ARangeTheRecordingDoesNotHoldFailsTheBuild) {
    auto built = CompositionBuilder::build(sources(5), planOf({range(0, 4, 0, 4), range(6, 8, 0, 2)}),
                                           QSize(640, 360));
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().code, 3);
}

TEST(CompositionBuilder, ARecordingWithoutAudioHasNoAudioTracks) {
    const Composition c = build(sources(60, 0), planOf({range(0, 4, 0, 4)}));
    EXPECT_TRUE(c.tracksOf(Kind::recordingAudio).empty());
    EXPECT_EQ(c.tracks.size(), 1u);
}

} // namespace
} // namespace nembor
