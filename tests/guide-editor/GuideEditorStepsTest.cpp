// Step operations, marks and crop of the guide editor model.

#include "GuideEditorFixture.h"

namespace nembor::test {
namespace {

using Model = GuideEditorModel;

QString writePicture(const QString& path, QSize size) {
    EXPECT_TRUE(solidPicture(size.width(), size.height(), QColor(30, 140, 90)).save(path));
    return path;
}

TEST_F(GuideEditorTest, ImportsKeepThePanelOrderAfterTheSelectedStep) {
    std::vector<GuideStep> steps;
    for (int i = 0; i < 5; ++i)
        steps.push_back(pictureStep());
    Model& guide = open(guideWith(steps));
    guide.selectStep(steps[1].id);
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    const QStringList files{writePicture(folder.filePath(QStringLiteral("a.png")), {40, 30}), text,
                            writePicture(folder.filePath(QStringLiteral("b.png")), {10000, 5000}),
                            writePicture(folder.filePath(QStringLiteral("c.png")), {20, 20})};
    bool done = false;
    guide.importFiles(files, [&done] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));

    const auto& now = guide.guide().steps;
    ASSERT_EQ(now.size(), 8u);
    EXPECT_EQ(now[2].pixelWidth, 40);
    EXPECT_EQ(now[3].pixelWidth, 6144); // capped on its longer side
    EXPECT_EQ(now[3].pixelHeight, 3072);
    EXPECT_EQ(now[4].pixelWidth, 20);
    EXPECT_EQ(now[4].origin, GuideStep::Origin::imported);
    EXPECT_EQ(now[5].id, steps[2].id);
    EXPECT_EQ(guide.selectedStepIndex(), 4);
    EXPECT_EQ(guide.message(),
              QStringLiteral("These files are not pictures Kavrel Nembor can read: notes.txt"));
    for (int i = 0; i < 3; ++i)
        undo.undo();
    EXPECT_EQ(guide.guide().steps, steps);
}

TEST_F(GuideEditorTest, PastingTakesTheClipboardPictureAtItsSizeOrBeeps) {
    Model& guide = open(guideWith({}));
    guide.pastePicture();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(guide.guide().steps.empty());
    clipboard = solidPicture(7000, 300, Qt::darkGreen);
    guide.pastePicture();
    ASSERT_EQ(guide.guide().steps.size(), 1u);
    EXPECT_EQ(guide.guide().steps[0].pixelWidth, 7000);
    EXPECT_EQ(guide.selection(), Model::Selection::step(guide.guide().steps[0].id));
}

TEST_F(GuideEditorTest, ReplacingAPictureDropsMarksCropAndClickButKeepsTheWords) {
    GuideStep step = pictureStep();
    step.title = QStringLiteral("Share");
    step.text = QStringLiteral("Press Share.");
    step.videoTime = 4;
    step.click = GuidePoint{0.5, 0.5};
    step.crop = GuideRect{0.1, 0.1, 0.5, 0.5};
    step.annotations.push_back(GuideAnnotation::clickRing(0.5, 0.5, 320, 200));
    step.origin = GuideStep::Origin::click;
    // Captured without its picture: once given one, it no longer says why it had none.
    GuideStep notSaved;
    notSaved.id = QUuid::createUuid();
    notSaved.imageFailure = QStringLiteral("/Images/A.png could not be written: No space left on device");
    Model& guide = open(guideWith({step, notSaved}));
    guide.replacePictureWith(notSaved.id,
                             writePicture(folder.filePath(QStringLiteral("other.png")), {64, 48}));
    EXPECT_TRUE(guide.guide().steps[1].image);
    EXPECT_FALSE(guide.guide().steps[1].imageFailure);
    guide.replacePictureWith(step.id, folder.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(guide.message(), QStringLiteral("The picture could not be read."));
    guide.replacePictureWith(step.id, writePicture(folder.filePath(QStringLiteral("new.png")), {64, 48}));
    const GuideStep& now = guide.guide().steps[0];
    EXPECT_NE(now.image, step.image);
    EXPECT_EQ(now.pixelWidth, 64);
    EXPECT_TRUE(now.annotations.empty());
    EXPECT_FALSE(now.crop);
    EXPECT_FALSE(now.click);
    EXPECT_EQ(now.origin, GuideStep::Origin::imported);
    EXPECT_EQ(now.title, step.title);
    EXPECT_EQ(now.text, step.text);
    EXPECT_EQ(now.videoTime, step.videoTime);
    EXPECT_TRUE(images().contains(*step.image)); // until the close
}

TEST_F(GuideEditorTest, DeletingMovesTheSelectionAsExpected) {
    const GuideStep a = pictureStep(), b = pictureStep(), c = pictureStep();
    Model& guide = open(guideWith({a, b, c}));
    guide.selectStep(c.id);
    guide.deleteStep(c.id); // the selected last step: the new last one
    EXPECT_EQ(guide.selection(), Model::Selection::step(b.id));
    guide.deleteStep(a.id); // not selected: the selection stays
    EXPECT_EQ(guide.selection(), Model::Selection::step(b.id));
    guide.deleteStep(b.id); // the only step: the cover
    EXPECT_EQ(guide.selection(), Model::Selection::cover());
    undo.undo();
    EXPECT_EQ(guide.guide().steps.size(), 1u);
    EXPECT_EQ(guide.selection(), Model::Selection::cover()); // not restored by undo
}

TEST_F(GuideEditorTest, MovingAndDuplicating) {
    const GuideStep a = pictureStep(), b = pictureStep();
    Model& guide = open(guideWith({a, b}));
    guide.moveStep(a.id, -1);
    EXPECT_EQ(undo.undoCount(), 0);
    guide.moveStep(a.id, 1);
    EXPECT_EQ(guide.guide().steps[1].id, a.id);
    guide.moveSteps({1}, 0);
    EXPECT_EQ(guide.guide().steps[0].id, a.id);
    guide.duplicateStep(a.id);
    ASSERT_EQ(guide.guide().steps.size(), 3u);
    EXPECT_EQ(guide.guide().steps[1].image, a.image);
    EXPECT_EQ(guide.selectedStepIndex(), 1);
    EXPECT_EQ(undo.undoCount(), 3);
}

TEST_F(GuideEditorTest, ClicksBecomeStepsInTimeOrderAsOneUndoStep) {
    GuideStep front = pictureStep(); // no video time: stays at the front
    GuideStep middle = pictureStep();
    middle.videoTime = 2;
    Model& guide = open(guideWith({front, middle}));
    guide.selectStep(std::nullopt);
    const QString picture = *front.image;
    guide.addStepsFromClicks({{picture, 1920, 1080, 0.5, 0.5, 3}, {picture, 800, 600, 0.25, 0.5, 1}});
    const auto& steps = guide.guide().steps;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].id, front.id);
    EXPECT_EQ(steps[1].videoTime, 1.0);
    EXPECT_EQ(steps[2].id, middle.id);
    EXPECT_EQ(steps[3].videoTime, 3.0);
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(guide.selection(), Model::Selection::step(front.id)); // the cover was selected

