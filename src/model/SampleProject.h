#pragma once

// The sample project: a complete, ready-to-edit package made without recording anything. It holds
// a synthetic screen movie of a made-up projects application ("recording.mov", HEVC, 2880 × 1800,
// 60 fps, 540 frames), a synthetic camera movie ("camera.mov", H.264, 1280 × 720, 30 fps, 9.5 s),
// the pictures of two pointer shapes, a scripted pointer log, the project record and a thumbnail.
// It is built in the staging folder and then moved into the projects folder. There is no
// "style.json": the editor gives the sample the new-project style like any new project.
//
// Its script lives in SampleScript and its pictures in SampleScreen; this type writes the package.
//
// Threads: create() runs on the calling thread and takes tens of seconds at full size, so it is
// meant for a worker thread; start() runs it on one and reports back on the main thread.
// Options::current() reads the shared storage locations and is main-thread only.

#include "model/PointerLog.h"
#include "model/Project.h"
#include "model/SampleScreen.h"
#include "model/SampleScript.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QObject;
class QPainter;

namespace nembor {

struct SampleError {
    QString message; // a sentence for the user
};

class SampleProject {
public:
    using Stop = SampleScript::Stop;
    using CursorPicture = SampleScreen::CursorPicture;

    struct Options {
        QString stagingFolder;
        QString projectsFolder;
        // The application's own projects folder, used when the move into projectsFolder fails.
        QString fallbackProjectsFolder;
        // Size and length of the movies. The defaults make the real sample; smaller values make a
        // quick preview of the same package (screen size 1440 × 900 times pixelsPerPoint, which
        // must give even sizes).
        double pixelsPerPoint = 2.0;
        double cameraScale = 1.0;  // of 1280 × 720
        int screenFrames = 540;    // at 60 fps
        double cameraLength = 9.5; // seconds
        // Called now and then with the part done, 0 to 1, on the building thread.
        std::function<void(double)> progress;
        // When it turns true, the movie writers stop at their next frame and the sample fails. The
        // flag must outlive the build (start() keeps the pointer on its thread).
        const std::atomic<bool>* cancelled = nullptr;

        // The folders of the shared storage locations. Main thread only.
        static Options current();
    };

    // Builds the sample and gives the location of the finished package. Every failure after the
    // staging package exists removes that package.
    static std::expected<QString, SampleError> create(const Options& options);
    // Runs create() on a thread of its own; progress and completion arrive on the main thread
    // (and not at all once the context object is gone).
    static void start(QObject* context, Options options, std::function<void(double)> progress,
                      std::function<void(std::expected<QString, SampleError>)> completion);

    // The script (SampleScript) and the pictures (SampleScreen).
    static const std::vector<Stop>& stops() { return SampleScript::stops(); }
    static QString typedName() { return SampleScript::typedName(); }
    static constexpr double returnTime = SampleScript::returnTime;
    static constexpr double screenWidth = SampleScript::screenWidth;
    static constexpr double screenHeight = SampleScript::screenHeight;
    static QPointF pointerPosition(double t) { return SampleScript::pointerPosition(t); }
    static std::pair<std::vector<PointerSample>, std::vector<Click>> pointerTrack() {
        return SampleScript::pointerTrack();
    }
    static std::vector<CursorShapeChange> shapeChanges(const std::vector<PointerSample>& samples) {
        return SampleScript::shapeChanges(samples);
    }
    static std::vector<double> typingTimes() { return SampleScript::typingTimes(); }
    static std::vector<KeyPress> keyPresses() { return SampleScript::keyPresses(); }
    static std::vector<CursorPicture> cursorPictures() { return SampleScreen::cursorPictures(); }
    // The log for the pictures taken: the shapes and shape changes only when both were taken.
    static PointerLog pointerLog(const std::vector<CursorPicture>& taken);
    static Project projectRecord(const Options& options);

    static QImage makeScreenBase(double pixelsPerPoint = 2.0) {
        return SampleScreen::makeScreenBase(pixelsPerPoint);
    }
    static void drawScreenOverlay(QPainter& painter, double t, double pixelsPerPoint = 2.0) {
        SampleScreen::drawScreenOverlay(painter, t, pixelsPerPoint);
    }
    static QImage screenFrame(const QImage& base, double t, double pixelsPerPoint = 2.0) {
        return SampleScreen::screenFrame(base, t, pixelsPerPoint);
    }
    static QImage cameraFrame(double t, double scale = 1.0) { return SampleScreen::cameraFrame(t, scale); }

    // The movies, written from the pictures.
    static std::expected<void, SampleError> writeScreenMovie(const QString& path, const Options& options,
                                                             const std::function<void(double)>& progress);
    static std::expected<void, SampleError> writeCameraMovie(const QString& path, double length,
                                                             const Options& options,
                                                             const std::function<void(double)>& progress);
};

} // namespace nembor
