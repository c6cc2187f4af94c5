// Zoom edits, texts and callouts through the editor model.

#include "EditorFixture.h"

#include <limits>

namespace nembor::test {
namespace {

using EditorEditsTest = EditorTest;

ZoomEdit zoomAt(double start, double end) {
    return {QUuid::createUuid(), start, end, std::nullopt, std::nullopt};
}

TEST_F(EditorEditsTest, TheFirstZoomChangeTurnsTheAutomaticZoomsIntoAnOwnList) {
    open(false);
    const std::vector<ZoomEdit> automatic = model->workingZooms();
    ASSERT_EQ(automatic.size(), model->segments().size());
    ASSERT_GE(automatic.size(), 2u);
    EXPECT_EQ(automatic[1].id, QUuid(QStringLiteral("A0000000-0000-4000-8000-000000000001")));

    // Unknown id or no change: nothing, no step.
    model->updateZoom(zoomAt(1, 2));
    model->updateZoom(automatic[0]);
    EXPECT_FALSE(model->style().zooms);
    EXPECT_EQ(undo.undoCount(), 0);

    ZoomEdit deeper = automatic[1];
    deeper.depth = 2.5;
    model->updateZoom(deeper);
    ASSERT_TRUE(model->style().zooms);
    EXPECT_EQ(model->style().zooms->size(), automatic.size());
    EXPECT_EQ(model->style().zooms->at(0), automatic[0]);
    EXPECT_EQ(model->style().zooms->at(1), deeper);
    // Inspector changes in quick succession merge.
    deeper.depth = 2.6;
    clock->advance(0.2);
    model->updateZoom(deeper);
    EXPECT_EQ(undo.undoCount(), 1);
}

TEST_F(EditorEditsTest, EdgeDragsKeepTheShortestLengthAndStayInTheirRoom) {
    open(false);
    const ZoomEdit a = zoomAt(1, 3);
    const ZoomEdit b = zoomAt(4, 6);
    const std::vector<ZoomEdit> list{b, a};
    struct Case {
        ZoomEdit zoom;
        ZoomEdits::Edge edge;
        double to;
        double start, end;
    };
    for (const Case& c :
         {Case{b, ZoomEdits::Edge::end, 4.1, 4, 4.6}, Case{b, ZoomEdits::Edge::start, 2, 3, 6},
          Case{a, ZoomEdits::Edge::end, 5, 1, 4}, Case{a, ZoomEdits::Edge::start, -1, 0, 3},
          Case{b, ZoomEdits::Edge::end, 20, 4, 10}}) {
        const auto dragged = model->applyZoomEdgeDrag(list, c.zoom.id, c.edge, c.to);
        ASSERT_EQ(dragged.size(), 2u);
        const ZoomEdit& z = dragged[c.zoom.id == a.id ? 0 : 1];
        EXPECT_DOUBLE_EQ(z.start, c.start) << c.to;
        EXPECT_DOUBLE_EQ(z.end, c.end) << c.to;
    }
}

TEST_F(EditorEditsTest, AddingDeletingAndResettingZooms) {
    open(false);
    ProjectStyle style = model->style();
    const ZoomEdit first = zoomAt(1, 3);
    style.zooms = std::vector<ZoomEdit>{first, zoomAt(3.5, 8)};
    model->setStyle(style);
    const int steps = undo.undoCount();

    model->seek(2); // inside a zoom: only selects it
    model->addZoomAtPlayhead();
    EXPECT_EQ(model->selectedZoomID(), first.id);
    EXPECT_EQ(undo.undoCount(), steps);

    model->seek(3.2); // 0.5 s of room: nothing
    model->addZoomAtPlayhead();
    EXPECT_EQ(model->style().zooms->size(), 2u);

    player->play();
    model->seek(8.5);
    model->addZoomAtPlayhead();
    ASSERT_EQ(model->style().zooms->size(), 3u);
    const ZoomEdit added = model->style().zooms->back();
    EXPECT_EQ(added.start, 8);
    EXPECT_EQ(added.end, 10);
    EXPECT_EQ(model->selectedZoomID(), added.id);
    EXPECT_EQ(player->playRate, 0);
    EXPECT_GE(model->currentTime(), 8);
    EXPECT_EQ(undo.undoCount(), steps + 1);

    model->deleteZoom(first.id); // not the selected one
    EXPECT_EQ(model->selectedZoomID(), added.id);
    model->deleteZoom(added.id);
    EXPECT_FALSE(model->selectedZoomID());
    EXPECT_EQ(model->style().zooms->size(), 1u);

    model->resetZooms();
    EXPECT_FALSE(model->style().zooms);
    const int afterReset = undo.undoCount();
    model->setSelectedZoomID(model->workingZooms().front().id);
    model->resetZooms(); // already automatic: no step, selection cleared
    EXPECT_EQ(undo.undoCount(), afterReset);
    EXPECT_FALSE(model->selectedZoomID());
}

TEST_F(EditorEditsTest, AddingAZoomInsideAnAutomaticOneSelectsItAndSaysSo) {
    open(false);
    ASSERT_FALSE(model->style().zooms);
    const std::vector<ZoomEdit> automatic = model->workingZooms();
    ASSERT_FALSE(automatic.empty()) << "the clicks made no automatic zoom";
    const ZoomEdit zoom = automatic.back();
    model->seek((zoom.start + zoom.end) / 2);
    const int steps = undo.undoCount();

    model->addZoomAtPlayhead();
    EXPECT_EQ(model->selectedZoomID(), zoom.id);
    EXPECT_FALSE(model->style().zooms) << "the automatic zooms stay automatic";
    EXPECT_EQ(undo.undoCount(), steps);
    ASSERT_TRUE(statusNote->text()) << "nothing told why no zoom was added";
    EXPECT_EQ(*statusNote->text(),
              QStringLiteral("The playhead is in a zoom already. That zoom is selected."));
}

TEST_F(EditorEditsTest, ZoomViewportOnlyForAZoomThatStartsAPlanSegment) {
    open(false);
    const ZoomSegment& segment = model->plan().camera.segments.front();
    ZoomEdit matching = zoomAt(segment.zoomInStart, segment.zoomOutEnd);
    const auto viewport = model->zoomViewport(matching);
    ASSERT_TRUE(viewport);
    // Zoomed in, the viewport is a part of the recording, about 1/depth of it.
    EXPECT_GT(viewport->width(), 0.2);
    EXPECT_LT(viewport->width(), 0.95);
    EXPECT_NEAR(viewport->width() / viewport->height(), 1.0,
                0.2); // same shape as the 160 × 96 recording in 16:9

    matching.start += 0.01;
    EXPECT_FALSE(model->zoomViewport(matching));

    ProjectStyle style = model->style();
    style.zooms = std::vector<ZoomEdit>{zoomAt(0, 3)};
    model->setStyle(style);
    ASSERT_EQ(model->plan().camera.segments.front().zoomInStart, 0);
    EXPECT_TRUE(model->zoomViewport(zoomAt(-0.5, 3)));
}

TEST_F(EditorEditsTest, TextsAreAddedAtThePlayheadAndSelectingShowsThem) {
    open(false);
    model->seek(10);
    model->addText();
    ASSERT_EQ(model->style().texts.size(), 1u);
    const TextOverlay text = model->style().texts.front();
    EXPECT_DOUBLE_EQ(text.start, 9.5);
    EXPECT_EQ(model->selectedTextID(), text.id);

    model->seek(3);
    model->addText();
    const TextOverlay second = model->style().texts.back();
    const double shown = second.start + second.animationDurations() + 0.1;
    model->seek(shown);
    const int pauses = player->pauses;
    model->selectText(second.id); // fully in: the playhead stays
    EXPECT_DOUBLE_EQ(model->currentTime(), shown);
    EXPECT_EQ(player->pauses, pauses);

    model->seek(second.end - 0.2); // in its last 0.35 s: moved back in
    model->selectText(second.id);
    EXPECT_LT(model->currentTime(), second.end - 0.35);
    EXPECT_GT(model->currentTime(), second.start);

    model->deleteText(text.id); // not selected
    EXPECT_EQ(model->selectedTextID(), second.id);
    model->deleteText(second.id);
    EXPECT_FALSE(model->selectedTextID());
    EXPECT_EQ(undo.undoCount(), 4);
}

// The newest callout the model asked the window to edit, and whether it was a new one.
struct CalloutRequest {
    Callout callout;
    bool isNew = false;
};
std::shared_ptr<std::optional<CalloutRequest>> watchCalloutRequests(EditorModel& model) {
    auto last = std::make_shared<std::optional<CalloutRequest>>();
    QObject::connect(&model, &EditorModel::calloutEditRequested, [last](const Callout& callout, bool isNew) {
        *last = CalloutRequest{callout, isNew};
    });
    return last;
}

TEST_F(EditorEditsTest, NewCalloutsStartAtThePlayheadWithinTheRecording) {
    open(false);
    const auto requested = watchCalloutRequests(*model);
    struct Case {
        double playhead;
        double start, end;
    };
    for (const Case c : {Case{2, 2, 5}, Case{9.7, 9.5, 10}, Case{10, 9.5, 10}}) {
        model->seek(c.playhead);
        model->addCallout(Callout::Kind::box);
        ASSERT_TRUE(*requested);
        EXPECT_DOUBLE_EQ((*requested)->callout.start, c.start) << c.playhead;
        EXPECT_DOUBLE_EQ((*requested)->callout.end, c.end) << c.playhead;
        EXPECT_TRUE((*requested)->isNew);
    }
    EXPECT_TRUE(model->style().callouts.empty()); // only the editor's copy

    model->addCallout(Callout::Kind::note);
    EXPECT_EQ((*requested)->callout.text, QStringLiteral("Click here"));
    EXPECT_EQ((*requested)->callout.color, Callout::palette()[1]);
    model->addCallout(Callout::Kind::arrow);
    EXPECT_EQ((*requested)->callout.a, (FocusPoint{0.36, 0.64}));
    model->addCallout(Callout::Kind::number);
    EXPECT_EQ((*requested)->callout.text, QStringLiteral("1"));
}

TEST_F(EditorEditsTest, CalloutNumbersReadOnlyPlainIntegersAndNeverOverflow) {
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    for (const Case& c : {Case{"3", 3}, Case{"+7", 7}, Case{"-2", -2}, Case{"x", {}}, Case{"", {}},
                          Case{"+", {}}, Case{"1 2", {}}, Case{" 4", {}},
                          Case{"9223372036854775807", largest}, Case{"99999999999999999999999", largest},
                          Case{"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()}})
        EXPECT_EQ(EditorModel::parseCalloutNumber(QString::fromLatin1(c.text)), c.value) << c.text;

    open(false);
    EXPECT_EQ(model->nextCalloutNumber(), 1);
    ProjectStyle style = model->style();
    for (const auto& [kind, text] :
         {std::pair{Callout::Kind::number, "3"}, std::pair{Callout::Kind::number, "+7"},
          std::pair{Callout::Kind::number, "x"}, std::pair{Callout::Kind::note, "12"}}) {
        Callout c;
        c.id = QUuid::createUuid();
        c.kind = kind;
        c.text = QString::fromLatin1(text);
        style.callouts.push_back(c);
    }
    model->setStyle(style);
    EXPECT_EQ(model->nextCalloutNumber(), 8);
    style.callouts.front().text = QStringLiteral("123456789012345678901234567890");
    model->setStyle(style);
    EXPECT_EQ(model->nextCalloutNumber(), largest);
}

TEST_F(EditorEditsTest, SavingACalloutOrdersClampsAndIsOneStep) {
    open(false);
    Callout late;
    late.id = QUuid::createUuid();
    late.start = 6;
    late.end = 8;
    Callout sameStart = late;
    sameStart.id = QUuid::createUuid();
    model->seek(7);
    model->saveCallout(late);
    model->saveCallout(sameStart);
    EXPECT_DOUBLE_EQ(model->currentTime(), 7); // inside: stays

    Callout early;
    early.id = QUuid::createUuid();
    early.start = 4;
    early.end = 3.95; // reversed and short
    clock->advance(0.1);
    model->saveCallout(early);
    ASSERT_EQ(model->style().callouts.size(), 3u);
    EXPECT_EQ(model->style().callouts[0].id, early.id);
    EXPECT_EQ(model->style().callouts[1].id, late.id);
    EXPECT_EQ(model->style().callouts[2].id, sameStart.id);
    EXPECT_DOUBLE_EQ(model->style().callouts[0].start, 3.95);
    EXPECT_NEAR(model->style().callouts[0].end, 4.25, 1e-9);
    EXPECT_NEAR(model->currentTime(), 4.25, 1e-9); // outside: moved to min(end, start + 0.55)
    EXPECT_EQ(undo.undoCount(), 3);
    undo.undo();
    EXPECT_EQ(model->style().callouts.size(), 2u);

    // Editing and deleting: an unknown id changes nothing.
    const auto requested = watchCalloutRequests(*model);
    player->play();
    model->editCallout(QUuid::createUuid());
    EXPECT_EQ(player->playRate, 1);
    EXPECT_FALSE(*requested);
    model->editCallout(late.id);
    EXPECT_EQ(player->playRate, 0);
    ASSERT_TRUE(*requested);
    EXPECT_FALSE((*requested)->isNew);
    EXPECT_EQ((*requested)->callout.id, late.id);
    const int steps = undo.undoCount();
    model->deleteCallout(QUuid::createUuid());
    EXPECT_EQ(undo.undoCount(), steps);
    model->deleteCallout(late.id);
    EXPECT_EQ(model->style().callouts.size(), 1u);
}

} // namespace
} // namespace nembor::test
