#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/BlurTrackingTask.h"
#include "hidden-areas/MovieTrackingFrames.h"

#include "MovingSquareMovie.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>

namespace nembor {
namespace {

using BlurTracking::Failure;
using BlurTracking::TrackingError;

// Frames that carry their time, so that a test's face finder can answer per frame. Times listed
// in `missing` give no frame.
struct FakeFrames final : TrackingFrames {
    std::function<bool(double)> missing = [](double) { return false; };
    std::vector<double> requested;
    std::vector<std::vector<double>> announced;

    void willRequest(std::span<const double> times) override {
        announced.emplace_back(times.begin(), times.end());
    }
    std::optional<QImage> frameAt(double time) override {
        requested.push_back(time);
        if (missing(time)) return std::nullopt;
        QImage frame(8, 8, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::gray);
        frame.setText(QStringLiteral("time"), QString::number(time, 'g', 17));
        return frame;
    }
};

double timeOf(const QImage& frame) {
    return frame.text(QStringLiteral("time")).toDouble();
}

BlurFollow follow(BlurFollow::Target target, BlurKeyframe anchor, std::vector<BlurKeyframe> keyframes = {}) {
    BlurFollow f;
    f.target = target;
    f.anchor = anchor;
    f.keyframes = std::move(keyframes);
    return f;
}

BlurTracking::FaceFinder noFaces() {
    return [](const QImage&) { return std::vector<NormalizedBox>{}; };
}

void expectNear(const NormalizedBox& a, const NormalizedBox& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.width, b.width, tolerance) << what;
    EXPECT_NEAR(a.height, b.height, tolerance) << what;
}

// --- Pure steps ---------------------------------------------------------------------------------

TEST(BlurTracking, RunsGoBackFromTheFirstFixedPointAndForwardFromEachToTheNext) {
    const std::vector<BlurKeyframe> points{{2, 0, 0, 0.1, 0.1}, {5, 0, 0, 0.1, 0.1}};
    const auto runs = BlurTracking::runs(points, 0, 10);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].seed.time, 2);
    EXPECT_NEAR(runs[0].times.front(), 2, 1e-12);
    EXPECT_NEAR(runs[0].times[runs[0].times.size() - 2], 0, 1e-9);
    EXPECT_EQ(runs[0].times.back(), 0);
    EXPECT_NEAR(runs[1].times.back(), 4.9, 1e-9);
    EXPECT_EQ(runs[1].times.size(), 30u);
    EXPECT_NEAR(runs[2].times[runs[2].times.size() - 2], 9.9, 1e-9);
    EXPECT_EQ(runs[2].times.back(), 10);
    // Each time is the seed plus a whole number of steps, not a running sum.
    EXPECT_EQ(runs[2].times[37], 5 + 37 * 0.1);

    // A fixed point at the range end still has its own frame.
    const auto atEnd = BlurTracking::runs(std::vector<BlurKeyframe>{{3, 0, 0, 0.1, 0.1}}, 0, 3);
    EXPECT_EQ(atEnd[1].times, std::vector<double>{3});
}