    // The click ring: 0.045 of the shorter side, at least 40 pixels.
    const GuideAnnotation& wide = steps[3].annotations.at(0);
    EXPECT_EQ(wide.kind, GuideAnnotation::Kind::click);
    EXPECT_NEAR((wide.end.x - wide.start.x) * 1920, 48.6, 1e-9);
    const GuideAnnotation& small = steps[1].annotations.at(0);
    EXPECT_NEAR((small.end.x - small.start.x) * 800, 40, 1e-9);
    EXPECT_EQ(steps[1].click, (GuidePoint{0.25, 0.5}));
    EXPECT_EQ(steps[1].origin, GuideStep::Origin::click);

    guide.selectStep(middle.id);
    guide.addStepsFromClicks({{picture, 100, 100, 0.5, 0.5, 2}});
    ASSERT_EQ(steps.size(), 5u); // equal times go after the steps of that time
    EXPECT_EQ(steps[2].id, middle.id);
    EXPECT_EQ(steps[3].videoTime, 2.0);
    EXPECT_EQ(guide.selection(), Model::Selection::step(middle.id));
    guide.addStepsFromClicks({});
    EXPECT_EQ(undo.undoCount(), 2);
}

TEST_F(GuideEditorTest, CropsThatShowTheWholePictureOrAlmostNothingAreNone) {
    const GuideStep step = pictureStep();
    Model& guide = open(guideWith({step}));
    struct Case {
        GuideRect crop;
        bool stored;
    };
    for (const Case& c : {Case{{0.00005, 0, 0.99995, 1}, false}, Case{{0.1, 0.1, 0.015, 0.5}, false},
                          Case{{0.1, 0.1, 0.02, 0.02}, true}, Case{{0.5, 0.5, 0.9, 0.9}, true}}) {
        guide.setCrop(c.crop, step.id);
        EXPECT_EQ(guide.guide().steps[0].crop.has_value(), c.stored) << c.crop.x << " " << c.crop.width;
        if (c.stored) {
            EXPECT_EQ(*guide.guide().steps[0].crop, c.crop);
        }
    }
    guide.setCrop(std::nullopt, step.id);
    const int steps = undo.undoCount();
    guide.setCrop(std::nullopt, step.id); // nothing to reset
    EXPECT_EQ(undo.undoCount(), steps);
}

TEST_F(GuideEditorTest, MarksAreUndoStepsOfTheirOwnAndDeleteBeepsWithoutOne) {
    const GuideStep step = pictureStep(), other = pictureStep();
    Model& guide = open(guideWith({step, other}));
    GuideAnnotation arrow{QUuid::createUuid(), GuideAnnotation::Kind::arrow, {0.1, 0.1}, {0.4, 0.4}};
    GuideAnnotation box{QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0.5, 0.5}, {0.6, 0.6}};
    guide.addAnnotation(arrow, step.id);
    guide.addAnnotation(box, step.id);
    arrow.end = {0.9, 0.9};
    guide.updateAnnotation(arrow, step.id);
    EXPECT_EQ(undo.undoCount(), 3);
    EXPECT_EQ(guide.guide().steps[0].annotations[0].end, (GuidePoint{0.9, 0.9}));

    guide.setSelectedAnnotationID(arrow.id);
    guide.removeAnnotation(box.id, step.id); // not the selected one
    EXPECT_EQ(guide.selectedAnnotationID(), arrow.id);
    guide.deleteSelectedAnnotation();
    EXPECT_TRUE(guide.guide().steps[0].annotations.empty());
    EXPECT_FALSE(guide.selectedAnnotationID());
    guide.deleteSelectedAnnotation();
    EXPECT_EQ(beeps, 1);

    guide.setSelectedAnnotationID(arrow.id);
    guide.selectStep(other.id);
    EXPECT_FALSE(guide.selectedAnnotationID());
}

TEST_F(GuideEditorTest, ToolAndMarkNamesOfTheHighlight) {
    EXPECT_EQ(Model::title(Model::Tool::highlight), QStringLiteral("Highlight"));
    EXPECT_EQ(Model::title(GuideAnnotation::Kind::highlight), QStringLiteral("Highlight"));
    EXPECT_EQ(Model::title(Model::Tool::redact), QStringLiteral("Redact"));
}

} // namespace
} // namespace nembor::test
