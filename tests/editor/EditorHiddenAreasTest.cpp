#include "EditorFixture.h"

#include "hidden-areas/MovingSquareMovie.h"
#include "model/WindowLog.h"

namespace nembor::test {
namespace {

class EditorHiddenAreasTest : public EditorTest {
protected:
    static BlurRegion area(double start = 2, double end = 6) {
        BlurRegion b;
        b.id = QUuid::createUuid();
        b.x = 0.1;
        b.y = 0.1;
        b.width = 0.2;
        b.height = 0.2;
        b.start = start;
        b.end = end;
        return b;
    }

    // An area that follows the window under it, anchored at 3 s.
    static BlurRegion windowArea(double start = 2, double end = 6) {
        BlurRegion b = area(start, end);
        BlurFollow follow;
        follow.target = BlurFollow::Target::window;
        follow.anchor = {3, b.x, b.y, b.width, b.height};
        b.follow = follow;
        return b;
    }

    // Window 1 moves right by 0.01 every second; window 2 lies elsewhere the whole time.
    void writeWindowLog() {
        WindowLog log;
        log.interval = 1;
        for (int t = 0; t <= 10; ++t)
            log.snapshots.push_back(
                {double(t), {{1, {0.05 + 0.01 * t, 0.05, 0.5, 0.5}}, {2, {0.6, 0.6, 0.3, 0.3}}}});
        writeFile(PackageLayout::windowsFile, log.encoded());
    }

    // Runs a tracking task to its end.
    static EditorModel::BlurTrackingResult finish(BlurTrackingTask& task) {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && !task.result())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(task.result());
        return task.result() ? *task.result() : std::unexpected(BlurTracking::TrackingError::cancelled());
    }

    void waitForRetracking() {
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && model->isRetrackingBlur())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(model->isRetrackingBlur());
        QCoreApplication::processEvents(); // the finished task's deferred deletion
    }

    const BlurRegion& stored(const QUuid& id) const {
        const auto& blurs = model->style().blurs;
        const auto found = std::ranges::find(blurs, id, &BlurRegion::id);
        EXPECT_NE(found, blurs.end());
        return *found;
    }
};

TEST_F(EditorHiddenAreasTest, SavingClampsAppendsAndReplacesEachAsItsOwnUndoStep) {
    EditorModel& m = open(false);
    BlurRegion first = area(7, 3); // end before start
    first.width = 0.001;
    first.x = 0.995;
    first.strength = 4;
    m.saveBlur(first);
    const BlurRegion& saved = stored(first.id);
    EXPECT_EQ(saved.start, 3);
    EXPECT_EQ(saved.end, 7);
    EXPECT_DOUBLE_EQ(saved.width, 0.01);
    EXPECT_DOUBLE_EQ(saved.x, 0.99);
    EXPECT_EQ(saved.strength, 1.0);

    BlurRegion second = area(20, 30); // beyond the recording
    m.saveBlur(second);
    first.start = 1;
    first.end = 2;
    m.saveBlur(first); // at once after the others, yet a step of its own
    ASSERT_EQ(m.style().blurs.size(), 2u);
    EXPECT_EQ(m.style().blurs[0].id, first.id);
    EXPECT_EQ(m.style().blurs[0].end, 2);
    EXPECT_EQ(m.style().blurs[1].start, recordingLength);
    EXPECT_EQ(undo.undoCount(), 3);

    undo.undo();
    EXPECT_EQ(stored(first.id).end, 7);
}

