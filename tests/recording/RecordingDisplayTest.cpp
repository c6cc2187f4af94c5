#include "model/RecordingDisplay.h"
#include "recording/CaptureSources.h"
#include "recording/RecordingWriter.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Rates = std::vector<std::int64_t>;

TEST(RecordingDisplayTest, FrameRateChoicesFromMaximumAndModes) {
    struct Case {
        std::int64_t maximum;
        std::vector<double> modes;
        Rates choices;
        std::int64_t preselected;
    };
    const Case cases[] = {
        {60, {59.94, 60, 0}, {24, 25, 30, 48, 50, 60}, 60},
        {120, {120}, {24, 25, 30, 48, 50, 60, 90, 100, 120}, 60},
        {75, {75}, {24, 25, 30, 48, 50, 60, 75}, 60},
        {30, {}, {24, 25, 30}, 30},
        {0, {0, 0}, {24, 25, 30}, 30}, // no usable modes: the floor of 30
        {60, {47.952}, {24, 25, 30, 48, 50, 60}, 60},
        {0, {144.0}, {24, 25, 30, 48, 50, 60, 90, 100, 120, 144}, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingDisplay::frameRateChoices(c.maximum, c.modes), c.choices) << c.maximum;
        EXPECT_EQ(RecordingDisplay::defaultRate(c.choices), c.preselected) << c.maximum;
    }
    EXPECT_EQ(RecordingDisplay::defaultRate({}), 60);
    EXPECT_EQ(RecordingDisplay::defaultRate({90, 120}), 120);
}

TEST(RecordingDisplayTest, DisplaysAreTitledByTheMonitorNotTheConnector) {
    // An EDID block with the monitor name descriptor "DELL U2720Q" in its second descriptor.
    QByteArray edid(128, '\0');
    const QByteArray name = QByteArrayLiteral("DELL U2720Q\n ");
    edid[72 + 3] = char(0xFC);
    edid.replace(72 + 5, name.size(), name);
    EXPECT_EQ(edidMonitorName(edid), u"DELL U2720Q"_qs);
    EXPECT_EQ(edidMonitorName(QByteArray(128, '\0')), QString());
    EXPECT_EQ(edidMonitorName(QByteArray(60, '\0')), QString());

    struct Case {
        const char* connector;
        const char* monitor;
        const char* title;
    };
    const Case cases[] = {
        {"HDMI-1", "DELL U2720Q", "DELL U2720Q"},
        {"eDP-1", "", "Built-in Display"},
        {"LVDS1", "", "Built-in Display"},
        {"screen", "", "Display"},
        {"", "", "Display"},
        {"DP-2", "", "Display"},
    };
    for (const Case& c : cases) {
        ScreenDisplay display;
        display.name = QString::fromUtf8(c.connector);
        display.monitorName = QString::fromUtf8(c.monitor);
        EXPECT_EQ(displayChoice(display).name, QString::fromUtf8(c.title)) << c.connector;
    }
}

TEST(RecordingWriterTest, EncodableSizeAndBitRate) {
    struct Size {
        double w, h, ew, eh;
    };
    for (const Size& s :
         {Size{5120, 2880, 5120, 2880}, Size{3025, 1965, 3024, 1964}, Size{10240, 2880, 8192, 2304},
          Size{9000, 5000, 7776, 4320}, Size{1, 9000, 2, 4320}, Size{0.5, 3, 2, 2}}) {
        EXPECT_EQ(RecordingWriter::encodableSize(s.w, s.h), QSizeF(s.ew, s.eh)) << s.w << "x" << s.h;
    }
    EXPECT_EQ(RecordingWriter::videoBitRate(30, 1280, 720), 4000000);
    EXPECT_EQ(RecordingWriter::videoBitRate(60, 1920, 1080), 12441600);
    EXPECT_EQ(RecordingWriter::videoBitRate(120, 1920, 1080), std::int64_t(1920 * 1080 * 90 * 0.1));
    EXPECT_EQ(RecordingWriter::videoBitRate(500, 1920, 1080), std::int64_t(1920 * 1080 * 150 * 0.1));
}

} // namespace
} // namespace nembor