TEST(BlurTracking, SmoothingCompactionAndLostPairs) {
    const NormalizedBox a{0, 0, 0.3, 0.3}, b{0.3, 0.3, 0.3, 0.3}, c{0.6, 0.6, 0.3, 0.3};
    const auto smoothed = BlurTracking::smooth(std::vector<PathSample>{{0, a}, {1, b}, {2, c}, {3, a}});
    EXPECT_EQ(smoothed[0].box, a);
    expectNear(smoothed[1].box, NormalizedBox{0.3, 0.3, 0.3, 0.3}, 1e-12, "middle of a, b, c");
    expectNear(smoothed[2].box, NormalizedBox{0.3, 0.3, 0.3, 0.3}, 1e-12, "from the unsmoothed neighbours");
    EXPECT_EQ(smoothed[3].box, a);
    EXPECT_EQ(BlurTracking::smooth(std::vector<PathSample>{{0, a}, {1, c}})[1].box, c);

    const auto compacted = BlurTracking::compact(
        std::vector<PathSample>{{0, a}, {1, a}, {2, a}, {3, b}, {4, b}, {5, b}, {6, b}});
    std::vector<double> times;
    for (const auto& s : compacted)
        times.push_back(s.time);
    EXPECT_EQ(times, (std::vector<double>{0, 2, 3, 6}));
    EXPECT_EQ(BlurTracking::compact(std::vector<PathSample>{{0, a}, {1, a}, {2, a}}).size(), 2u);

    using R = BlurTracking::FrameResult;
    const std::vector<std::pair<std::vector<R>, std::vector<std::vector<double>>>> cases{
        {{{0, true}, {1, false}, {2, true}, {3, true}, {4, false}}, {{0, 1}, {2, 4}}},
        {{{0, false}, {1, true}, {2, true}}, {{1, 2}}},
        {{{0, false}, {1, false}}, {}},
        {{}, {}},
    };
    for (const auto& [results, pairs] : cases)
        EXPECT_EQ(BlurTracking::lostPairs(results), pairs);
}

// --- Window following ---------------------------------------------------------------------------

WindowLog logEveryTenth(double until, const std::function<std::optional<NormalizedBox>(double)>& place) {
    WindowLog log;
    log.interval = 0.1;
    for (int i = 0; i * 0.1 <= until + 1e-9; ++i) {
        WindowLog::Snapshot s{i * 0.1, {}};
        if (const auto b = place(i * 0.1)) s.windows.push_back({7, *b});
        s.windows.push_back({9, NormalizedBox{0, 0, 1, 1}}); // the desktop behind
        log.snapshots.push_back(s);
    }
    return log;
}

TEST(BlurTracking, WindowFollowingKeepsTheAreaOnTheWindowAndRecordsWhereItWasGone) {
    const std::vector<BlurKeyframe> anchor{{1, 0.15, 0.15, 0.1, 0.1}};

    // A window that never moves: few samples, nothing lost.
    const auto still = logEveryTenth(10, [](double) { return NormalizedBox{0.1, 0.1, 0.5, 0.5}; });
    const auto steady = BlurTracking::trackWindow(7, anchor, still, 0, 10);
    EXPECT_LE(steady.samples.size(), 3u);
    EXPECT_TRUE(steady.lost.empty());
    expectNear(steady.samples.back().box, anchor[0].box(), 1e-12, "still window");

    // Gone from 4.0 s to 5.9 s and back at 6.0 s, having moved and doubled in size meanwhile.
    const auto away = logEveryTenth(10, [](double t) -> std::optional<NormalizedBox> {
        if (t >= 4 - 1e-9 && t < 6 - 1e-9) return std::nullopt;
        if (t < 4) return NormalizedBox{0.1, 0.1, 0.4, 0.4};
        return NormalizedBox{0.3, 0.2, 0.6, 0.6};
    });
    const auto gone = BlurTracking::trackWindow(7, anchor, away, 0, 10);
    ASSERT_EQ(gone.lost.size(), 1u);
    EXPECT_NEAR(gone.lost[0][0], 4.0, 1e-9);
    EXPECT_NEAR(gone.lost[0][1], 6.0, 1e-9);
    const BlurFollow f = [&] {
        BlurFollow x;
        x.setSamples(gone.samples);
        return x;
    }();
    const auto s = f.samples();
    expectNear(*BlurFollow::pathBox(5, s), anchor[0].box(), 1e-12, "holds its last place while gone");
    expectNear(*BlurFollow::pathBox(7, s), NormalizedBox{0.3 + 0.05 * 1.5, 0.2 + 0.05 * 1.5, 0.15, 0.15},
               1e-12, "back on the moved and resized window");

    // Missing at the range start.
    const auto late = logEveryTenth(10, [](double t) -> std::optional<NormalizedBox> {
        if (t < 2 - 1e-9) return std::nullopt;
        return NormalizedBox{0.1, 0.1, 0.4, 0.4};
    });
    const auto fromStart = BlurTracking::trackWindow(7, anchor, late, 0.5, 10);
    ASSERT_FALSE(fromStart.lost.empty());
    EXPECT_EQ(fromStart.lost[0][0], 0.5);
    EXPECT_NEAR(fromStart.lost[0][1], 2.0, 1e-9);

    // Vanishing exactly at the range end.
    const auto last = BlurTracking::trackWindow(7, anchor, away, 0, 4);
    ASSERT_EQ(last.lost.size(), 1u);
    EXPECT_EQ(last.lost[0], (std::vector<double>{4, 4}));
}