TEST_F(EditorHiddenAreasTest, RemovingAnUnknownAreaChangesNothingAndTheNextEditStillStartsAStep) {
    EditorModel& m = open(false);
    const BlurRegion a = area(), b = area(), c = area();
    for (const BlurRegion& r : {a, b, c})
        m.saveBlur(r);
    const int steps = undo.undoCount();

    m.removeBlur(QUuid::createUuid());
    EXPECT_EQ(undo.undoCount(), steps);
    EXPECT_EQ(m.style().blurs.size(), 3u);

    // A continuous change at the same moment as the last save would merge with it.
    m.changeStyle([](ProjectStyle& s) { s.blurs[1].strength = 0.8; });
    EXPECT_EQ(undo.undoCount(), steps + 1);

    m.removeBlur(a.id);
    ASSERT_EQ(m.style().blurs.size(), 2u);
    EXPECT_EQ(m.style().blurs[0].id, b.id);
    EXPECT_EQ(m.style().blurs[1].id, c.id);
    EXPECT_EQ(undo.undoCount(), steps + 2);
}

TEST_F(EditorHiddenAreasTest, ADragIsMeasuredFromItsStartAndMergesIntoOneUndoStep) {
    EditorModel& m = open(false);
    const BlurRegion a = area(2, 4);
    m.saveBlur(a);
    const int steps = undo.undoCount();

    m.beginBlurDrag(a.id);
    m.dragBlur(a.id, 1.0, BlurRegion::Drag::Part::body);
    clock->advance(0.5);
    m.dragBlur(a.id, 1.5, BlurRegion::Drag::Part::body); // the whole movement so far
    EXPECT_EQ(stored(a.id).start, 3.5);
    EXPECT_EQ(stored(a.id).end, 5.5);
    clock->advance(0.5);
    m.dragBlur(a.id, 20, BlurRegion::Drag::Part::body); // held inside the recording
    EXPECT_EQ(stored(a.id).start, recordingLength - 2);
    m.endBlurDrag(a.id);
    EXPECT_EQ(undo.undoCount(), steps + 1);

    // An edge drag keeps 0.2 s; a drag of another area than the one begun changes nothing.
    m.beginBlurDrag(a.id);
    m.dragBlur(a.id, 9.99, BlurRegion::Drag::Part::start);
    EXPECT_NEAR(stored(a.id).end - stored(a.id).start, 0.2, 1e-9);
    m.dragBlur(QUuid::createUuid(), 1, BlurRegion::Drag::Part::start);
    m.endBlurDrag(a.id);
    m.dragBlur(a.id, 1, BlurRegion::Drag::Part::start); // after the end: nothing
    EXPECT_NEAR(stored(a.id).start, recordingLength - 0.2, 1e-9);

    undo.undo();
    undo.undo();
    EXPECT_EQ(stored(a.id).start, 2);
}

TEST_F(EditorHiddenAreasTest, TrackingAWindowFollowsTheLogAndFailsWithoutOne) {
    EditorModel& m = open(false);
    const BlurRegion plain = area();
    {
        auto task = m.trackBlur(plain, true);
        const auto result = finish(*task);
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, plain);
    }

    // No "windows.json" in the package.
    {
        auto task = m.trackBlur(windowArea(), true);
        const auto result = finish(*task);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().failure, BlurTracking::Failure::noWindowData);
        EXPECT_EQ(result.error().message().toStdString(),
                  "This recording has no window data. Recordings of a whole screen made from this version "
                  "on have it.");
    }

    writeWindowLog();
    // The stored window 7 is not on screen: the one under the anchor's centre is taken.
    BlurRegion stale = windowArea();
    stale.follow->window = 7;
    auto task = m.trackBlur(stale, true);
    int progress = 0;
    QObject::connect(task.get(), &BlurTrackingTask::progressed, [&] { ++progress; });
    const auto result = finish(*task);
    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_EQ(result->follow->window, 1);
    const auto samples = result->follow->samples();
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(samples.front().time, 2, 1e-9);
    EXPECT_NEAR(samples.back().time, 6, 1e-9);
    // The box moves with the window: +0.01 a second from where it was placed at 3 s.
    EXPECT_NEAR(BlurFollow::pathBox(5, samples)->x, 0.12, 1e-6);
    QCoreApplication::processEvents();
    EXPECT_GE(progress, 1);
    EXPECT_TRUE(m.style().blurs.empty()); // tracking alone stores nothing

    // Nothing under the anchor's centre.
    BlurRegion nowhere = windowArea();
    nowhere.follow->anchor.x = 0.9;
    nowhere.follow->anchor.y = 0.02;
    auto failing = m.trackBlur(nowhere, false);
    const auto none = finish(*failing);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().failure, BlurTracking::Failure::noWindow);
}

