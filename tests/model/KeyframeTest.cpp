#include "model/Keyframe.h"
#include "model/FocusPoint.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Track = KeyframeTrack<FocusPoint>;
using Frame = Keyframe<FocusPoint>;

Frame at(double time, double x, double y = 0.5) {
    return Frame{QUuid::createUuid(), time, FocusPoint{x, y}};
}

TEST(KeyframeTrack, JsonIsAFlatListReadBackSortedByTime) {
    Track unsorted;
    unsorted.keyframes = {at(2, 0.2), at(1, 0.1), at(3, 0.3)}; // as a file may hold them
    const QByteArray bytes = encodePackageJson(unsorted);
    const QJsonArray list = parseJson(bytes)->toArray();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].toObject().keys(), (QStringList{"id", "time", "x", "y"}));
    EXPECT_EQ(list[0].toObject().value("time").toDouble(), 2.0);

    const Track back = decodeJsonBytes<Track>(bytes).value();
    ASSERT_EQ(back.keyframes.size(), 3u);
    EXPECT_EQ(back.keyframes[0].time, 1.0);
    EXPECT_EQ(back.keyframes[1].time, 2.0);
    EXPECT_EQ(back.keyframes[2].time, 3.0);
    EXPECT_EQ(back.keyframes[1], unsorted.keyframes[0]);
    EXPECT_EQ(back, Track(unsorted.keyframes));
}

TEST(KeyframeTrack, MissingIdIsMadeNewAndUnreadableKeyframesAreDroppedAlone) {
    const QByteArray bytes = R"([{"time":1,"x":0.1,"y":0.2},
        {"id":"not an id","time":2,"x":0.3,"y":0.4},
        {"id":"A0000000-0000-4000-8000-000000000001","x":0.5,"y":0.5},
        {"id":"A0000000-0000-4000-8000-000000000002","time":3,"x":0.5},
        {"id":"A0000000-0000-4000-8000-000000000003","time":"4","x":0.5,"y":0.5},
        7,
        {"id":"A0000000-0000-4000-8000-000000000004","time":5,"x":0.6,"y":0.7}])";
    const Track first = decodeJsonBytes<Track>(bytes).value();
    const Track second = decodeJsonBytes<Track>(bytes).value();
    ASSERT_EQ(first.keyframes.size(), 3u);
    EXPECT_EQ(first.keyframes[0].value, (FocusPoint{0.1, 0.2}));
    EXPECT_FALSE(first.keyframes[0].id.isNull());
    EXPECT_NE(first.keyframes[0].id, second.keyframes[0].id);
    EXPECT_FALSE(first.keyframes[1].id.isNull());
    EXPECT_EQ(first.keyframes[2].id,
              QUuid::fromString(QStringLiteral("A0000000-0000-4000-8000-000000000004")));

    EXPECT_FALSE(decodeJsonBytes<Track>(R"({"time":1,"x":0,"y":0})").has_value());
}

TEST(KeyframeTrack, ValueEasesWithSmootherstepBetweenKeyframes) {
    EXPECT_FALSE(Track().value(1).has_value());
    EXPECT_EQ(Track({at(4, 0.7)}).value(-3)->x, 0.7);

    const Track track({at(1, 0.2), at(3, 0.6)});
    EXPECT_DOUBLE_EQ(track.value(0.5)->x, 0.2);
    EXPECT_DOUBLE_EQ(track.value(2)->x, 0.4);
    EXPECT_DOUBLE_EQ(track.value(5)->x, 0.6);
    EXPECT_DOUBLE_EQ(track.value(1.5)->x, 0.2 + 0.4 * 0.103515625);
    EXPECT_DOUBLE_EQ(track.value(1.5)->y, 0.5);

    // Two keyframes at one time: the later one holds at that time, the earlier is eased toward.
    const Track twin({at(1, 0.0), at(2, 0.4), at(2, 0.8), at(3, 1.0)});
    EXPECT_DOUBLE_EQ(twin.value(2)->x, 0.8);
    EXPECT_NEAR(twin.value(2 - 1e-9)->x, 0.4, 1e-6);
    EXPECT_GT(twin.value(2.5)->x, 0.8);
}

TEST(KeyframeTrack, SetReplacesWithinAFrameElseAdds) {
    Track track({at(1, 0.1), at(2.0, 0.2), at(3, 0.3)});
    const QUuid kept = track.keyframes[1].id;
    const Frame replaced = track.set({0.9, 0.9}, 2.02);
    EXPECT_EQ(replaced.id, kept);
    EXPECT_EQ(replaced.time, 2.0);
    EXPECT_EQ(track.keyframes.size(), 3u);
    EXPECT_EQ(track.keyframes[1].value, (FocusPoint{0.9, 0.9}));

    const Frame added = track.set({0.4, 0.4}, 2.04);
    EXPECT_NE(added.id, kept);
    ASSERT_EQ(track.keyframes.size(), 4u);
    EXPECT_EQ(track.keyframes[2], added); // kept in time order

    track.remove(kept);
    EXPECT_EQ(track.keyframes.size(), 3u);
    EXPECT_EQ(track.keyframes[1], added);
}

TEST(KeyframeTrack, MoveSnapsToFramesAndStaysBetweenNeighbours) {
    const double step = 1.0 / 30.0;
    struct Case {
        int index;
        double to;
        double expected;
    };
    const Case cases[] = {
        {1, 1.51, 1.5}, {1, 5.0, 3.0 - step}, {1, 0.2, 1.0 + step}, {0, -1, 0}, {2, 12, 10},
    };
    for (const auto& c : cases) {
        Track track({at(1, 0), at(2, 0), at(3, 0)});
        const auto time = track.move(track.keyframes[c.index].id, c.to, 0, 10);
        ASSERT_TRUE(time.has_value());
        EXPECT_NEAR(*time, c.expected, 1e-12) << c.to;
        EXPECT_EQ(track.keyframes[c.index].time, *time);
    }

    Track crowded({at(1, 0), at(1.03, 0), at(1.06, 0)});
    EXPECT_EQ(crowded.move(crowded.keyframes[1].id, 3, 0, 10), 1.03); // no room: stays
    EXPECT_FALSE(crowded.move(QUuid::createUuid(), 3, 0, 10).has_value());
    EXPECT_EQ(crowded.keyframes[1].time, 1.03);
}

} // namespace
} // namespace nembor