TEST(BlurTracking, TrackingARegionChoosesItsWindowAndFailsWithTheWindowSentences) {
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.start = 3;
    area.end = 1; // put in order
    area.follow = follow(BlurFollow::Target::window, {0, 0.7, 0.7, 0.1, 0.1});
    area.follow->window = 42; // not in the log: the window under the anchor's centre is taken
    const BlurTracking::FramesOpener noFrames = [] { return std::unique_ptr<TrackingFrames>(); };

    auto noLog = BlurTracking::trackRegion(area, std::nullopt, noFrames, noFaces(), nullptr);
    ASSERT_FALSE(noLog);
    EXPECT_EQ(noLog.error(), TrackingError{Failure::noWindowData});
    EXPECT_EQ(noLog.error().message(),
              "This recording has no window data. Recordings of a whole screen made from "
              "this version on have it.");
    EXPECT_EQ(BlurTracking::trackRegion(area, WindowLog{}, noFrames, noFaces(), nullptr).error(),
              TrackingError{Failure::noWindowData});

    WindowLog log;
    log.snapshots.push_back({0, {{5, NormalizedBox{0.6, 0.6, 0.3, 0.3}}}});
    double reported = 0;
    const BlurTracking::Progress progress = [&](double f) { reported = f; };
    auto tracked = BlurTracking::trackRegion(area, log, noFrames, noFaces(), &progress);
    ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
    EXPECT_EQ(tracked->follow->window, 5);
    EXPECT_EQ(reported, 1.0);
    EXPECT_EQ(tracked->follow->samples().front().time, 1);
    EXPECT_EQ(tracked->follow->samples().back().time, 3);

    area.follow->anchor = {0, 0.1, 0.1, 0.1, 0.1};
    auto nothingThere = BlurTracking::trackRegion(area, log, noFrames, noFaces(), nullptr);
    EXPECT_EQ(nothingThere.error().message(), "No window found under this area.");

    BlurRegion still = area;
    still.follow.reset();
    EXPECT_EQ(*BlurTracking::trackRegion(still, std::nullopt, noFrames, noFaces(), nullptr), still);
}

// --- Frame tracking -----------------------------------------------------------------------------