TEST_F(EditorHiddenAreasTest, DragEndsTrackAgainOnlyWhenThePathNoLongerCoversTheArea) {
    writeWindowLog();
    EditorModel& m = open(false);
    BlurRegion a = windowArea(2, 6);
    {
        auto task = m.trackBlur(a, false);
        a = *finish(*task);
    }
    m.saveBlur(a);
    const int steps = undo.undoCount();

    // Released where it began.
    m.beginBlurDrag(a.id);
    m.dragBlur(a.id, 1, BlurRegion::Drag::Part::body);
    m.dragBlur(a.id, 0, BlurRegion::Drag::Part::body);
    m.endBlurDrag(a.id);
    EXPECT_FALSE(m.isRetrackingBlur());

    // Trimmed inside the path's span.
    m.beginBlurDrag(a.id);
    m.dragBlur(a.id, 5, BlurRegion::Drag::Part::end);
    m.endBlurDrag(a.id);
    EXPECT_FALSE(m.isRetrackingBlur());
    EXPECT_EQ(stored(a.id).end, 5);

    // A body move inside the span (2...6 holds 2.5...5.5).
    m.beginBlurDrag(a.id);
    m.dragBlur(a.id, 0.5, BlurRegion::Drag::Part::body);
    m.endBlurDrag(a.id);
    EXPECT_FALSE(m.isRetrackingBlur());

    // The end pulled beyond the last sample: tracked again, stored without an undo step.
    clock->advance(1);
    m.beginBlurDrag(a.id);
    m.dragBlur(a.id, 8, BlurRegion::Drag::Part::end);
    m.endBlurDrag(a.id);
    EXPECT_TRUE(m.isRetrackingBlur());
    const int afterDrags = undo.undoCount();
    waitForRetracking();
    EXPECT_NEAR(stored(a.id).follow->samples().back().time, 8, 1e-9);
    EXPECT_EQ(undo.undoCount(), afterDrags);
    EXPECT_GT(afterDrags, steps);
}

TEST_F(EditorHiddenAreasTest, ARetrackingResultIsDroppedWhenTheAreaChangedOrWentMeanwhile) {
    writeWindowLog();
    EditorModel& m = open(false);
    const BlurRegion edited = windowArea(), removed = windowArea(), kept = windowArea();
    for (const BlurRegion& r : {edited, removed, kept})
        m.saveBlur(r);

    for (const BlurRegion& r : {edited, removed, kept})
        m.retrackBlur(r.id);
    // Before any result arrives on this thread.
    BlurRegion changed = edited;
    changed.kind = BlurRegion::Kind::pixelate;
    m.saveBlur(changed);
    m.removeBlur(removed.id);
    const int steps = undo.undoCount();
    waitForRetracking();

    EXPECT_EQ(stored(edited.id), changed);
    EXPECT_EQ(m.style().blurs.size(), 2u);
    EXPECT_FALSE(stored(kept.id).follow->path.empty());
    EXPECT_EQ(undo.undoCount(), steps);
}

