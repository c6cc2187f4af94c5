#include "model/PointerLog.h"
#include "model/WindowLog.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

// The logs are read straight from their bytes; reading them through the whole parsed document
// must give the same log, or the same failure.
template <class Log> void expectSameAsWholeDocument(const QByteArray& bytes) {
    const auto streamed = Log::decode(bytes);
    const auto whole = decodeJsonBytes<Log>(bytes);
    ASSERT_EQ(streamed.has_value(), whole.has_value())
        << bytes.left(200).toStdString() << "\n"
        << (whole ? streamed.error() : whole.error()).message().toStdString();
    if (whole) {
        EXPECT_EQ(*streamed, *whole) << bytes.left(200).toStdString();
    } else {
        EXPECT_EQ(streamed.error().message(), whole.error().message()) << bytes.left(200).toStdString();
    }
}

// Every prefix of the bytes, and the bytes with each one left out or replaced by one that matters
// to JSON (a NUL among them).
template <class Log> void expectSameForEveryCutAndSlip(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        expectSameAsWholeDocument<Log>(bytes.left(i));
        QByteArray shorter = bytes;
        expectSameAsWholeDocument<Log>(shorter.remove(i, 1));
        for (const char c : QByteArray("\"[]{},:0-.e \\n\xff", 16)) {
            QByteArray changed = bytes;
            changed[i] = c;
            expectSameAsWholeDocument<Log>(changed);
        }
    }
}

const char* const samplesElement = R"({"time":1,"x":0.5,"y":0.25})";

TEST(LogReading, PointerLogReadsAsItsWholeDocumentDoes) {
    PointerLog log;
    log.samples = {{0, 0.25, -0.5}, {1.5, 1.25, 0.75}};
    log.clicks = {{1.5, 1.25, 0.75, Click::Button::other}};
    log.shapes = {{QStringLiteral("cursor-0.png"), 16, 24, 4.5, 2}};
    log.shapeChanges = {{0, 0}, {2, -1}};
    log.keys = {{3, KeyPress::Kind::deleteKey}};
    log.shortcuts = {{4, QStringLiteral("⇧⌘S")}};
    log.scrolls = {4.25};
    const QByteArray s = samplesElement;
    const QByteArray cases[] = {
        log.encoded(),
        compactJsonBytes(toJson(log)),
        "\xef\xbb\xbf\r\n{\t\"samples\" :\n[ " + s + " ]\r\n}\n",
        // unreadable elements, each dropped alone
        R"({"samples":[)" + s +
            R"(,{"time":"1","x":0,"y":0},{"time":1,"x":0},[1,2,3],5,null,{"time":1,"x":0,"y":null},
            {"time":2,"x":[0],"y":0},{"time":3,"x":0,"y":0,"more":{"deep":[1,[2,{}]]}}],
            "clicks":[{"time":1,"x":0,"y":0,"button":"middle"},{"time":2,"x":0,"y":0,"button":"left"},{}],
            "shapes":[{"file":"cursor-0.png"},{"file":"../x.png","width":1,"height":1,"hotSpotX":0,"hotSpotY":0},
            7,{"file":"c\u0075rsor-2.png","width":8,"height":8,"hotSpotX":1,"hotSpotY":1}],
            "shapeChanges":[{"time":0,"shape":2.0},{"time":1,"shape":1.5},{"time":2,"shape":1e2},
            {"time":3,"shape":9999999999},{"time":4,"shape":"2"},{"time":5,"shape":-1}],
            "keys":[{"time":1,"kind":"space"},{"time":2,"kind":"Space"},{"time":3,"kind":"delete"}],
            "shortcuts":[{"time":1,"keys":"\u2318S\ud800\q"},{"time":2,"keys":5},{"time":3,"keys":""}],
            "scrolls":[1,"x",null,[2],3e0,-0.0]})",
        // lists that are not lists, documents that are not objects
        R"({"samples":3})",
        R"({"samples":{}})",
        R"({"clicks":"x","samples":[]})",
        R"({"shapes":true})",
        R"({"keys":null,"scrolls":"often"})",
        R"({"scrolls":{"a":1}})",
        "[]",
        "[{\"samples\":[]}]",
        "{}",
        R"({"samples":[],"clicks":[],"shapes":[],"shapeChanges":[],"keys":[],"shortcuts":[],"scrolls":[]})",
        // repeated keys: the last one counts, in the log and in each element
        R"({"samples":[{"time":9,"x":0,"y":0}],"samples":[)" + s + "]}",
        R"({"samples":[)" + s + R"(],"samples":null})",
        R"({"samples":[)" + s + R"(],"samples":5})",
        R"({"samples":5,"samples":[)" + s + "]}",
        R"({"samples":[{"time":1,"time":"x","x":0,"y":0},{"time":"x","x":0,"y":0,"time":2}]})",
        // keys written with escapes or outside ASCII
        R"({"s\u0061mples":[{"\u0074ime":1,"x":0,"y":0}],"sämples":[1],"samples\u0000":5})",
        // junk around and inside, too deep at last
        R"({"junk":{"a":[[[{"b":null}]]],"c":"\ud800\/"},"samples":[)" + s + R"(],"more":[true,false]})",
        "{\"junk\":" + QByteArray(1023, '[') + QByteArray(1023, ']') + "}",
        "{\"samples\":[" + s + "],\"junk\":" + QByteArray(1024, '[') + QByteArray(1024, ']') + "}",
        // numbers at their edges
        R"({"samples":[{"time":-0.0,"x":1e-320,"y":1.7976931348623157e308},{"time":1.,"x":-.5,"y":.5}]})",
        R"({"samples":[)" + s + R"(,{"time":1e400,"x":0,"y":0}]})",
        R"({"shapeChanges":[{"time":0,"shape":2147483648},{"time":0,"shape":-2147483648}]})",
        // not JSON at all, or not only JSON
        "",
        "nope",
        R"({"samples":[)" + s + "]}x",
        "{\"samples\":[" + s + "],\"k\":\"\xed\xa0\x80\"}",
        R"({"samples":[)" + s + ",]}",
    };
    for (const QByteArray& bytes : cases)
        expectSameAsWholeDocument<PointerLog>(bytes);
    expectSameForEveryCutAndSlip<PointerLog>(
        R"({"samples":[{"time":1,"x":0.5,"y":-2e-1}],"shapes":[{"file":"a.png","width":1,"height":2,)"
        R"("hotSpotX":0,"hotSpotY":0}],"keys":[{"time":1,"kind":"letter"}],"scrolls":[2]})");
}