TEST(BlurTracking, FaceTrackingFollowsTheLockedFaceAndFailsWithTheFaceSentences) {
    FakeFrames frames;
    const BlurFollow face = follow(BlurFollow::Target::face, {1, 0.4, 0.4, 0.2, 0.2});

    auto none = BlurTracking::trackWithoutProgress(frames, face, 0, 2, noFaces());
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message(), "No face found in this area.");

    const BlurTracking::FaceFinder unavailable = [](const QImage&) {
        return std::expected<std::vector<NormalizedBox>, Failure>(
            std::unexpected(Failure::faceDetectionUnavailable));
    };
    auto broken = BlurTracking::trackWithoutProgress(frames, face, 0, 2, unavailable);
    EXPECT_EQ(broken.error().message(), "Face detection is not available on this computer.");

    // A face that drifts right by 0.01 per 0.1 s and, after 1.5 s, jumps too far to be the same
    // face; a second face elsewhere never takes over.
    const BlurTracking::FaceFinder drifting = [](const QImage& frame) {
        const double t = timeOf(frame);
        std::vector<NormalizedBox> found{{0.05, 0.8, 0.1, 0.1}};
        const double x = t <= 1.5 + 1e-9 ? 0.35 + 0.1 * t : 0.9;
        found.push_back(NormalizedBox{x, 0.35, 0.1, 0.1});
        return std::expected<std::vector<NormalizedBox>, Failure>(found);
    };
    auto followed = BlurTracking::trackWithoutProgress(frames, face, 0, 2, drifting);
    ASSERT_TRUE(followed) << followed.error().message().toStdString();
    BlurFollow stored;
    stored.setSamples(followed->samples);
    const auto s = stored.samples();
    // The area keeps its place around the face: 0.05 left of it, twice its size.
    expectNear(*BlurFollow::pathBox(0.5, s), NormalizedBox{0.35, 0.4, 0.2, 0.2}, 1e-9, "at 0.5 s");
    expectNear(*BlurFollow::pathBox(1.3, s), NormalizedBox{0.43, 0.4, 0.2, 0.2}, 1e-9, "at 1.3 s");
    expectNear(*BlurFollow::pathBox(2, s), *BlurFollow::pathBox(1.7, s), 1e-9, "holds after the jump");
    ASSERT_EQ(followed->lost.size(), 1u);
    EXPECT_NEAR(followed->lost[0][0], 1.6, 1e-9);
    EXPECT_EQ(followed->lost[0][1], 2);

    // A keyframe's run whose first frame has no face is no failure: it looks on until it locks.
    const BlurFollow withKeyframe =
        follow(BlurFollow::Target::face, {0.5, 0.4, 0.4, 0.2, 0.2}, {{1.5, 0.4, 0.4, 0.2, 0.2}});
    const BlurTracking::FaceFinder away = [](const QImage& frame) {
        const double t = timeOf(frame);
        std::vector<NormalizedBox> found;
        if (t < 1.45 || t > 1.75) found.push_back(NormalizedBox{0.45, 0.35, 0.1, 0.1});
        return std::expected<std::vector<NormalizedBox>, Failure>(found);
    };
    auto relocked = BlurTracking::trackWithoutProgress(frames, withKeyframe, 0, 2, away);
    ASSERT_TRUE(relocked) << relocked.error().message().toStdString();
    ASSERT_EQ(relocked->lost.size(), 1u);
    EXPECT_NEAR(relocked->lost[0][0], 1.5, 1e-9);
    EXPECT_NEAR(relocked->lost[0][1], 1.8, 1e-9);
}

TEST(BlurTracking, FrameRunsProgressAndUnreadableFrames) {
    const BlurFollow area = follow(BlurFollow::Target::area, {2, 0.4, 0.4, 0.2, 0.2},
                                   {{5, 0.4, 0.4, 0.2, 0.2}, {12, 0.1, 0.1, 0.2, 0.2}});
    FakeFrames frames;
    frames.missing = [](double t) { return std::abs(t - 7) < 1e-9; };
    std::vector<double> progress;
    auto result =
        BlurTracking::track(frames, area, 0, 10, noFaces(), [&](double f) { progress.push_back(f); });
    ASSERT_TRUE(result);
    // Runs from 2 s back to 0, from 2 s to 4.9 s, from 5 s to 9.9 s, from the keyframe clamped
    // to 10 s; the backward run's times come latest first.
    ASSERT_EQ(frames.announced.size(), 4u);
    EXPECT_GT(frames.announced[0][0], frames.announced[0][1]);
    EXPECT_EQ(frames.announced[3], std::vector<double>{10});
    EXPECT_EQ(frames.requested.size(), 21u + 1 + 30 + 50 + 1);
    // The frame missing at 7 s leaves no progress step, so the progress ends below 1.
    EXPECT_EQ(progress.size(), frames.requested.size() - 1);
    EXPECT_LT(progress.back(), 1.0);
    EXPECT_TRUE(std::ranges::is_sorted(progress));

    // Nothing readable at all, or not the anchor's frame: a clear failure, not an empty path.
    FakeFrames unreadable;
    unreadable.missing = [](double) { return true; };
    EXPECT_EQ(BlurTracking::trackWithoutProgress(unreadable, area, 0, 10, noFaces()).error(),
              TrackingError{Failure::unreadableRecording});
    FakeFrames noAnchor;
    noAnchor.missing = [](double t) { return std::abs(t - 2) < 1e-9; };
    auto anchorless = BlurTracking::trackWithoutProgress(noAnchor, area, 0, 10, noFaces());
    ASSERT_FALSE(anchorless);
    EXPECT_EQ(anchorless.error(), TrackingError{Failure::unreadableAnchorFrame});
    EXPECT_FALSE(anchorless.error().message().isEmpty());

    // Cancelled before the first frame.
    std::stop_source stop;
    stop.request_stop();
    FakeFrames cancelled;
    EXPECT_TRUE(BlurTracking::trackWithoutProgress(cancelled, area, 0, 10, noFaces(), stop.get_token())
                    .error()
                    .isCancelled());
    EXPECT_TRUE(cancelled.requested.empty());
}