// A hand-edited or damaged style.json keeps whatever range an area had. Tracking such an area again
// (as after a drag or a keyframe's removal) ends within the recording, and the area keeps the range
// it was stored with.
TEST_F(EditorHiddenAreasTest, AStoredRangeOfAnySizeIsTrackedOnlyOverTheRecording) {
    writeWindowLog();
    ProjectStyle style;
    for (const auto& [start, end] :
         std::vector<std::pair<double, double>>{{0, 1e12}, {-1e12, 10}, {-1e300, 1e300}, {0, 200}}) {
        BlurRegion a = area(start, end);
        BlurFollow follow;
        follow.target = BlurFollow::Target::area;
        follow.anchor = {5, a.x, a.y, a.width, a.height};
        a.follow = follow;
        style.blurs.push_back(a);
    }
    style.blurs.push_back(windowArea(-1e300, 1e300));
    writeFile(PackageLayout::styleFile, *encodeStyleJson(style, JsonForm::package));

    EditorModel& m = open(false);
    ASSERT_EQ(m.style().blurs.size(), style.blurs.size());
    for (const BlurRegion& a : style.blurs)
        m.retrackBlur(a.id);
    waitForRetracking();
    EXPECT_FALSE(statusNote->text()) << statusNote->text()->toStdString();
    for (const BlurRegion& a : style.blurs) {
        const BlurRegion& tracked = stored(a.id);
        const std::string what = QStringLiteral("%1 to %2").arg(a.start).arg(a.end).toStdString();
        EXPECT_EQ(tracked.start, a.start) << what;
        EXPECT_EQ(tracked.end, a.end) << what;
        const auto samples = tracked.follow->samples();
        ASSERT_FALSE(samples.empty()) << what;
        for (const PathSample& s : samples)
            EXPECT_TRUE(s.time >= 0 && s.time <= recordingLength) << what << ": a sample at " << s.time;
    }
}

TEST_F(EditorHiddenAreasTest, KeyframeRemovalSelectionAndTheFailureNote) {
    EditorModel& m = open(false); // no window log: every re-tracking fails
    BlurRegion a = windowArea();
    a.follow->keyframes = {{4, 0.2, 0.2, 0.2, 0.2}};
    m.saveBlur(a);
    const int steps = undo.undoCount();

    m.setSelectedBlurKeyframe(BlurKeyframeSelection{a.id, 4.04});
    EXPECT_TRUE(m.hasSelectedBlurKeyframe());
    m.setSelectedBlurKeyframe(BlurKeyframeSelection{a.id, 4.06});
    EXPECT_FALSE(m.hasSelectedBlurKeyframe());

    // No keyframe near the time: nothing happens and the selection stays.
    m.removeBlurKeyframe(a.id, 4.2);
    EXPECT_EQ(stored(a.id), a);
    EXPECT_TRUE(m.selectedBlurKeyframe());
    EXPECT_FALSE(m.isRetrackingBlur());

    int notes = 0;
    QObject::connect(statusNote.get(), &StatusNote::changed, [&] { ++notes; });
    m.removeBlurKeyframe(a.id, 4.05);
    EXPECT_TRUE(stored(a.id).follow->keyframes.empty());
    EXPECT_FALSE(m.selectedBlurKeyframe());
    EXPECT_EQ(undo.undoCount(), steps + 1);
    EXPECT_TRUE(m.isRetrackingBlur());
    waitForRetracking();
    ASSERT_TRUE(statusNote->text());
    EXPECT_EQ(*statusNote->text(), BlurTracking::message(BlurTracking::Failure::noWindowData));
    EXPECT_TRUE(stored(a.id).follow->path.empty());
    clock->advance(2.9);
    EXPECT_TRUE(statusNote->text());
    clock->advance(0.2);
    EXPECT_FALSE(statusNote->text());
    EXPECT_EQ(notes, 2);

    // The selected keyframe's area is gone.
    BlurRegion b = windowArea();
    b.follow->keyframes = {{5, 0.2, 0.2, 0.2, 0.2}};
    m.saveBlur(b);
    m.setSelectedBlurKeyframe(BlurKeyframeSelection{b.id, 5});
    EXPECT_TRUE(m.hasSelectedBlurKeyframe());
    m.removeBlur(b.id);
    EXPECT_FALSE(m.hasSelectedBlurKeyframe());
}

TEST_F(EditorHiddenAreasTest, ANewNoteReplacesTheOldOneAndStaysItsOwnThreeSeconds) {
    EditorModel& m = open(false);
    m.showNote(QStringLiteral("first"));
    clock->advance(2);
    m.showNote(QStringLiteral("second"));
    clock->advance(2);
    EXPECT_EQ(statusNote->text(), QStringLiteral("second"));
    clock->advance(1.01);
    EXPECT_FALSE(statusNote->text());
}