TEST(LogReading, WindowLogReadsAsItsWholeDocumentDoes) {
    WindowLog log;
    log.snapshots = {{0, {{1, {0.1, 0.1, 0.5, 0.5}}, {2, {0, 0, 1, 1}}}}, {2, {}}};
    const QByteArray cases[] = {
        log.encoded(),
        packageJsonBytes(toJson(log)),
        // unreadable windows and snapshots, each dropped alone
        R"({"interval":0.1,"snapshots":[{"time":0,"windows":[[1,0,0,0.5,0.5],[2,0,0,0.5],[3.9,0.1,0.1,0.2,0.2],
            [1e30,0,0,1,1],["4",0,0,1,1],[9223372036854775807,0,0,1,1],[-9223372036854775809,0,0,1,1],
            [9223372036854775808,0,0,1,1],[1,0,0,1,[1]],[1,0,0,1,1,1],{"a":1},null,[-2.5e0,0,0,1,1]]},
            {"time":1},{"windows":[]},{"time":"1","windows":[]},{"time":1,"windows":{}},{"time":1,"windows":null},
            [],5,{"time":2,"windows":[[1,0,0,1,1]],"windows":[]},{"time":3,"windows":[[7,0,0,1,1]],"junk":[[]]}]})",
        // the log's own keys
        R"({"interval":0.1})",
        R"({"snapshots":[]})",
        R"({"interval":"0.1","snapshots":[]})",
        R"({"interval":0.1,"snapshots":{}})",
        R"({"interval":null,"snapshots":[]})",
        "[1]",
        R"({"interval":0.1,"snapshots":[],"snapshots":5})",
        R"({"snapshots":5,"interval":"x"})",
        R"({"interval":1,"interval":0.5,"snapshots":[{"time":0,"windows":[]}],"snapshots":[]})",
        R"({"interval":0.1,"snapshots":[{"time":0,"windows":[[1,0,0,1,1]]}],"snapshots":null})",
        // not JSON
        R"({"interval":0.1,"snapshots":[{"time":0,"windows":[[1,0,0,1,1e999]]}]})",
        R"({"interval":0.1,"snapshots":[{"time":0,"windows":[[1,0,0,1,1]})",
    };
    for (const QByteArray& bytes : cases)
        expectSameAsWholeDocument<WindowLog>(bytes);
    expectSameForEveryCutAndSlip<WindowLog>(
        R"({"interval":0.1,"snapshots":[{"time":0.5,"windows":[[1,0.1,0.2,0.5,0.5]]},{"time":1,"windows":[]}]})");
}

} // namespace
} // namespace nembor
