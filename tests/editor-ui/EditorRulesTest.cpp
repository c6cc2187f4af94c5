// The project window's rules without widgets: lane rows, the trim shown while a handle is
// dragged, item boxes, the preview's place and a new window's frame.

#include "editor-ui/EditorWindowController.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/StripLayout.h"

#include <QDir>
#include <vector>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor::test {

TEST(EditorRules, LaneRowsFollowTheShownLanes) {
    // Lanes by their first letters: h hidden areas, c camera, o overlays, a captions, f frame
    // keyframes, s steps, p chapters; then the expected zoom row, the other rows and the height.
    struct Case {
        const char* lanes;
        double zooms;
        std::vector<double> rows; // in the order above, for the lanes shown
        double height;
    };
    const Case cases[] = {
        {"", 34, {}, 54},
        {"h", 46, {32}, 66},
        {"hcoafsp", 46, {32, 70, 90, 112, 130, 150, 170}, 186},
        {"ap", 34, {58, 76}, 92},
    };
    for (const Case& c : cases) {
        const QString lanes = QString::fromLatin1(c.lanes);
        LaneInputs inputs;
        inputs.hiddenAreas = lanes.contains(QLatin1Char('h'));
        inputs.camera = lanes.contains(QLatin1Char('c'));
        inputs.overlays = lanes.contains(QLatin1Char('o'));
        inputs.captions = lanes.contains(QLatin1Char('a'));
        inputs.frameKeyframes = lanes.contains(QLatin1Char('f'));
        inputs.steps = lanes.contains(QLatin1Char('s'));
        inputs.chapters = lanes.contains(QLatin1Char('p'));
        const LaneLayout layout = laneLayout(inputs);
        std::vector<double> rows;
        for (const auto& row : {layout.hiddenAreas, layout.camera, layout.overlays, layout.captions,
                                layout.frameKeyframes, layout.steps, layout.chapters})
            if (row) rows.push_back(*row);
        EXPECT_EQ(layout.zooms, c.zooms) << c.lanes;
        EXPECT_EQ(rows, c.rows) << c.lanes;
        EXPECT_EQ(layout.height, c.height) << c.lanes;
    }
}

TEST(EditorRules, TrimShownFollowsTheDraggedHandleAnywhere) {
    EditList edits;
    edits.trimStart = 1;
    EXPECT_DOUBLE_EQ(trimShown(edits, 10, std::nullopt).end, 10);
    edits.trimEnd = 12; // past the recording: the recording's end
    EXPECT_DOUBLE_EQ(trimShown(edits, 10, std::nullopt).end, 10);
    // A start handle dragged past the end is shown there; only the release applies the rules.
    const TrimShown dragged = trimShown(edits, 10, TrimDrag{true, 9.9});
    EXPECT_DOUBLE_EQ(dragged.start, 9.9);
    EXPECT_DOUBLE_EQ(dragged.end, 10);
}

TEST(EditorRules, ItemsKeepTheirLeastWidthsAndTextsDrawAboveCallouts) {
    ProjectStyle style;
    TextOverlay text;
    text.id = QUuid::createUuid();
    text.text = QStringLiteral("\nSecond line");
    text.start = text.end = 2;
    style.texts.push_back(text);
    Callout callout;
    callout.id = QUuid::createUuid();
    callout.start = 1;
    callout.end = 3;
    style.callouts.push_back(callout);
    CaptionCue cue;
    cue.id = QUuid::createUuid();
    cue.start = cue.end = 4;
    cue.text = QStringLiteral("Hello");
    style.captions.push_back(cue);

    TimeScale scale;
    scale.setDuration(10);
    scale.setWidth(1000);
    StripItemInputs inputs;
    inputs.style = &style;
    LaneInputs lanes;
    lanes.overlays = lanes.captions = true;
    const LaneLayout layout = laneLayout(lanes);
    const auto items = stripItems(inputs, layout, scale);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, StripItem::Kind::callout);
    EXPECT_EQ(items[1].kind, StripItem::Kind::text);
    EXPECT_DOUBLE_EQ(items[1].box.width(), 4);
    EXPECT_EQ(items[1].label, QString()); // a text that starts with a line feed shows only its symbol
    EXPECT_EQ(items[2].kind, StripItem::Kind::caption);
    EXPECT_DOUBLE_EQ(items[2].box.width(), 2);
    // Captions let clicks through; at the text's place the text wins over the callout beneath.
    EXPECT_FALSE(itemAt(items, items[2].box.center()));
    EXPECT_EQ(itemAt(items, items[1].box.center())->kind, StripItem::Kind::text);
}

TEST(EditorRules, PreviewKeepsTheOutputRatioInsideThePadding) {
    struct Case {
        QSizeF area;
        QSize output;
        QRectF expected;
    };
    const Case cases[] = {
        {{1000, 600}, {1920, 1080}, {20, 30, 960, 540}},
        {{1000, 600}, {1080, 1920}, {342.5, 20, 315, 560}},
        {{1000, 600}, {1080, 1080}, {220, 20, 560, 560}},
        {{30, 30}, {1920, 1080}, {}},
    };
    for (const Case& c : cases) {
        const QRectF rect = previewPictureRect(c.area, c.output);
        EXPECT_NEAR(rect.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(rect.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(rect.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(rect.height(), c.expected.height(), 1e-9);
    }
}

TEST(EditorRules, NewWindowFrameFitsTheScreen) {
    const QRectF large = defaultEditorWindowFrame(QRectF(0, 25, 1440, 875));
    EXPECT_DOUBLE_EQ(large.width(), 1280);
    EXPECT_DOUBLE_EQ(large.height(), 805);
    EXPECT_DOUBLE_EQ(large.center().x(), 720);
    EXPECT_DOUBLE_EQ(large.center().y(), 25 + 437.5);
    const QRectF small = defaultEditorWindowFrame(QRectF(0, 0, 1024, 640));
    EXPECT_NEAR(small.width(), 942.08, 1e-9);
    EXPECT_NEAR(small.height(), 588.8, 1e-9);
}

TEST(EditorRules, RegistryKeyIsTheCanonicalPath) {
    QTemporaryDir root;
    const QString package = root.filePath(QStringLiteral("A.kavrelnembor"));
    QDir().mkpath(package);
    const QString link = root.filePath(QStringLiteral("B.kavrelnembor"));
    ASSERT_TRUE(QFile::link(package, link));
    const QString key = EditorWindowController::keyOf(package);
    for (const QString& other : {package + QStringLiteral("/"), package + QStringLiteral("/."),
                                 root.filePath(QStringLiteral("x/../A.kavrelnembor")), link})
        EXPECT_EQ(EditorWindowController::keyOf(other), key) << other.toStdString();
}

} // namespace nembor::test
