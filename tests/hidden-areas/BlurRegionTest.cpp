#include "model/BlurRegion.h"
#include "hidden-areas/FollowChoice.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

constexpr NormalizedBox kTracked{0.2, 0.2, 0.1, 0.1};

BlurFollow followWithPath(std::vector<PathSample> samples) {
    BlurFollow f;
    f.target = BlurFollow::Target::area;
    f.anchor = BlurKeyframe{1, 0.5, 0.5, 0.2, 0.2};
    f.setSamples(samples);
    return f;
}

BlurFollow steadyFollow(double from = 0, double to = 10) {
    return followWithPath({{from, kTracked}, {to, kTracked}});
}

void expectBox(const NormalizedBox& actual, const NormalizedBox& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-12) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-12) << what;
}

BlurRegion region(double start, double end) {
    BlurRegion r;
    r.id = QUuid::createUuid();
    r.x = 0.1;
    r.y = 0.1;
    r.width = 0.3;
    r.height = 0.2;
    r.start = start;
    r.end = end;
    return r;
}

TEST(BlurFollow, PathUnpackingAndInterpolation) {
    BlurFollow f;
    f.path = {1, 0.1, 0.2, 0.3, 0.4, 9, 9};
    ASSERT_EQ(f.samples().size(), 1u);
    EXPECT_EQ(f.samples()[0], (PathSample{1, {0.1, 0.2, 0.3, 0.4}}));
    f.path = {1, 2, 3, 4};
    EXPECT_TRUE(f.samples().empty());

    const std::vector<PathSample> s{
        {0, {0, 0, 0.1, 0.1}}, {1, {0.5, 0, 0.1, 0.1}}, {2, {0.5, 1, 0.1, 0.1}}, {2, {0.9, 0.9, 0.1, 0.1}}};
    EXPECT_FALSE(BlurFollow::pathBox(0.5, {}));
    expectBox(*BlurFollow::pathBox(-1, s), s[0].box, "before the first");
    expectBox(*BlurFollow::pathBox(5, s), s[3].box, "after the last");
    expectBox(*BlurFollow::pathBox(0.5, s), {0.25, 0, 0.1, 0.1}, "between");
    expectBox(*BlurFollow::pathBox(1.5, s), {0.5, 0.5, 0.1, 0.1}, "between later");
}

TEST(BlurFollow, BoxOfAFollowingArea) {
    // One sample shows its box at every time; no complete sample shows the anchor.
    BlurRegion r = region(0, 10);
    r.follow = followWithPath({{3, kTracked}});
    expectBox(r.box(0), kTracked, "one sample, before");
    expectBox(r.box(8), kTracked, "one sample, after");
    r.follow->path = {1, 2, 3, 4};
    r.follow->keyframes = {BlurKeyframe{2, 0, 0, 0.5, 0.5}};
    expectBox(r.box(2), r.follow->anchor.box(), "no sample: anchor, keyframes not applied");
    r.follow.reset();
    expectBox(r.box(2), {0.1, 0.1, 0.3, 0.2}, "in place");
}

TEST(BlurFollow, KeyframeCorrections) {
    // Corrections of +0.1 in x at the keyframes; the tracked box does not move.
    const auto keyframe = [](double t, double dx) { return BlurKeyframe{t, 0.2 + dx, 0.2, 0.1, 0.1}; };
    struct Case {
        const char* name;
        std::vector<BlurKeyframe> keyframes;
        double t;
        double dx;
    };
    const Case cases[] = {
        {"no keyframes", {}, 5, 0},
        {"at its own time", {keyframe(5, 0.1)}, 5, 0.1},
        {"half a second after", {keyframe(5, 0.1)}, 5.5, 0.05},
        {"half a second before", {keyframe(5, 0.1)}, 4.5, 0.05},
        {"more than a second away", {keyframe(5, 0.1)}, 6.2, 0},
        {"2 s apart: linear", {keyframe(4, 0.1), keyframe(6, 0.3)}, 5.5, 0.25},
        {"2.01 s apart: each fades", {keyframe(4, 0.1), keyframe(6.01, 0.3)}, 4.5, 0.05},
        {"2.01 s apart, far from both", {keyframe(2, 0.1), keyframe(4.01, 0.3)}, 3.005, 0},
        {"at a keyframe between others", {keyframe(4, 0.1), keyframe(5, 0.2), keyframe(6, 0.3)}, 5, 0.2},
    };
    for (const auto& c : cases) {
        BlurFollow f = steadyFollow();
        f.keyframes = c.keyframes;
        const auto offset = f.keyframeOffset(c.t, f.samples());
        EXPECT_NEAR(offset[0], c.dx, 1e-12) << c.name;
        EXPECT_NEAR(offset[1], 0, 1e-12) << c.name;
        expectBox(f.box(c.t, f.samples()), {0.2 + c.dx, 0.2, 0.1, 0.1}, c.name);
    }

    // On a moving path the box equals the keyframe's box at the keyframe's time.
    BlurFollow moving = followWithPath({{0, {0, 0, 0.1, 0.1}}, {10, {0.5, 0.5, 0.2, 0.2}}});
    moving.keyframes = {BlurKeyframe{3, 0.7, 0.1, 0.05, 0.3}};
    expectBox(moving.box(3, moving.samples()), {0.7, 0.1, 0.05, 0.3}, "moving path");
}

