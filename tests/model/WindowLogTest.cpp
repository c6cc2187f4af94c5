#include "model/WindowLog.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Window = WindowLog::Window;

WindowLog logAt(std::initializer_list<double> times) {
    WindowLog log;
    std::int64_t id = 1;
    for (double t : times)
        log.snapshots.push_back({t, {Window{id++, {0, 0, 1, 1}}}});
    return log;
}

std::optional<std::int64_t> idAt(const WindowLog& log, double t) {
    const auto w = log.windows(t);
    if (w.empty()) return std::nullopt;
    return w.front().id;
}

TEST(WindowLog, WindowsAreThoseOfTheSnapshotInForce) {
    EXPECT_TRUE(WindowLog{}.windows(1).empty());

    const auto single = logAt({2.0});
    EXPECT_EQ(idAt(single, 0), 1);
    EXPECT_EQ(idAt(single, 10), 1);

    const auto three = logAt({0, 1.5, 3});
    const std::pair<double, std::int64_t> cases[] = {{-1, 1},  {0, 1}, {1.4999, 1}, {1.5, 2},
                                                     {2.9, 2}, {3, 3}, {99, 3}};
    for (const auto& [t, id] : cases)
        EXPECT_EQ(idAt(three, t), id) << t;

    const auto many = logAt({0, 1, 2, 3, 4, 5, 6, 7, 8});
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(idAt(many, i + 0.5), i + 1);
}

TEST(WindowLog, WindowUnderAPointIsTheTopmostContainingIt) {
    WindowLog log;
    log.snapshots.push_back({0, {Window{7, {0.5, 0.5, 0.25, 0.25}}, Window{3, {0.1, 0.1, 0.5, 0.5}}}});
    EXPECT_EQ(log.window(0.75, 0.75, 0)->id, 7); // right and bottom edges included
    EXPECT_EQ(log.window(0.5, 0.5, 0)->id, 7);   // in both: the upper one
    EXPECT_EQ(log.window(0.1, 0.3, 5)->id, 3);
    EXPECT_FALSE(log.window(0.76, 0.3, 0).has_value());
    EXPECT_FALSE(WindowLog{}.window(0.5, 0.5, 0).has_value());
}

TEST(WindowLog, WritesCompactWithRoundedBoxesAndReadsBack) {
    WindowLog log;
    log.snapshots.push_back({0.123456789, {Window{1, {0.12345678, 1.0 / 3.0, -0.123455, 1.5}}}});
    log.snapshots.push_back({2, {}});
    const QByteArray bytes = log.encoded();
    EXPECT_EQ(bytes,
              QByteArray(R"({"interval":0.1,"snapshots":[{"time":0.123456789,"windows":[[1,0.12346,0.33333,)"
                         R"(-0.12346,1.5]]},{"time":2,"windows":[]}]})"));
    const auto back = WindowLog::decode(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->snapshots[0].windows[0].box, (NormalizedBox{0.12346, 0.33333, -0.12346, 1.5}));
    EXPECT_EQ(back->snapshots[0].time, 0.123456789);
    EXPECT_EQ(back->snapshots[1], log.snapshots[1]);
}

TEST(WindowLog, ReadingDropsOnlyUnreadableElements) {
    const auto log = WindowLog::decode(R"({"interval":0.1,"snapshots":[
        {"time":0,"windows":[[1,0,0,0.5,0.5],[2,0,0,0.5],[3.9,0.1,0.1,0.2,0.2],[1e30,0,0,1,1],["4",0,0,1,1]]},
        {"time":1},
        {"time":2,"windows":[[-2,0,0,1,1]]}]})");
    ASSERT_TRUE(log.has_value());
    ASSERT_EQ(log->snapshots.size(), 2u);
    ASSERT_EQ(log->snapshots[0].windows.size(), 2u);
    EXPECT_EQ(log->snapshots[0].windows[1].id, 3); // cut toward zero
    EXPECT_EQ(log->snapshots[1].windows[0].id, -2);

    for (const char* bad :
         {R"({"snapshots":[]})", R"({"interval":0.1})", R"({"interval":0.1,"snapshots":{}})",
          R"({"interval":"0.1","snapshots":[]})", R"([1])"})
        EXPECT_FALSE(WindowLog::decode(bad).has_value()) << bad;
}

TEST(NormalizedBox, SpanningKeepsTheBoxInsideTheFrame) {
    EXPECT_EQ(NormalizedBox::spanning({0.75, 0.625}, {0.25, 0.125}), (NormalizedBox{0.25, 0.125, 0.5, 0.5}));
    EXPECT_EQ(NormalizedBox::spanning({-0.5, 0.5}, {1.5, 0.75}), (NormalizedBox{0, 0.5, 1, 0.25}));
    const NormalizedBox b{0.1, -0.2, 0.3, 1.4};
    EXPECT_EQ(decodeJson<NormalizedBox>(toJson(b)).value(), b);
    EXPECT_FALSE(decodeJson<NormalizedBox>(QJsonObject{{QStringLiteral("x"), 1}}).has_value());
}

TEST(WindowLog, ALogLargerThanTheRecordingCanProduceIsRefusedBeforeParsing) {
    WindowLog log;
    log.snapshots = {{0, {{1, {0.1, 0.1, 0.5, 0.5}}}}, {2, {}}};
    EXPECT_EQ(WindowLog::decode(log.encoded(), 10).value(), log);
    QByteArray huge = log.encoded();
    huge.append(QByteArray(WindowLog::maxEncodedBytes(10), ' '));
    EXPECT_FALSE(WindowLog::decode(huge, 10).has_value());
    EXPECT_TRUE(WindowLog::decode(huge, 3600).has_value());
}

} // namespace
} // namespace nembor
