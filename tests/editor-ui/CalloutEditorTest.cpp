// The callout sheet and its canvas: kind changes, fitting, hit tests, drag classification and the
// arrow's outline as tables; then real input: an arrow drawn on the canvas and saved with Return,
// and a sheet cancelled with Escape.

#include "EditorUiFixture.h"

#include "editor-ui/CalloutCanvas.h"
#include "editor-ui/CalloutEditor.h"
#include "editor-ui/CalloutGeometry.h"
#include "editor-ui/PictureCanvas.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <cmath>
#include <numbers>

namespace nembor::test {

namespace {

Callout calloutOf(Callout::Kind kind, FocusPoint a, FocusPoint b, RGBA color = Callout::palette()[0]) {
    Callout c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.a = a;
    c.b = b;
    c.color = color;
    c.start = 1;
    c.end = 4;
    return c;
}

void expectPoint(FocusPoint actual, FocusPoint expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

} // namespace

TEST(CalloutRules, KindChangesCarryPointsColourAndTimes) {
    using K = Callout::Kind;
    const RGBA red = Callout::palette()[0];
    const RGBA blue = Callout::palette()[2];
    const Callout box = calloutOf(K::box, {0.2, 0.3}, {0.4, 0.5}, blue);

    const Callout arrow = changeCalloutKind(box, K::arrow, 1, 10);
    expectPoint(arrow.a, {0.12, 0.58}, "an arrow from below left");
    expectPoint(arrow.b, {0.2, 0.5}, "pointing at the lower-left corner");
    EXPECT_EQ(arrow.color, blue);
    EXPECT_EQ(arrow.id, box.id);
    EXPECT_EQ(arrow.start, 1);
    EXPECT_EQ(arrow.end, 4);

    const Callout back = changeCalloutKind(arrow, K::box, 1, 10);
    expectPoint(back.a, {0.12, 0.58}, "the box spanned by the arrow");
    expectPoint(back.b, {0.2, 0.5}, "the box spanned by the arrow");

    Callout note = changeCalloutKind(calloutOf(K::box, {0.2, 0.2}, {0.4, 0.6}, red), K::note, 1, 10);
    EXPECT_EQ(note.text, QStringLiteral("Click here"));
    EXPECT_EQ(note.color, red) << "the box's colour wins over the note's yellow";
    expectPoint(note.a, {0.3, 0.4}, "a note at the box's centre");
    const Callout fromNote = changeCalloutKind(note, K::box, 1, 10);
    expectPoint(fromNote.a, {0.38, 0.38}, "the default box");
    expectPoint(fromNote.b, {0.62, 0.6}, "the default box");

    const Callout spotlight = calloutOf(K::spotlight, {0.1, 0.1}, {0.3, 0.3}, blue);
    EXPECT_EQ(changeCalloutKind(spotlight, K::box, 1, 10).color, red) << "the first palette colour";
    const Callout number = changeCalloutKind(note, K::number, 7, 10);
    EXPECT_EQ(number.text, QStringLiteral("7"));
    expectPoint(number.a, note.a, "a badge keeps its place");

    // An arrow from a box at the left edge is held inside the picture; times are put in order.
    Callout edge = calloutOf(K::box, {0.02, 0.9}, {0.3, 0.95});
    edge.start = 5;
    edge.end = 2;
    const Callout held = changeCalloutKind(edge, K::arrow, 1, 10);
    expectPoint(held.a, {0, 1}, "held to the picture");
    EXPECT_EQ(held.start, 2);
    EXPECT_EQ(held.end, 5);
}

TEST(CalloutRules, CanvasFittingHitsAndDrags) {
    // A 1600 × 900 picture in an 800 × 600 canvas: 800 × 450 at y 75.
    EXPECT_EQ(fittedImageRect({800, 600}, QSizeF(1600, 900)), QRectF(0, 75, 800, 450));
    EXPECT_EQ(fittedImageRect({800, 600}, std::nullopt), QRectF(0, 0, 800, 600));
    EXPECT_EQ(fittedImageRect({800, 600}, QSizeF(0.5, 10)), QRectF(0, 0, 800, 600));
    const QRectF image(0, 75, 800, 450);
    expectPoint(calloutFraction({-30, 600}, image), {0, 1}, "beyond the picture pins to its edge");

    using K = Callout::Kind;
    using D = CalloutDrag::Kind;
    // Box 0.25–0.5 × 0.2–0.6: canvas 200–400 × 165–345. Arrow from (200, 345) to (400, 165).
    const Callout box = calloutOf(K::box, {0.25, 0.2}, {0.5, 0.6});
    const Callout arrow = calloutOf(K::arrow, {0.25, 0.6}, {0.5, 0.2});
    const Callout note = calloutOf(K::note, {0.5, 0.5}, {0.5, 0.5});
    Callout tiny = calloutOf(K::box, {0.25, 0.2}, {0.26, 0.21}); // both handles within reach
    struct Case {
        const char* what;
        const Callout* callout;
        QPointF at;
        D kind;
    };
    const Case cases[] = {
        {"near a, inside the box: a resizes", &box, {208, 170}, D::handleA},
        {"near b", &box, {395, 340}, D::handleB},
        {"both handles near: a wins", &tiny, {204, 168}, D::handleA},
        {"inside the box: a move", &box, {300, 250}, D::move},
        {"outside the box: a new box", &box, {600, 250}, D::draw},
        {"on the arrow's shaft: a move", &arrow, {300, 255}, D::move},
        {"14 points off the shaft: a new arrow", &arrow, {312, 268}, D::draw},
        {"a note moves from anywhere", &note, {10, 10}, D::move},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifyCalloutDrag(*c.callout, image, c.at).kind, c.kind) << c.what;

    // A box moved into a corner stops at the edges with its size kept.
    const CalloutDrag move = classifyCalloutDrag(box, image, {300, 250});
    const Callout moved = applyCalloutDrag(box, move, {0, 1});
    expectPoint(moved.a, {0, 0.6}, "stopped at the left and bottom");
    expectPoint(moved.b, {0.25, 1}, "stopped at the left and bottom");
    // A note's centre never leaves the picture.
    const Callout movedNote = applyCalloutDrag(note, classifyCalloutDrag(note, image, {400, 300}), {1, 0});
    expectPoint(movedNote.a, {1, 0}, "the centre at the corner");
    // A draw starts at the press.
    const Callout drawn = applyCalloutDrag(box, classifyCalloutDrag(box, image, {600, 300}), {0.9, 0.9});
    expectPoint(drawn.a, {0.75, 0.5}, "anchored at the press");
    expectPoint(drawn.b, {0.9, 0.9}, "to the pointer");
}

TEST(CalloutRules, ThePictureShrinksWithoutLosingThinLines) {
    // A 1920 × 1080 picture in a 480 × 270 canvas: a quarter of its size. One-pixel black lines,
    // one at each row (and column) phase of four, each leave a grey row (column) in the canvas;
    // picking one pixel in four would lose three of them, as it lost the thin strokes of text.
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    const int lines[] = {800, 841, 882, 923};
    for (const int at : lines) {
        for (int x = 0; x < 800; ++x)
            picture.setPixel(x, at, qRgb(0, 0, 0));
        for (int y = 0; y < 600; ++y)
            picture.setPixel(at + 400, y, qRgb(0, 0, 0));
    }
    CalloutCanvas canvas;
    canvas.setCallout(calloutOf(Callout::Kind::box, {0.9, 0.05}, {0.95, 0.1}));
    canvas.resize(480, 270);
    canvas.setFrame(picture);
    // The canvas keeps its least height: the picture lies centred, `top` points down.
    ASSERT_EQ(canvas.imageRect().size(), QSizeF(480, 270));
    const int top = int(canvas.imageRect().top());
    const QImage shown = canvas.grab().toImage();

    const auto darkest = [&](int x0, int x1, int y0, int y1) {
        int least = 255;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                least = std::min(least, qGray(shown.pixel(x, y)));
        return least;
    };
    for (const int at : lines) {
        const int near = top + at / 4;
        EXPECT_LT(darkest(100, 100, near - 1, near + 1), 230) << "row " << at;
        EXPECT_LT(darkest(at / 4 + 100 - 1, at / 4 + 100 + 1, top + 50, top + 50), 230)
            << "column " << at + 400;
    }
    EXPECT_EQ(darkest(100, 100, top + 150, top + 160), 255) << "white stays white";
}

TEST(CalloutRules, ArrowOutline) {
    EXPECT_TRUE(arrowPath({10, 10}, {11, 11}).isEmpty()) << "2 points or less draws nothing";
    // Pointing right from (0, 0) to (100, 0): the shaft is 3 points wide up to x 88.8, the head
    // 14 points long with a half angle of 30.6°.
    const QPainterPath path = arrowPath({0, 0}, {100, 0});
    const QRectF bounds = path.boundingRect();
    EXPECT_NEAR(bounds.left(), 0, 1e-9);
    EXPECT_NEAR(bounds.right(), 100, 1e-9);
    EXPECT_NEAR(bounds.top(), -14 * std::sin(0.17 * std::numbers::pi), 1e-9);
    EXPECT_TRUE(path.contains(QPointF(50, 1.4)));
    EXPECT_FALSE(path.contains(QPointF(50, 1.6)));
    EXPECT_TRUE(path.contains(QPointF(95, 0)));
    EXPECT_TRUE(path.contains(QPointF(90, 5))) << "inside the head";
    EXPECT_FALSE(path.contains(QPointF(80, 5))) << "behind the head";
    EXPECT_TRUE(calloutNoteTextIsBlack(Callout::palette()[1]));
    EXPECT_TRUE(calloutNoteTextIsBlack(Callout::palette()[4]));
    EXPECT_FALSE(calloutNoteTextIsBlack(Callout::palette()[0]));
}

namespace {

class CalloutEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = openReady(EditorUiEnvironment::shared().copyOfSample(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EditorModel& model() const { return *window->session().model(); }
    CalloutEditor* sheet() const {
        QApplication::processEvents();
        CalloutEditor* editor = window->editorView()->calloutEditor();
        EXPECT_NE(editor, nullptr);
        EXPECT_TRUE(editor && waitUntil([editor] { return editor->isVisible(); }));
        return editor;
    }

    QPointer<EditorWindow> window;
};

} // namespace

TEST_F(CalloutEditorTest, DrawsAnArrowOnTheCanvasAndSavesItWithReturn) {
    model().seek(0.5);
    model().addCallout(Callout::Kind::arrow);
    CalloutEditor* editor = sheet();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isModal());
    EXPECT_EQ(findByName(editor, QStringLiteral("Delete")), nullptr) << "a new callout has no Delete";
    // A callout without an entrance shows None in the Entrance box.
    QComboBox* entrance = nullptr;
    for (QComboBox* box : editor->findChildren<QComboBox*>())
        if (box->accessibleName() == QStringLiteral("Entrance")) entrance = box;
    ASSERT_NE(entrance, nullptr);
    EXPECT_EQ(entrance->currentText(), title(Entrance::none));
    CalloutCanvas& canvas = editor->canvas();
    ASSERT_TRUE(waitUntil([&] { return canvas.hasFrame(); }, 10000)) << "the still never came";

