#include "model/PointerLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Pause = PauseTimeline::Pause;

// Assembles one kind of record at a time; the other lists stay empty.
PointerLog assembleClicks(const std::vector<Click>& clicks, const std::vector<Pause>& pauses, double start,
                          double duration) {
    return PointerLog::assemble({}, clicks, {}, {}, {}, {}, {}, pauses, start, duration);
}
PointerLog assembleSamples(const std::vector<PointerSample>& samples, double start = 10,
                           double duration = 5) {
    return PointerLog::assemble(samples, {}, {}, {}, {}, {}, {}, {}, start, duration);
}
PointerLog assembleChanges(const std::vector<CursorShapeChange>& changes, double start = 10,
                           double duration = 5) {
    return PointerLog::assemble({}, {}, {}, changes, {}, {}, {}, {}, start, duration);
}

std::vector<double> times(const std::vector<Click>& clicks) {
    std::vector<double> t;
    for (const auto& c : clicks)
        t.push_back(c.time);
    return t;
}

TEST(PointerLogAssemble, PausesDropAndShiftTimes) {
    // Recording starts at host time 100; paused from 102 to 104 and from 106 on (never resumed).
    const std::vector<Pause> pauses{{102, 104}, {106, std::nullopt}};
    const std::vector<Click> clicks{
        {101, 0, 0, Click::Button::left},    // 1 s in
        {102, 0, 0, Click::Button::left},    // exactly at a pause's start: dropped
        {103.5, 0, 0, Click::Button::left},  // inside: dropped
        {104, 0, 0, Click::Button::right},   // exactly at its end: kept, shifted by the whole pause
        {105.5, 0, 0, Click::Button::other}, // shifted by the whole pause
        {106, 0, 0, Click::Button::left},    // the open pause covers everything from its start on
        {200, 0, 0, Click::Button::left},
    };
    const auto log = assembleClicks(clicks, pauses, 100, 10);
    EXPECT_EQ(times(log.clicks), (std::vector<double>{1, 2, 3.5}));
    EXPECT_EQ(log.clicks[1].button, Click::Button::right);
}