TEST(BlurFollow, KeyframeEditsAndTrackingPoints) {
    BlurFollow f = steadyFollow();
    f.setKeyframe({0.3, 0.3, 0.1, 0.1}, 5);
    f.setKeyframe({0.4, 0.4, 0.1, 0.1}, 5.04);
    ASSERT_EQ(f.keyframes.size(), 1u);
    EXPECT_EQ(f.keyframes[0].time, 5.04);
    f.setKeyframe({0.5, 0.5, 0.1, 0.1}, 5.1);
    f.setKeyframe({0.5, 0.5, 0.1, 0.1}, 2);
    ASSERT_EQ(f.keyframes.size(), 3u);
    EXPECT_EQ(f.keyframes[0].time, 2);
    f.removeKeyframes(5.08);
    ASSERT_EQ(f.keyframes.size(), 1u);

    // Anchor at 2 s: a keyframe 0.05 s away gives way to it, one 0.051 s away stays.
    f.anchor.time = 2;
    f.keyframes = {BlurKeyframe{2.05, 0, 0, 0.1, 0.1}, BlurKeyframe{1.949, 0, 0, 0.1, 0.1},
                   BlurKeyframe{3, 0, 0, 0.1, 0.1}};
    const auto points = f.trackingKeyframes();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].time, 1.949);
    EXPECT_EQ(points[1], f.anchor);
    EXPECT_EQ(points[2].time, 3);

    BlurRegion r = region(0, 10);
    auto [same, removed] = r.removingKeyframe(3);
    EXPECT_FALSE(removed);
    EXPECT_EQ(same, r);
    r.follow = f;
    std::tie(same, removed) = r.removingKeyframe(2.9);
    EXPECT_FALSE(removed);
    EXPECT_EQ(same, r);
    std::tie(same, removed) = r.removingKeyframe(3.04);
    EXPECT_TRUE(removed);
    EXPECT_EQ(same.follow->keyframes.size(), 2u);
    EXPECT_EQ(same.follow->anchor, f.anchor);
}

// 0.05 s apart counts as one time wherever it falls: 1.05 − 1.0 is a hair over 0.05 in doubles,
// 2.05 − 2.0 a hair under.
TEST(BlurFollow, KeyframesExactlyAHalfTenthApartAreOneTimeAnywhere) {
    for (const double at : {0.0, 1.0, 2.0, 7.3, 1234.55, 3600.0}) {
        const double near = at + 0.05;
        SCOPED_TRACE(at);
        BlurFollow f = steadyFollow();
        f.anchor.time = at;
        f.keyframes = {BlurKeyframe{near, 0, 0, 0.1, 0.1}};
        EXPECT_EQ(f.trackingKeyframes().size(), 1u);

        f.keyframes = {BlurKeyframe{at, 0, 0, 0.1, 0.1}};
        f.setKeyframe({0.4, 0.4, 0.1, 0.1}, near);
        ASSERT_EQ(f.keyframes.size(), 1u);
        EXPECT_EQ(f.keyframes[0].time, near);

        BlurRegion r = region(0, 4000);
        r.follow = f;
        EXPECT_TRUE(r.removingKeyframe(at).second);
        f.removeKeyframes(at);
        EXPECT_TRUE(f.keyframes.empty());
        // A hair more than the allowance is another time.
        EXPECT_FALSE(BlurKeyframe::sameTime(at, at + 0.0501));
    }
}