TEST_F(EditorHiddenAreasTest, FaceTrackingWithoutAFaceFailsWithItsSentence) {
    EditorModel& m = open(false);
    int looked = 0;
    m.setFaceFinder([&](const QImage&) -> std::expected<std::vector<NormalizedBox>, BlurTracking::Failure> {
        ++looked;
        return std::vector<NormalizedBox>{};
    });
    BlurRegion a = area(2, 3);
    BlurFollow follow;
    follow.target = BlurFollow::Target::face;
    follow.anchor = {2.5, a.x, a.y, a.width, a.height};
    a.follow = follow;
    auto task = m.trackBlur(a, true);
    const auto result = finish(*task);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().failure, BlurTracking::Failure::noFace);
    EXPECT_EQ(result.error().message().toStdString(), "No face found in this area.");
    EXPECT_GT(looked, 0);
}

TEST_F(EditorHiddenAreasTest, AreaTrackingReadsThePackagesRecordingAndFollowsTheSquare) {
    QTemporaryDir frames;
    const QString movie = MovingSquare::make(frames);
    ASSERT_FALSE(movie.isEmpty());
    ASSERT_TRUE(QFile::remove(file(PackageLayout::recordingFile)));
    ASSERT_TRUE(QFile::copy(movie, file(PackageLayout::recordingFile)));
    EditorModel& m = open(false);

    using S = MovingSquare;
    const QPointF corner = S::corner(1);
    BlurRegion a = area(0.5, 2);
    a.x = corner.x() / S::width;
    a.y = corner.y() / S::height;
    a.width = double(S::side) / S::width;
    a.height = double(S::side) / S::height;
    BlurFollow follow;
    follow.target = BlurFollow::Target::area;
    follow.anchor = {1, a.x, a.y, a.width, a.height};
    a.follow = follow;
    auto task = m.trackBlur(a, true);
    const auto result = finish(*task);
    ASSERT_TRUE(result) << result.error().message().toStdString();
    const auto samples = result->follow->samples();
    ASSERT_FALSE(samples.empty());
    for (double t : {0.6, 1.5, 1.9}) {
        const auto box = BlurFollow::pathBox(t, samples);
        const QPointF expected = S::corner(S::frameTime(t));
        EXPECT_NEAR(box->x * S::width, expected.x(), 4) << t;
        EXPECT_NEAR(box->y * S::height, expected.y(), 4) << t;
    }
}

TEST_F(EditorHiddenAreasTest, StillFramesAreExactAndSmall) {
    EditorModel& m = open(false);
    std::vector<std::optional<QImage>> images;
    auto collect = [&](std::optional<QImage> image) { images.push_back(std::move(image)); };
    m.frameImage(5.0, 1600, collect);
    m.seek(2.0);
    m.frameImage(std::nullopt, 80, collect);
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && images.size() < 2)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(images.size(), 2u);
    for (const auto& image : images)
        ASSERT_TRUE(image);
    // The recording's frame i is red 2i: frame 50 at 5 s, frame 20 at the playhead.
    const auto red = [](const QImage& image) {
        return qRed(image.pixel(image.width() / 2, image.height() / 2));
    };
    const QImage& big = images[0]->size() == QSize(160, 96) ? *images[0] : *images[1];
    const QImage& small = images[0]->size() == QSize(160, 96) ? *images[1] : *images[0];
    EXPECT_EQ(big.size(), QSize(160, 96)); // never scaled up
    EXPECT_EQ(small.size(), QSize(80, 48));
    EXPECT_NEAR(red(big), 100, 6);
    EXPECT_NEAR(red(small), 40, 6);

    ASSERT_TRUE(QFile::remove(file(PackageLayout::recordingFile)));
    images.clear();
    m.frameImage(1.0, 200, collect);
    while (!deadline.hasExpired() && images.empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_FALSE(images[0]);
}

} // namespace
} // namespace nembor::test
