// The versions block: its layout rules as a table, and the toggles, the preview picker and the
// keyframe button with real input.

#include "inspector/CardSection.h"
#include "inspector/OutputFooter.h"
#include "inspector/VersionsSection.h"
#include "SectionTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QPushButton>
#include <QStyleOptionButton>

namespace nembor::test {

TEST(VersionsRules, WhatShowsForStylesAndPreviews) {
    using S = FrameShape;
    struct Case {
        const char* name;
        ExportDestination destination;
        std::optional<std::vector<S>> versions;
        std::optional<S> preview;
        std::array<bool, 3> chosen;
        std::array<bool, 3> locked;
        std::vector<S> segments;
        bool follow;
        bool keyframe;
    };
    const Case cases[] = {
        {"youtube alone",
         ExportDestination::youtube,
         {},
         {},
         {true, false, false},
         {true, false, false},
         {},
         false,
         false},
        {"youtube and vertical",
         ExportDestination::youtube,
         std::vector{S::landscape, S::vertical},
         {},
         {true, true, false},
         {},
         {S::landscape, S::vertical},
         true,
         false},
        {"shorts alone",
         ExportDestination::shorts,
         {},
         {},
         {false, true, false},
         {false, true, false},
         {},
         true,
         false},
        {"square previewed",
         ExportDestination::youtube,
         std::vector{S::landscape, S::square},
         S::square,
         {true, false, true},
         {},
         {S::landscape, S::square},
         true,
         true},
        {"shorts with only landscape chosen",
         ExportDestination::shorts,
         std::vector{S::landscape},
         {},
         {true, false, false},
         {true, false, false},
         {S::landscape, S::vertical},
         false,
         false},
    };
    for (const Case& c : cases) {
        ProjectStyle style;
        style.destination = c.destination;
        style.versions = c.versions;
        const VersionsLayout layout = versionsLayout(style, c.preview);
        EXPECT_EQ(layout.chosen, c.chosen) << c.name;
        EXPECT_EQ(layout.locked, c.locked) << c.name;
        EXPECT_EQ(layout.previewSegments, c.segments) << c.name;
        EXPECT_EQ(layout.showsFollow, c.follow) << c.name;
        EXPECT_EQ(layout.showsKeyframe, c.keyframe) << c.name;
    }
    EXPECT_EQ(previewSegmentLabel(S::vertical), QStringLiteral("9:16"));
}

class VersionsSectionTest : public EditorTest {};

TEST_F(VersionsSectionTest, VerticalOnAndOffPreviewAndKeyframe) {
    EditorModel& editor = open();
    SectionHost host;
    auto* section = host.hold(new VersionsSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* landscape = qobject_cast<QCheckBox*>(findByName(section, QStringLiteral("Landscape 16:9")));
    ASSERT_NE(landscape, nullptr);
    EXPECT_TRUE(landscape->isChecked());
    EXPECT_FALSE(landscape->isEnabled());
    EXPECT_EQ(findByName(section, QStringLiteral("Preview 9:16")), nullptr);
    EXPECT_EQ(findByName(section, QStringLiteral("Follow the cursor and zoom")), nullptr);

    clickNamed(section, QStringLiteral("Vertical 9:16"));
    EXPECT_EQ(editor.style().versions, (std::vector{FrameShape::landscape, FrameShape::vertical}));
    EXPECT_TRUE(landscape->isEnabled());
    EXPECT_NE(findByName(section, QStringLiteral("Follow the cursor and zoom")), nullptr);
    EXPECT_EQ(findByName(section, QStringLiteral("Add Keyframe")), nullptr);

    clickNamed(section, QStringLiteral("Preview 9:16"));
    EXPECT_EQ(editor.previewShape(), FrameShape::vertical);
    clock->advance(1);
    editor.seek(3);
    clickNamed(section, QStringLiteral("Add Keyframe"));
    clickNamed(section, QStringLiteral("Add Keyframe"));
    EXPECT_EQ(editor.style().frameKeyframes.keyframes.size(), 1u);
    clock->advance(1);
    clickNamed(section, QStringLiteral("Follow the cursor and zoom"));
    EXPECT_FALSE(editor.style().frameFollows);
    undo.undo();
    EXPECT_TRUE(editor.style().frameFollows);

    // Choosing the destination's own shape unsets the preview shape.
    clickNamed(section, QStringLiteral("Preview 16:9"));
    EXPECT_EQ(editor.previewShape(), std::nullopt);

    clock->advance(1);
    clickNamed(section, QStringLiteral("Vertical 9:16"));
    EXPECT_EQ(editor.style().versions, std::nullopt);
    EXPECT_EQ(findByName(section, QStringLiteral("Preview 16:9")), nullptr);
    undo.undo();
    EXPECT_EQ(editor.style().versions, (std::vector{FrameShape::landscape, FrameShape::vertical}));
    EXPECT_NE(findByName(section, QStringLiteral("Preview 16:9")), nullptr);
}

TEST_F(VersionsSectionTest, FooterBlockIsDisabledWhileAnExportRuns) {
    EditorModel& editor = open();
    editor.setExportStagingFolder(folder.filePath(QStringLiteral("Staging")));
    editor.changeStyle([](ProjectStyle& s) { s.edits.setTrim(0, 0.3, recordingLength); });
    SectionHost host;
    host.hold(new OutputFooter(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* vertical = qobject_cast<QCheckBox*>(findByName(&host, QStringLiteral("Vertical 9:16")));
    auto* destination = findByName(&host, QStringLiteral("Export for"));
    ASSERT_NE(vertical, nullptr);
    ASSERT_TRUE(vertical->isEnabled());

    editor.exportVersions(folder.filePath(QStringLiteral("Exports")));
    ASSERT_TRUE(editor.isExporting());
    // A change of the style while the run goes on refreshes the block; it stays disabled.
    clock->advance(1);
    editor.changeStyle([](ProjectStyle& s) { s.padding = 0.1; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(vertical->isEnabled());
    EXPECT_FALSE(destination->isEnabled());
    QTest::mouseClick(vertical, Qt::LeftButton);
    EXPECT_EQ(editor.style().versions, std::nullopt);

    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && editor.isExporting())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    ASSERT_FALSE(editor.isExporting());
    EXPECT_FALSE(editor.exportError().has_value());
    EXPECT_TRUE(vertical->isEnabled());
    clickNamed(&host, QStringLiteral("Vertical 9:16"));
    EXPECT_EQ(editor.style().versions, (std::vector{FrameShape::landscape, FrameShape::vertical}));
}

TEST_F(VersionsSectionTest, UncheckedBoxesStandOutFromThePanelInEitherAppearance) {
    EditorModel& editor = open();
    // The appearance the panel is made in, then the switches while it is shown.
    const std::vector<std::vector<bool>> cases = {{true}, {false, true}, {false}, {true, false}};
    for (const std::vector<bool>& appearances : cases) {
        const bool dark = appearances.back();
        setAppearance(appearances.front());
        SectionHost host;
        host.hold(new OutputFooter(editor));
        host.hold(new CardSection(editor));
        ASSERT_TRUE(showAndWait(&host));
        for (std::size_t i = 1; i < appearances.size(); ++i)
            setAppearance(appearances[i]);
        const QImage picture = host.grab().toImage();
        for (const QString& name :
             {QStringLiteral("Vertical 9:16"), QStringLiteral("Square 1:1"), QStringLiteral("Intro card")}) {
            auto* box = qobject_cast<QCheckBox*>(findByName(&host, name));
            ASSERT_TRUE(box && box->isEnabled() && !box->isChecked()) << name.toStdString();
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect indicator = box->style()
                                        ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                        .translated(box->mapTo(&host, QPoint(0, 0)));
            // Three columns of the panel beside the box's left rim, the rim and one column inside:
            // the rim is an outline, at 3:1 against the panel.
            const QRect rim(indicator.left() - 3, indicator.top() + 3, 5, indicator.height() - 6);
            EXPECT_GE(contrastWithBackground(picture.copy(rim)), 3.0)
                << name.toStdString() << (dark ? " dark" : " light") << " after " << appearances.size();
        }
    }
    setAppearance(false);
}

} // namespace nembor::test