// Fixed points from a damaged or hostile project. One that is not a box (not finite, no size) is
// refused with a sentence before any frame is looked at, never handed back as the path; a finite
// box far off the frame, or huge, is tracked on the part of the frame it shows, with a finite path.
TEST(BlurTracking, HostileBoxesAreRefusedOrKeptToTheFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        BlurKeyframe anchor;
        bool refused;
    };
    for (const Case& c :
         {Case{"not a number", {1, nan, 0.4, 0.2, 0.2}, true},
          Case{"infinite", {1, 0.4, 0.4, inf, 0.2}, true},
          Case{"at no time", {nan, 0.4, 0.4, 0.2, 0.2}, true},
          Case{"negative size", {1, 0.4, 0.4, -0.2, 0.2}, true}, Case{"no size", {1, 0.4, 0.4, 0, 0}, true},
          Case{"a million frames round", {1, -1e6, -1e6, 2e6, 2e6}, false},
          Case{"three million frames off", {1, 3e6, 0, 1e6, 0.1}, false},
          Case{"huge", {1, 1e300, 1e300, 1e300, 1e300}, false}}) {
        for (const auto target : {BlurFollow::Target::area, BlurFollow::Target::face}) {
            FakeFrames frames;
            auto result =
                BlurTracking::trackWithoutProgress(frames, follow(target, c.anchor), 0, 2, noFaces());
            if (c.refused) {
                ASSERT_FALSE(result) << c.what;
                EXPECT_EQ(result.error(), TrackingError{Failure::damagedBox}) << c.what;
                EXPECT_FALSE(result.error().message().isEmpty());
                EXPECT_TRUE(frames.requested.empty()) << c.what;
                continue;
            }
            if (!result) continue; // a face that is not there
            for (const PathSample& sample : result->samples)
                EXPECT_TRUE(std::isfinite(sample.box.x) && std::isfinite(sample.box.y) &&
                            std::isfinite(sample.box.width) && std::isfinite(sample.box.height))
                    << c.what;
        }
    }
}