TEST(BlurRegion, Clamping) {
    BlurRegion r = region(5, 3);
    r.width = 0.005;
    r.x = 0.995;
    r.strength = 1.5;
    const BlurRegion c = r.clamped(10, 0.01);
    EXPECT_EQ(c.width, 0.01);
    EXPECT_DOUBLE_EQ(c.x, 0.99);
    EXPECT_EQ(c.start, 3);
    EXPECT_EQ(c.end, 5);
    EXPECT_EQ(c.strength, 1.0);
    EXPECT_EQ(c.id, r.id);

    BlurRegion late = region(2, 30);
    late.y = -0.5;
    late.height = 3;
    const BlurRegion lc = late.clamped(10, 0.01);
    EXPECT_EQ(lc.end, 10);
    EXPECT_EQ(lc.height, 1);
    EXPECT_EQ(lc.y, 0);
    EXPECT_FALSE(lc.strength);
}

TEST(BlurRegion, TimelineDrags) {
    using Drag = BlurRegion::Drag;
    struct Case {
        const char* name;
        Drag drag;
        double start, end;
    };
    const Case cases[] = {
        {"body past the end", Drag::body(20), 7, 10},
        {"body before the start", Drag::body(-20), 0, 3},
        {"body snapped", Drag::body(1.01), 3.0 + 1.0, 6.0 + 1.0},
        {"start past end - 0.2", Drag::start(9), 5.8, 6},
        {"start below 0", Drag::start(-1), 0, 6},
        {"end before start + 0.2", Drag::end(1), 3, 3.2},
        {"end past the duration", Drag::end(12), 3, 10},
    };
    for (const auto& c : cases) {
        const auto d = region(3, 6).dragged(c.drag, 10);
        EXPECT_NEAR(d.region.start, c.start, 1e-9) << c.name;
        EXPECT_NEAR(d.region.end, c.end, 1e-9) << c.name;
        EXPECT_FALSE(d.needsTracking) << c.name;
    }
    EXPECT_NEAR(region(9.9, 10).dragged(Drag::end(3), 10).region.end, 10, 1e-12); // start + 0.2 past the end
}

TEST(BlurRegion, DragsOfAFollowingArea) {
    using Drag = BlurRegion::Drag;
    BlurRegion r = region(2, 6);
    r.follow = steadyFollow(2, 6);
    r.follow->anchor = BlurKeyframe{3, 0.5, 0.5, 0.2, 0.2};

    // Reaching 1 ms beyond the tracked path is still covered; 2 ms is not.
    BlurRegion nearEnd = r;
    nearEnd.follow->setSamples(std::vector<PathSample>{{2, kTracked}, {5.9995, kTracked}});
    EXPECT_FALSE(nearEnd.dragged(Drag::end(6), 10).needsTracking);
    nearEnd.follow->setSamples(std::vector<PathSample>{{2, kTracked}, {5.998, kTracked}});
    EXPECT_TRUE(nearEnd.dragged(Drag::end(6), 10).needsTracking);

    // A drag that leaves out the anchor moves it to the nearer bound, with the box there.
    r.follow->keyframes = {BlurKeyframe{4, 0.3, 0.2, 0.1, 0.1}, BlurKeyframe{5, 0.2, 0.2, 0.1, 0.1}};
    const auto moved = r.dragged(Drag::start(4), 10);
    EXPECT_TRUE(moved.needsTracking);
    EXPECT_EQ(moved.region.follow->anchor.time, 4);
    EXPECT_NEAR(moved.region.follow->anchor.x, 0.3, 1e-12);
    ASSERT_EQ(moved.region.follow->keyframes.size(), 2u); // the keyframe on the new start stays
    EXPECT_EQ(moved.region.follow->path, r.follow->path);

    const auto kept = r.dragged(Drag::end(4.5), 10);
    EXPECT_EQ(kept.region.follow->anchor, r.follow->anchor);
    ASSERT_EQ(kept.region.follow->keyframes.size(), 1u);
    EXPECT_FALSE(kept.needsTracking);

    BlurRegion untracked = r;
    untracked.follow->path.clear();
    const auto moveUntracked = untracked.dragged(Drag::body(5), 10);
    EXPECT_TRUE(moveUntracked.needsTracking);
    EXPECT_EQ(moveUntracked.region.follow->anchor.box(), r.follow->anchor.box());
    EXPECT_EQ(moveUntracked.region.start, 6); // held so the range keeps its length inside the recording
    EXPECT_EQ(moveUntracked.region.follow->anchor.time, 6);
}