    // Far from the default arrow: a new arrow from the press to the release.
    const QRectF image = canvas.imageRect();
    const QPoint from = calloutCanvasPoint({0.8, 0.2}, image).toPoint();
    const QPoint to = calloutCanvasPoint({0.6, 0.4}, image).toPoint();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, (from + to) / 2);
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    clickNamed(editor, QStringLiteral("Blue"));
    EXPECT_TRUE(model().style().callouts.empty()) << "nothing is stored before Done";

    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(model().style().callouts.size(), 1u);
    const Callout& saved = model().style().callouts.front();
    EXPECT_EQ(saved.kind, Callout::Kind::arrow);
    EXPECT_NEAR(saved.a.x, 0.8, 0.01);
    EXPECT_NEAR(saved.a.y, 0.2, 0.01);
    EXPECT_NEAR(saved.b.x, 0.6, 0.01);
    EXPECT_NEAR(saved.b.y, 0.4, 0.01);
    EXPECT_EQ(saved.color, Callout::palette()[2]);
    EXPECT_EQ(window->editorView()->calloutEditor(), nullptr);

    // Opened again from the lane's callout, a kind change and Escape leave it as it was.
    model().editCallout(saved.id);
    editor = sheet();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(findByName(editor, QStringLiteral("Delete")), nullptr);
    clickNamed(editor, label(Callout::Kind::note));
    EXPECT_EQ(editor->callout().kind, Callout::Kind::note);
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(model().style().callouts.front().kind, Callout::Kind::arrow);
    EXPECT_EQ(window->editorView()->calloutEditor(), nullptr);
}

} // namespace nembor::test