// Runs the event loop until the task has finished (or a minute has passed).
bool waitForEnd(BlurTrackingTask& task) {
    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    QObject::connect(&task, &BlurTrackingTask::finished, [&] { ended = true; });
    // A guard against a hang, not a bound on speed: a loaded machine takes minutes over the movie.
    while (!ended && timer.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return ended;
}

// --- Ranges from a damaged project ---------------------------------------------------------------

// The frames of a recording `length` seconds long; every request is noted in `requested`, which
// outlives the frames (a task drops them when it ends).
struct FramesOfLength final : TrackingFrames {
    FramesOfLength(double seconds, std::shared_ptr<std::vector<double>> log)
        : length(seconds), requested(std::move(log)) {}
    std::optional<double> duration() const override { return length; }
    std::optional<QImage> frameAt(double time) override {
        requested->push_back(time);
        if (!(time >= 0 && time <= length)) return std::nullopt;
        QImage frame(8, 8, QImage::Format_Grayscale8);
        frame.fill(128);
        return frame;
    }

    double length;
    std::shared_ptr<std::vector<double>> requested;
};

// Any range an area can hold is tracked through the worker within the recording: the frames asked
// for and the path's samples lie inside it, no more frames are asked for than the recording has
// steps of 0.1 s, and the area keeps its own range. A range that is not a number of seconds is
// refused before anything is read.
TEST(BlurTracking, AnAreasRangeIsHeldToTheRecordingWhateverItsSize) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr double length = 14.3;
    struct Case {
        double start, end;
        bool refused;
    };
    const std::vector<Case> cases{
        {0, 200, false},        {20, 30, false},   {-30, -20, false}, {nan, 10, true},
        {0, nan, true},         {0, inf, true},    {-inf, 5, true},   {-1e12, 10, false},
        {-1e300, 1e300, false}, {1e300, 0, false}, {0, 1e12, false},
    };
    const WindowLog log = logEveryTenth(length, [](double) { return NormalizedBox{0.1, 0.1, 0.5, 0.5}; });
    for (const auto target : {BlurFollow::Target::window, BlurFollow::Target::area}) {
        for (const Case& c : cases) {
            const std::string what = QStringLiteral("%1 to %2 (%3)")
                                         .arg(c.start)
                                         .arg(c.end)
                                         .arg(target == BlurFollow::Target::area ? QStringLiteral("area")
                                                                                 : QStringLiteral("window"))
                                         .toStdString();
            BlurRegion region;
            region.id = QUuid::createUuid();
            region.start = c.start;
            region.end = c.end;
            region.follow = follow(target, {5, 0.2, 0.2, 0.1, 0.1}, {{40, 0.3, 0.3, 0.1, 0.1}});
            auto requested = std::make_shared<std::vector<double>>();
            BlurTrackingTask task;
            task.start({region, log, [requested] {
                            return std::unique_ptr<TrackingFrames>(new FramesOfLength(length, requested));
                        }});
            ASSERT_TRUE(waitForEnd(task)) << what;
            const auto& result = *task.result();
            if (c.refused) {
                if (result) {
                    ADD_FAILURE() << what << ": tracked";
                    continue;
                }
                EXPECT_EQ(result.error(), TrackingError{Failure::damagedBox}) << what;
                EXPECT_EQ(result.error().message(), "This area’s place in the recording is damaged, so it "
                                                    "cannot follow anything. Draw the area again.");
                EXPECT_TRUE(requested->empty()) << what;
                continue;
            }
            if (!result) {
                ADD_FAILURE() << what << ": " << result.error().message().toStdString();
                continue;
            }
            EXPECT_EQ(result->start, c.start) << what;
            EXPECT_EQ(result->end, c.end) << what;
            // Each step of the recording once; the seeds and the range's ends once more.
            EXPECT_LE(requested->size(), std::size_t(length / 0.1) + 6) << what;
            if (!requested->empty()) {
                const auto [first, last] = std::ranges::minmax(*requested);
                EXPECT_TRUE(first >= 0 && last <= length)
                    << what << ": frames asked for from " << first << " to " << last;
            }
            const auto samples = result->follow->samples();
            ASSERT_FALSE(samples.empty()) << what;
            EXPECT_TRUE(samples.front().time >= 0 && samples.back().time <= length)
                << what << ": samples from " << samples.front().time << " to " << samples.back().time;
        }
    }
}

// std::bad_alloc, or any other exception on the worker, ends the task with a sentence: the program
// goes on.
TEST(BlurTracking, AnExceptionOnTheWorkerEndsTheTaskWithASentence) {
    BlurRegion region;
    region.id = QUuid::createUuid();
    region.start = 0;
    region.end = 2;
    region.follow = follow(BlurFollow::Target::area, {1, 0.2, 0.2, 0.1, 0.1});
    const std::vector<BlurTracking::FramesOpener> openers{
        []() -> std::unique_ptr<TrackingFrames> { throw std::bad_alloc(); },
        []() -> std::unique_ptr<TrackingFrames> { throw std::runtime_error("broken"); },
        []() -> std::unique_ptr<TrackingFrames> { throw 7; },
    };
    for (const auto& opener : openers) {
        BlurTrackingTask task;
        task.start({region, std::nullopt, opener});
        ASSERT_TRUE(waitForEnd(task));
        ASSERT_TRUE(task.result().has_value());
        ASSERT_FALSE(task.result()->has_value());
        EXPECT_FALSE(task.result()->error().isCancelled());
        EXPECT_FALSE(task.result()->error().message().isEmpty());
    }
}

