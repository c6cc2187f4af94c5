// The zoom section, the selected zoom and its area picker: the rules as tables, and the controls
// and the picker's drag with real input over a real editor model, each undone.

#include "inspector/LabeledSlider.h"
#include "inspector/SelectedZoomSection.h"
#include "inspector/ZoomAreaPicker.h"
#include "inspector/ZoomSection.h"
#include "settings-kit/RZSwitch.h"
#include "SectionTesting.h"

#include <QComboBox>
#include <QLabel>

namespace nembor::test {

TEST(ZoomPickerRules, MomentAspectAndDrag) {
    struct Moment {
        double start, end, speed, moment;
    };
    for (const Moment& m : {Moment{2, 3, 1, 2.5}, Moment{2, 12, 0.45, 3.48}, Moment{2, 5, 0, 3.5}})
        EXPECT_NEAR(zoomPictureMoment(ZoomEdit{{}, m.start, m.end, {}, {}}, 1.8, m.speed), m.moment, 1e-9)
            << m.end << " " << m.speed;
    EXPECT_EQ(zoomPictureMoment(ZoomEdit{{}, 2, 12, {}, {}}, 1.8, 0.45),
              zoomPictureMoment(ZoomEdit{{}, 2, 12, {}, {}}, 2.6, 0.45)); // the depth does not count
    EXPECT_DOUBLE_EQ(zoomPictureAspect(2880, 1800), 1.6);
    EXPECT_DOUBLE_EQ(zoomPictureAspect(300, 0), 300);

    // A press 10 points right of the area's centre, dragged 20 points right: the centre moves 20.
    const QSizeF size(200, 100);
    const QRectF area(50, 25, 100, 50);
    const QSizeF hold = zoomDragHold({110, 50}, size, area);
    EXPECT_NEAR(hold.width(), 0.05, 1e-9);
    const FocusPoint moved = zoomDragFocus({130, 50}, size, hold);
    EXPECT_NEAR(moved.x * size.width(), 120, 1e-9);
    EXPECT_NEAR(moved.y, 0.5, 1e-9);
    // Outside the area, or with none drawn, the focus goes under the pointer; past an edge it stops.
    EXPECT_EQ(zoomDragHold({10, 10}, size, area), QSizeF(0, 0));
    EXPECT_EQ(zoomDragHold({110, 50}, size, std::nullopt), QSizeF(0, 0));
    EXPECT_EQ(zoomDragFocus({-40, 130}, size, {0, 0}), (FocusPoint{0, 1}));

    EXPECT_EQ(zoomRangeText(ZoomEdit{{}, 3.25, 6, {}, {}}), QStringLiteral("0:03.2 - 0:06.0"));
}

class ZoomSectionTest : public EditorTest {};

TEST_F(ZoomSectionTest, DefaultsEffectAndSwitchUndoably) {
    EditorModel& editor = open();
    SectionHost host;
    auto* section = host.hold(new ZoomSection(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* autoZoom = section->findChild<RZSwitch*>();
    ASSERT_NE(autoZoom, nullptr);
    EXPECT_TRUE(autoZoom->isChecked());
    const auto sliders = section->findChildren<LabeledSlider*>();
    ASSERT_EQ(sliders.size(), 3);
    EXPECT_EQ(sliders[0]->valueText(), QStringLiteral("1.8x"));
    auto* detail = section->findChild<QLabel*>(QStringLiteral("effectDetail"));
    EXPECT_EQ(detail->text(), QStringLiteral("The screen turns in 3D toward where you clicked."));
    EXPECT_NE(findByName(section, QStringLiteral("Strength")), nullptr);
    auto* footnote = section->findChild<QLabel*>(QStringLiteral("zoomFootnote"));
    EXPECT_TRUE(footnote->isVisible());

    // Effect None hides Strength; another effect brings it back.
    auto* effect = section->findChild<QComboBox*>();
    ASSERT_NE(effect, nullptr);
    effect->setFocus();
    QTest::keyClick(effect, Qt::Key_Home);
    EXPECT_EQ(editor.style().zoomEffect, ZoomEffect::none);
    EXPECT_EQ(detail->text(), QStringLiteral("Zooms go straight in and out."));
    EXPECT_EQ(findByName(section, QStringLiteral("Strength")), nullptr);
    undo.undo();
    EXPECT_EQ(editor.style().zoomEffect, ZoomEffect::tilt);
    EXPECT_NE(findByName(section, QStringLiteral("Strength")), nullptr);

    // Switching the automatic zooms off empties the list: the zoom rows are disabled, blur is not.
    clock->advance(1);
    ASSERT_FALSE(editor.workingZooms().empty());
    auto* depth = findByName(section, QStringLiteral("Depth"));
    click(autoZoom);
    EXPECT_FALSE(editor.style().autoZoom);
    EXPECT_TRUE(editor.workingZooms().empty());
    EXPECT_FALSE(depth->isEnabled());
    EXPECT_TRUE(findByName(section, QStringLiteral("Motion blur"))->isEnabled());
    undo.undo();
    EXPECT_TRUE(editor.style().autoZoom);
    EXPECT_TRUE(depth->isEnabled());

    // A selected zoom takes the footnote away.
    editor.setSelectedZoomID(editor.workingZooms().front().id);
    EXPECT_FALSE(footnote->isVisible());
}

TEST_F(ZoomSectionTest, SelectedZoomFixedFocusPickerDragAndDelete) {
    EditorModel& editor = open();
    const std::vector<ZoomEdit> automatic = editor.workingZooms();
    ASSERT_FALSE(automatic.empty());
    const ZoomEdit first = automatic.front();
    editor.setSelectedZoomID(first.id);
    SectionHost host;
    auto* zoomSection = host.hold(new ZoomSection(editor));
    auto* section = new SelectedZoomSection(editor);
    host.layout()->addWidget(section);
    ASSERT_TRUE(showAndWait(&host));
    ZoomAreaPicker* picker = section->picker();
    EXPECT_TRUE(waitUntil([&] { return picker->image().has_value(); }, 20000));
    EXPECT_NEAR(*picker->pictureMoment(),
                zoomPictureMoment(first, editor.style().zoomDepth, editor.style().zoomSpeed), 1e-9);
    EXPECT_LE(std::max(picker->image()->width(), picker->image()->height()), 640);
    auto* caption = section->findChild<QLabel*>(QStringLiteral("zoomFocusCaption"));
    EXPECT_EQ(caption->text(), zoomFocusCaption(false));

    // "Fixed" keeps where the camera pointed for this zoom, and stores every automatic zoom.
    clickNamed(section, QStringLiteral("Fixed"));
    ASSERT_TRUE(editor.style().zooms.has_value());
    EXPECT_EQ(editor.style().zooms->size(), automatic.size());
    ASSERT_TRUE(editor.selectedZoom()->focus);
    EXPECT_EQ(*editor.selectedZoom()->focus, editor.automaticSegment(first)->focus);
    EXPECT_NE(findByName(zoomSection, QStringLiteral("Your own zooms")), nullptr);
    undo.undo();
    EXPECT_FALSE(editor.style().zooms.has_value());
    EXPECT_EQ(caption->text(), zoomFocusCaption(false));

    // A drag on the picture sets the focus under the pointer (no area grabbed away from it).
    clock->advance(1);
    const QPoint from(picker->width() / 10, picker->height() / 10);
    const QPoint to(picker->width() * 3 / 4, picker->height() / 2);
    const bool startsInside = picker->drawnArea() && picker->drawnArea()->contains(from);
    QTest::mousePress(picker, Qt::LeftButton, {}, from);
    QTest::mouseMove(picker, to);
    QTest::mouseRelease(picker, Qt::LeftButton, {}, to);
    ASSERT_TRUE(editor.selectedZoom()->focus);
    if (!startsInside) {
        EXPECT_NEAR(editor.selectedZoom()->focus->x, double(to.x()) / picker->width(), 1e-9);
        EXPECT_NEAR(editor.selectedZoom()->focus->y, double(to.y()) / picker->height(), 1e-9);
    }
    EXPECT_EQ(caption->text(), zoomFocusCaption(true));
    EXPECT_TRUE(findByName(section, QStringLiteral("Fixed"))->property("checked").toBool());
    undo.undo(); // the whole drag is one step
    EXPECT_FALSE(editor.style().zooms.has_value());
    // Back on the automatic plan, whose segments changed: the selection went; select it again.
    editor.setSelectedZoomID(first.id);
    ASSERT_TRUE(editor.selectedZoom());

    // A later change of the zoom's end asks for a new picture; the depth alone does not.
    const auto moment = picker->pictureMoment();
    clock->advance(1);
    ASSERT_TRUE(editor.selectedZoom());
    ZoomEdit longer = *editor.selectedZoom();
    longer.depth = 2.4;
    editor.updateZoom(longer);
    EXPECT_EQ(picker->pictureMoment(), moment);
    longer.end += 0.01;
    longer.start += 0.5;
    editor.updateZoom(longer);
    EXPECT_NE(picker->pictureMoment(), moment);

    clock->advance(1);
    clickNamed(section, QStringLiteral("Delete Zoom"));
    EXPECT_EQ(editor.selectedZoomID(), std::nullopt);
    EXPECT_EQ(editor.style().zooms->size(), automatic.size() - 1);
    undo.undo();
    EXPECT_EQ(editor.style().zooms->size(), automatic.size());
}

} // namespace nembor::test
