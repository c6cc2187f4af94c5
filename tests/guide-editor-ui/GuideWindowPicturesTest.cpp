// The guide window's pictures in light and dark: a guide of five steps on its cover, a step with
// every kind of mark and one selected, the crop overlay, an export under way, a step whose picture
// could not be saved, and an empty guide.

#include "GuideWindowFixture.h"

#include "guide-editor-ui/GuideCanvas.h"
#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor-ui/GuideExportFooter.h"
#include "guide-editor-ui/GuideInspector.h"

namespace nembor::test {
namespace {

using Tool = GuideEditorModel::Tool;
constexpr QSize pictureSize(960, 640);

class GuideWindowPictures : public ::testing::Test {
protected:
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    QPointer<GuideWindow> window;

    GuideEditorModel& openGuide(int steps) {
        const QString package = environment.makeGuide(
            QStringLiteral("Sharing a File"), steps,
            {QStringLiteral("Open the File menu"), QStringLiteral("Choose Share"),
             QStringLiteral("Pick the people"), QString(), QStringLiteral("Send the invitation")});
        window = environment.openReady(package);
        EXPECT_TRUE(showAndWait(window));
        GuideEditorModel& model = *window->session().model();
        if (steps > 0) {
            model.changeGuide([](Guide& guide) {
                guide.introduction = QStringLiteral("How to share a file with your team, step by step.");
                GuideStep& second = guide.steps[1];
                second.text = QStringLiteral("Click Share in the toolbar.");
                second.annotations = {
                    {QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0.05, 0.2}, {0.33, 0.5}},
                    {QUuid::createUuid(), GuideAnnotation::Kind::highlight, {0.4, 0.18}, {0.95, 0.37}},
                    GuideAnnotation::clickRing(0.83, 0.85, 960, 600),
                    {QUuid::createUuid(), GuideAnnotation::Kind::arrow, {0.55, 0.62}, {0.76, 0.8}},
                };
                guide.steps[2].crop = GuideRect{0.3, 0.1, 0.6, 0.6};
            });
        }
        return model;
    }

    // Waits until the shown step's picture and every thumbnail are there.
    void settle(GuideEditorModel& model) {
        GuideWindowEnvironment::settle();
        if (const auto step = model.selectedStep(); step && step->image) {
            model.displayImage(*step);
            EXPECT_TRUE(waitUntil([&] { return model.displayImages().contains(*step->image); }));
        }
        EXPECT_TRUE(waitUntil([&] { return model.thumbnails().size() == model.guide().steps.size(); }));
        GuideWindowEnvironment::settle();
    }

    void TearDown() override {
        if (window) window->close();
        GuideWindowEnvironment::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(GuideWindowPictures, CoverOfAFiveStepGuide) {
    GuideEditorModel& model = openGuide(5);
    model.selectStep(std::nullopt);
    settle(model);
    expectWindowPictures(window, QStringLiteral("guide-window-cover"), pictureSize);
}

TEST_F(GuideWindowPictures, StepWithEveryMark) {
    GuideEditorModel& model = openGuide(5);
    const GuideStep second = model.guide().steps[1];
    model.selectStep(second.id);
    model.setSelectedAnnotationID(second.annotations[1].id);
    settle(model);
    expectWindowPictures(window, QStringLiteral("guide-window-marks"), pictureSize);
}

TEST_F(GuideWindowPictures, CropOverlay) {
    GuideEditorModel& model = openGuide(5);
    model.selectStep(model.guide().steps[2].id);
    model.setTool(Tool::crop);
    settle(model);
    expectWindowPictures(window, QStringLiteral("guide-window-crop"), pictureSize);
}

TEST_F(GuideWindowPictures, ExportInProgress) {
    GuideEditorModel& model = openGuide(5);
    model.selectStep(model.guide().steps[0].id);
    settle(model);
    StillAnimations still;
    window->editorView()->inspector().footer().showExporting(GuideExportFormat::pdf);
    expectWindowPictures(window, QStringLiteral("guide-window-exporting"), pictureSize);
}

// The fourth step was captured while its picture could not be saved.
TEST_F(GuideWindowPictures, PictureNotSaved) {
    GuideEditorModel& model = openGuide(5);
    model.changeGuide([](Guide& guide) {
        GuideStep& fourth = guide.steps[3];
        fourth.image.reset();
        fourth.imageFailure = QStringLiteral(
            "/home/alex/.local/share/Kavrel Nembor/Staging/0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.kavrelguide/"
            "Images/6F1C0E2A-1B7D-4F7E-9C1A-2B3C4D5E6F70.png could not be written: No space left on device");
    });
    model.selectStep(model.guide().steps[3].id);
    GuideWindowEnvironment::settle();
    EXPECT_TRUE(waitUntil([&] { return model.thumbnails().size() == 4; }));
    GuideWindowEnvironment::settle();
    expectWindowPictures(window, QStringLiteral("guide-window-picture-not-saved"), pictureSize);
}

TEST_F(GuideWindowPictures, EmptyGuide) {
    GuideEditorModel& model = openGuide(0);
    settle(model);
    expectWindowPictures(window, QStringLiteral("guide-window-empty"), pictureSize);
}

} // namespace
} // namespace nembor::test