// --- A real movie -------------------------------------------------------------------------------

class MovingSquareTracking : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        path_ = new QString(test::MovingSquare::make(*dir_));
    }
    static void TearDownTestSuite() {
        delete path_;
        delete dir_;
    }

    static NormalizedBox truth(double t) {
        using M = test::MovingSquare;
        const QPointF c = M::corner(M::frameTime(t));
        return NormalizedBox{c.x() / M::width, c.y() / M::height, double(M::side) / M::width,
                             double(M::side) / M::height};
    }

    static BlurRegion squareArea() {
        BlurRegion r;
        r.id = QUuid::createUuid();
        r.start = 0;
        r.end = test::MovingSquare::duration - 0.05;
        const NormalizedBox b = truth(1.0);
        r.x = b.x;
        r.y = b.y;
        r.width = b.width;
        r.height = b.height;
        r.follow = follow(BlurFollow::Target::area, BlurKeyframe::at(1.0, b));
        return r;
    }

    static QTemporaryDir* dir_;
    static QString* path_;
};

QTemporaryDir* MovingSquareTracking::dir_ = nullptr;
QString* MovingSquareTracking::path_ = nullptr;

TEST_F(MovingSquareTracking, ThePathFollowsTheSquareHoldsWhileItIsCoveredAndRecordsTheLoss) {
    using M = test::MovingSquare;
    ASSERT_FALSE(path_->isEmpty());
    const QString path = *path_;
    const BlurRegion area = squareArea();
    auto tracked = BlurTracking::trackRegion(
        area, std::nullopt, [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(path)); },
        noFaces(), nullptr);
    ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
    const std::vector<PathSample> s = tracked->follow->samples();
    ASSERT_FALSE(s.empty());

    const double pixel = 1.0 / M::width;
    if (qEnvironmentVariableIsSet("NEMBOR_PRINT_PATH"))
        for (const auto& p : s)
            std::printf("%.3f %.1f %.1f %.1f %.1f\n", p.time, p.box.x * M::width, p.box.y * M::height,
                        p.box.width * M::width, p.box.height * M::height);
    for (int k = 0; k * 0.1 <= area.end; ++k) {
        const double t = k * 0.1;
        const NormalizedBox b = *BlurFollow::pathBox(t, s);
        if (M::covered(t)) {
            // Holds where the square was last seen.
            expectNear(b, *BlurFollow::pathBox(M::coverFrom - 0.1, s), 1e-9,
                       "covered at " + std::to_string(t));
        } else if (!M::covered(t - 0.1)) {
            EXPECT_NEAR(b.x * M::width, truth(t).x * M::width, 4) << "x at " << t;
            EXPECT_NEAR(b.y * M::height, truth(t).y * M::height, 4) << "y at " << t;
            EXPECT_NEAR(b.width, truth(t).width, 6 * pixel) << "width at " << t;
        }
    }
    ASSERT_EQ(tracked->follow->lost.size(), 1u) << "one loss, while covered";
    EXPECT_NEAR(tracked->follow->lost[0][0], M::coverFrom, 0.11);
    EXPECT_NEAR(tracked->follow->lost[0][1], M::coverUntil, 0.11);
    test::MovingSquare::savePath(dir_->filePath("f0060.png"), s, "moving-square-path");
}