// Hostile pause lists (out of order, overlapping, an end before its start) give the times one
// pause at a time would; and 200,000 pauses with as many samples are assembled at once.
TEST(PointerLogAssemble, ManyPausesInAnyOrder) {
    // Overlapping pauses each take their own length away, as they did when looked at one by one.
    const std::vector<Pause> hostile{{20, 25}, {10, 12}, {11, 13}, {30, 29}, {40, std::nullopt}};
    const std::vector<Click> clicks{{5, 0, 0, {}},  {10.5, 0, 0, {}}, {12.5, 0, 0, {}}, {14, 0, 0, {}},
                                    {29, 0, 0, {}}, {31, 0, 0, {}},   {41, 0, 0, {}}};
    // 14: 4 s paused before it; 31: 9 s, the backwards pause counting as none.
    EXPECT_EQ(times(assembleClicks(clicks, hostile, 0, 100).clicks), (std::vector<double>{5, 10, 20, 22}));

    // Paused for the second half of every second; a sample in each first half.
    constexpr int count = 200'000;
    std::vector<Pause> pauses;
    std::vector<PointerSample> samples;
    for (int i = 0; i < count; ++i) {
        pauses.push_back({i + 0.5, i + 1.0});
        samples.push_back({i + 0.25, 0.5, 0.5});
    }
    const PointerLog log = PointerLog::assemble(samples, {}, {}, {}, {}, {}, {}, pauses, 0, count);
    ASSERT_EQ(log.samples.size(), std::size_t(count));
    for (int i : {0, 1, 99'999, count - 1})
        EXPECT_DOUBLE_EQ(log.samples[std::size_t(i)].time, 0.5 * i + 0.25) << i;
}

TEST(PointerLogAssemble, RecordsOutsideTheRecordingAreDroppedAndEqualTimesKeepTheirOrder) {
    const std::vector<Click> clicks{
        {15.0000001, 0, 0, Click::Button::left},                                   // a hair after the end
        {12, 0.3, 0, Click::Button::left},       {15, 0, 0, Click::Button::right}, // exactly at the end
        {9.99, 0, 0, Click::Button::left},       {10, 0, 0, Click::Button::other}, // exactly at the start
        {12, 0.1, 0, Click::Button::left},       {12, 0.2, 0, Click::Button::left},
    };
    const auto log = assembleClicks(clicks, {}, 10, 5);
    EXPECT_EQ(times(log.clicks), (std::vector<double>{0, 2, 2, 2, 5}));
    EXPECT_EQ(log.clicks[1].x, 0.3);
    EXPECT_EQ(log.clicks[2].x, 0.1);
    EXPECT_EQ(log.clicks[3].x, 0.2);

    // Key presses, shortcuts and scrolls follow the same rule.
    const auto all = PointerLog::assemble(
        {}, {}, {}, {}, {{16, KeyPress::Kind::space}, {11, KeyPress::Kind::letter}},
        {{9, QStringLiteral("⌘S")}, {14, QStringLiteral("⌘C")}}, {14.5, 3, 10.5}, {}, 10, 5);
    EXPECT_EQ(all.keys, (std::vector<KeyPress>{{1, KeyPress::Kind::letter}}));
    EXPECT_EQ(all.shortcuts, (std::vector<ShortcutPress>{{4, QStringLiteral("⌘C")}}));
    EXPECT_EQ(all.scrolls, (std::vector<double>{0.5, 4.5}));
}

TEST(PointerLogAssemble, PositionBeforeTheStartIsCarriedToZero) {
    struct Case {
        const char* what;
        std::vector<PointerSample> raw;
        std::vector<PointerSample> expected;
    };
    const Case cases[] = {
        {"sample exactly at 0 is kept, nothing carried",
         {{9, 0.9, 0.9}, {10, 0.1, 0.2}, {11, 0.3, 0.4}},
         {{0, 0.1, 0.2}, {1, 0.3, 0.4}}},
        {"carried sample before the first kept one",
         {{9.99, 0.1, 0.2}, {10.5, 0.3, 0.4}},
         {{0, 0.1, 0.2}, {0.5, 0.3, 0.4}}},
        {"only samples before the start: one at 0 at the last position",
         {{8, 0.1, 0.1}, {9, 0.2, 0.2}},
         {{0, 0.2, 0.2}}},
        {"no samples", {}, {}},
        {"after the end skipped", {{9, 0.5, 0.5}, {16, 0.7, 0.7}}, {{0, 0.5, 0.5}}},
        {"unsorted input is sorted first", {{11, 0.3, 0.3}, {9, 0.5, 0.5}}, {{0, 0.5, 0.5}, {1, 0.3, 0.3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assembleSamples(c.raw).samples, c.expected) << c.what;
}

TEST(PointerLogAssemble, ShapeInForceAtTheStartIsCarriedToZero) {
    struct Case {
        const char* what;
        std::vector<CursorShapeChange> raw;
        std::vector<CursorShapeChange> expected;
    };
    const Case cases[] = {
        {"change exactly at 0 becomes the carried shape", {{10, 2}, {12, -1}}, {{0, 2}, {2, -1}}},
        {"last change before the start is carried", {{8, 1}, {9, 0}, {11, 1}}, {{0, 0}, {1, 1}}},
        {"only changes before the start, the last the arrow", {{8, 1}, {9, -1}}, {}},
        {"only changes before the start", {{8, -1}, {9, 3}}, {{0, 3}}},
        {"arrow at the start adds nothing", {{9, -1}, {11, 0}}, {{1, 0}}},
        {"after the end skipped", {{9, 1}, {16, 0}}, {{0, 1}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(assembleChanges(c.raw).shapeChanges, c.expected) << c.what;
}

TEST(PointerLog, RoundTripsThroughPackageJson) {
    PointerLog log;
    log.samples = {{0, 0.25, -0.5}, {1.5, 1.25, 0.75}};
    log.clicks = {{1.5, 1.25, 0.75, Click::Button::other}};
    log.shapes = {{QStringLiteral("cursor-0.png"), 16, 24, 4.5, 2}};
    log.shapeChanges = {{0, 0}, {2, -1}};
    log.keys = {{3, KeyPress::Kind::deleteKey}, {3.5, KeyPress::Kind::returnKey}};
    log.shortcuts = {{4, QStringLiteral("⇧⌘S")}};
    log.scrolls = {4.25};
    const QByteArray bytes = log.encoded();
    EXPECT_TRUE(bytes.contains("\"delete\""));
    EXPECT_EQ(PointerLog::decode(bytes).value(), log);

    const QByteArray empty = PointerLog{}.encoded();
    for (const char* key : {"samples", "clicks", "shapes", "shapeChanges", "keys", "shortcuts", "scrolls"})
        EXPECT_TRUE(empty.contains(QByteArray("\"") + key + "\": [")) << key;
}

TEST(PointerLog, ReadsTolerantly) {
    const auto onlySamples = PointerLog::decode(R"({"samples":[{"time":1,"x":0.5,"y":0.5}]})");
    ASSERT_TRUE(onlySamples.has_value());
    EXPECT_EQ(onlySamples->samples.size(), 1u);
    EXPECT_TRUE(onlySamples->clicks.empty() && onlySamples->shapes.empty() && onlySamples->scrolls.empty());

    const auto textScrolls = PointerLog::decode(R"({"scrolls":"often","keys":[{"time":1,"kind":"space"}]})");
    ASSERT_TRUE(textScrolls.has_value());
    EXPECT_TRUE(textScrolls->scrolls.empty());
    EXPECT_EQ(textScrolls->keys.size(), 1u);

    // One unreadable element costs that element only.
    const auto badClick = PointerLog::decode(R"({"clicks":[{"time":1,"x":0,"y":0,"button":"middle"},
        {"time":2,"x":0,"y":0,"button":"left"},{"time":3,"x":0}],"scrolls":[1,"x",2]})");
    ASSERT_TRUE(badClick.has_value());
    EXPECT_EQ(badClick->clicks, (std::vector<Click>{{2, 0, 0, Click::Button::left}}));
    EXPECT_EQ(badClick->scrolls, (std::vector<double>{1, 2}));

    // A shape keeps its place so that the changes still point at the right shapes; a file name
    // that is not one plain name is not kept.
    const auto shapes = PointerLog::decode(R"({"shapes":[{"file":"cursor-0.png"},
        {"file":"../../x.png","width":1,"height":1,"hotSpotX":0,"hotSpotY":0},
        {"file":"cursor-2.png","width":8,"height":8,"hotSpotX":1,"hotSpotY":1}],
        "shapeChanges":[{"time":0,"shape":2},{"time":1,"shape":1.5}]})");
    ASSERT_TRUE(shapes.has_value());
    ASSERT_EQ(shapes->shapes.size(), 3u);
    EXPECT_EQ(shapes->shapes[0], CursorShape{});
    EXPECT_EQ(shapes->shapes[1].file, QString());
    EXPECT_EQ(shapes->shapes[2].file, QStringLiteral("cursor-2.png"));
    EXPECT_EQ(shapes->shapeChanges, (std::vector<CursorShapeChange>{{0, 2}}));

    for (const char* bad : {R"({"clicks":{"time":1}})", R"({"samples":3})", R"([])", R"(nope)"})
        EXPECT_FALSE(PointerLog::decode(bad).has_value()) << bad;
}

TEST(PointerLog, ALogLargerThanTheRecordingCanProduceIsRefusedBeforeParsing) {
    PointerLog log;
    for (int i = 0; i < 600; ++i)
        log.samples.push_back({i / 60.0, 0.5, 0.5});
    const QByteArray bytes = log.encoded();
    EXPECT_EQ(PointerLog::decode(bytes, 10).value(), log);

    // Ten seconds of recording cannot hold more than the loggers write in ten seconds.
    QByteArray huge = bytes;
    huge.insert(huge.indexOf('[') + 1, QByteArray(PointerLog::maxEncodedBytes(10), ' '));
    const auto refused = PointerLog::decode(huge, 10);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message().contains(QStringLiteral("more than a recording")));
    // Absurd durations are bounded by one day.
    EXPECT_EQ(PointerLog::maxEncodedBytes(1e308), PointerLog::maxEncodedBytes(24 * 60 * 60));
    EXPECT_EQ(PointerLog::maxEncodedBytes(-1), PointerLog::maxEncodedBytes(0));
}

// The file of a short recording that is far larger than such a recording can produce is refused
// on its size: its bytes are never read into memory.
TEST(PointerLog, ALogFileIsCheckedAgainstTheRecordingBeforeItIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pointer.json"));
    PointerLog log;
    log.samples = {{0, 0.5, 0.5}, {1, 0.6, 0.5}};
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(log.encoded());
    }
    EXPECT_EQ(PointerLog::read(path, 2).value(), log);
    // 400 MB (sparse: nothing is stored) under the 512 MB any file may hold, for a 2 s recording.
    ASSERT_TRUE(QFile::resize(path, qint64(400) << 20));
    const auto refused = PointerLog::read(path, 2);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().message().contains(QStringLiteral("too large to read")))
        << refused.error().message().toStdString();
    EXPECT_FALSE(PointerLog::read(dir.filePath(QStringLiteral("missing.json")), 2).has_value());
}

TEST(ShortcutPress, TextShowsHeldModifiersInOrderThenTheKeyName) {
    using M = ShortcutPress::Modifiers;
    struct Case {
        M held;
        std::uint32_t keysym;
        const char* typed;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {M{true, true, false, false}, 0xff1b, "\x1b", QStringLiteral("⌃⌥⎋")}, // Control-Option-Escape
        {M{false, false, true, true}, 0x73, "s", QStringLiteral("⇧⌘S")},
        {M{true, true, true, true}, 0xffc9, "", QStringLiteral("⌃⌥⇧⌘F12")},
        {M{false, false, false, true}, 0x20, " ", QStringLiteral("⌘Space")},
        {M{false, false, false, true}, 0xff8d, "\r", QStringLiteral("⌘⌤")},
        {M{false, false, false, true}, 0xe9, "é", QStringLiteral("⌘É")},
        {M{false, false, true, true}, 0xffe1, "", std::nullopt},     // Shift itself
        {M{false, false, false, true}, 0xffeb, "", std::nullopt},    // Super itself
        {M{false, true, true, false}, 0x61, "a", std::nullopt},      // neither Control nor Super
        {M{true, false, false, false}, 0x12345, "", std::nullopt},   // nothing typed
        {M{true, false, false, false}, 0x12345, "\t", std::nullopt}, // white space
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortcutPress::displayText(c.held, c.keysym, QString::fromUtf8(c.typed)), c.expected)
            << std::hex << c.keysym;
    EXPECT_EQ(ShortcutPress::keyNames().size(), 27u);
}

} // namespace
} // namespace nembor