TEST(BlurRegion, StoredFormRoundTripsAndReadsTolerantly) {
    BlurRegion r = region(1, 4);
    r.kind = BlurRegion::Kind::pixelate;
    r.strength = 0.7;
    r.follow = steadyFollow(1, 4);
    r.follow->target = BlurFollow::Target::face;
    r.follow->window = 42;
    r.follow->path[1] = 0.1234567;
    r.follow->lost = {{1.5, 2}};
    r.follow->keyframes = {BlurKeyframe{2, 0.1, 0.1, 0.1, 0.1}};

    const QJsonObject object = toJson(r).toObject();
    const QJsonObject follow = object[u"follow"_qs].toObject();
    EXPECT_FALSE(follow.contains(u"window"_qs));
    EXPECT_EQ(follow[u"path"_qs].toArray()[1].toDouble(), 0.12346);
    const auto back = decodeJsonBytes<BlurRegion>(encodePackageJson(r));
    ASSERT_TRUE(back) << back.error().message().toStdString();
    BlurRegion expected = r;
    expected.follow->window.reset();
    expected.follow->path[1] = 0.12346;
    EXPECT_EQ(*back, expected);

    // A window target keeps its window; an area in place writes neither strength nor follow.
    r.follow->target = BlurFollow::Target::window;
    EXPECT_EQ(decodeJson<BlurRegion>(toJson(r))->follow->window, 42);
    const BlurRegion plain = region(0, 1);
    EXPECT_FALSE(toJson(plain).toObject().contains(u"strength"_qs));
    EXPECT_FALSE(toJson(plain).toObject().contains(u"follow"_qs));
    EXPECT_EQ(*decodeJson<BlurRegion>(toJson(plain)), plain);

    // Tracked data reads as far as it can.
    QJsonObject loose = follow;
    loose[u"lost"_qs] = QJsonArray{QJsonArray{1, 2}, QJsonArray{3}, QJsonArray{5, 4}};
    loose[u"path"_qs] = QJsonArray{1, 2, 3, 4, 5, 6, 7};
    loose[u"keyframes"_qs] =
        QJsonArray{toJson(BlurKeyframe{3, 0, 0, 1, 1}), QJsonArray{}, toJson(BlurKeyframe{1, 0, 0, 1, 1})};
    const auto f = decodeJson<BlurFollow>(loose);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lost, (std::vector<std::vector<double>>{{1, 2}, {5, 4}}));
    EXPECT_EQ(f->lostRanges(), (std::vector<std::pair<double, double>>{{1, 2}}));
    EXPECT_EQ(f->path, (std::vector<double>{1, 2, 3, 4, 5}));
    ASSERT_EQ(f->keyframes.size(), 2u);
    EXPECT_EQ(f->keyframes[0].time, 1);
    loose.remove(u"path"_qs);
    loose.remove(u"lost"_qs);
    loose.remove(u"keyframes"_qs);
    loose[u"window"_qs] = QJsonValue();
    EXPECT_TRUE(decodeJson<BlurFollow>(loose));

    // One area with an unknown kind is lost alone; the others keep hiding what they hide.
    QJsonObject unknown = toJson(plain).toObject();
    unknown[u"kind"_qs] = u"smudge"_qs;
    QJsonObject noTarget = toJson(expected).toObject();
    QJsonObject badFollow = noTarget[u"follow"_qs].toObject();
    badFollow[u"target"_qs] = u"cat"_qs;
    noTarget[u"follow"_qs] = badFollow;
    const auto list = JsonObjectReader::lossyListOf<BlurRegion>(
        QJsonArray{toJson(plain), unknown, noTarget, toJson(expected)});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], plain);
    EXPECT_EQ(list[1], expected);
}

TEST(FollowChoice, ChoicesAndTitles) {
    BlurRegion r = region(0, 1);
    EXPECT_EQ(followChoice(r), FollowChoice::stayInPlace);
    r.follow = steadyFollow();
    r.follow->target = BlurFollow::Target::face;
    EXPECT_EQ(followChoice(r), FollowChoice::face);
    EXPECT_EQ(followTarget(FollowChoice::window), BlurFollow::Target::window);
    EXPECT_FALSE(followTarget(FollowChoice::stayInPlace));
    EXPECT_EQ(title(FollowChoice::area), u"What’s in the Area"_qs);
    EXPECT_EQ(BlurRegion::title(BlurRegion::Kind::pixelate), u"Pixelate"_qs);
}

} // namespace
} // namespace nembor