TEST_F(MovingSquareTracking, TheWorkerTaskReportsProgressAndCanBeCancelled) {
    ASSERT_FALSE(path_->isEmpty());
    const QString path = *path_;
    BlurTrackingTask::Input input{squareArea(), std::nullopt, [path] {
                                      return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(path));
                                  }};

    BlurTrackingTask task;
    std::vector<double> progressed;
    QObject::connect(&task, &BlurTrackingTask::progressed, [&](double f) { progressed.push_back(f); });
    task.start(input);
    EXPECT_TRUE(task.isRunning());
    ASSERT_TRUE(waitForEnd(task));
    EXPECT_FALSE(task.isRunning());
    ASSERT_TRUE(task.result().has_value());
    ASSERT_TRUE(task.result()->has_value());
    EXPECT_FALSE((*task.result())->follow->path.empty());
    // Deliveries are coalesced to the screen's frame rate: how many arrive depends on the speed,
    // but they only grow and the last one is the end.
    ASSERT_FALSE(progressed.empty());
    EXPECT_TRUE(std::ranges::is_sorted(progressed));
    EXPECT_DOUBLE_EQ(progressed.back(), 1.0);

    BlurTrackingTask stopped;
    stopped.start(input);
    stopped.cancel();
    ASSERT_TRUE(waitForEnd(stopped));
    ASSERT_FALSE(stopped.result()->has_value());
    EXPECT_TRUE(stopped.result()->error().isCancelled());

    // An unreadable recording is a failure, not an empty path.
    BlurTrackingTask unreadable;
    unreadable.start({squareArea(), std::nullopt, [] {
                          return std::unique_ptr<TrackingFrames>(
                              MovieTrackingFrames::open("/nonexistent/movie.mov"));
                      }});
    ASSERT_TRUE(waitForEnd(unreadable));
    EXPECT_EQ(unreadable.result()->error(), TrackingError{Failure::unreadableRecording});
}

// --- A real recording -----------------------------------------------------------------------------

// A display recording (1920 × 1080, 24 fps, video only) of a terminal and a calculator. While the
// recording was paused at 21.55 s the calculator was moved down the screen, its display from y 0.196
// to about y 0.566, beyond the tracker's reach; from 22.9 s the terminal slides right until its
// title bar (y 0.147) lies beside where the display had been.
TEST(TerminalAndCalculator, AnAreaThatLosesTheCalculatorsDisplaySettlesOnNothingElse) {
    const QString path = test::sourceDir() + QStringLiteral("/fixtures/terminal-and-calculator.mov");
    constexpr double duration = 37.407133;
    constexpr double moved = 21.55; // the first frame with the calculator in its new place
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.kind = BlurRegion::Kind::pixelate;
    area.start = 0;
    area.end = duration;
    const NormalizedBox display{0.7285, 0.1961, 0.1560, 0.0756};
    area.x = display.x;
    area.y = display.y;
    area.width = display.width;
    area.height = display.height;
    area.follow = follow(BlurFollow::Target::area, BlurKeyframe::at(0, display));

    auto tracked = BlurTracking::trackRegion(
        area, std::nullopt, [&] { return std::unique_ptr<TrackingFrames>(MovieTrackingFrames::open(path)); },
        noFaces(), nullptr);
    ASSERT_TRUE(tracked) << tracked.error().message().toStdString();
    const std::vector<PathSample> s = tracked->follow->samples();
    const auto lost = tracked->follow->lostRanges();
    const auto inLost = [&](double t) {
        return std::ranges::any_of(lost, [&](const auto& r) { return r.first <= t && t <= r.second; });
    };

    // On the display while it stands still, and on it again in its new place from the first frame
    // after the move: the whole frame is searched when the content is gone from around the box.
    for (int k = 0; k * 0.1 < moved; ++k) {
        const double t = k * 0.1;
        expectNear(*BlurFollow::pathBox(t, s), display, 0.01, "before the move, at " + std::to_string(t));
        EXPECT_FALSE(inLost(t)) << t;
    }
    EXPECT_NEAR(BlurFollow::pathBox(21.6, s)->y, 0.566, 0.01);
    EXPECT_FALSE(inLost(21.6));
    // Afterwards every box lies on the display in its new place, or is inside a lost stretch: the
    // area never follows the terminal unmarked.
    for (int k = 220; k * 0.1 <= duration; ++k) {
        const double t = k * 0.1;
        const NormalizedBox b = *BlurFollow::pathBox(t, s);
        EXPECT_TRUE(inLost(t) || std::abs(b.y - 0.556) <= 0.08) << "y " << b.y << " at " << t << " s";
    }
}

} // namespace
} // namespace nembor
