#pragma once

// The sample project: a complete, ready-to-edit package made without recording anything. It holds
// a synthetic screen movie of a made-up projects application ("recording.mov", HEVC, 2880 × 1800,
// 60 fps, 540 frames), a synthetic camera movie ("camera.mov", H.264, 1280 × 720, 30 fps, 9.5 s),
// the pictures of two pointer shapes, a scripted pointer log, the project record and a thumbnail.
// It is built in the staging folder and then moved into the projects folder. There is no
// "style.json": the editor gives the sample the new-project style like any new project.
//
// The sample's screen is 1440 × 900 points, origin top-left, y downward.
//
// Threads: create() runs on the calling thread and takes tens of seconds at full size, so it is
// meant for a worker thread; start() runs it on one and reports back on the main thread.
// Options::current() reads the shared storage locations and is main-thread only. The scripted
// data and the drawing functions are pure and may be called from any thread.

#include "model/PointerLog.h"
#include "model/Project.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class QPainter;

namespace nembor {

struct SampleError {
    QString message; // a sentence for the user
};

class SampleProject {
public:
    // One stop of the scripted pointer.
    struct Stop {
        double time = 0;             // when the pointer arrives
        QPointF point;               // where it stops, points
        std::optional<double> click; // when it clicks there
        std::optional<QRectF> target; // the control the click hits
    };

    // A cursor picture taken for the log: the shape record and its bitmap.
    struct CursorPicture {
        CursorShape shape;
        QImage image;
    };

    struct Options {
        QString stagingFolder;
        QString projectsFolder;
        // The application's own projects folder, used when the move into projectsFolder fails.
        QString fallbackProjectsFolder;
        // Size and length of the movies. The defaults make the real sample; smaller values make a
        // quick preview of the same package (screen size 1440 × 900 times pixelsPerPoint, which
        // must give even sizes).
        double pixelsPerPoint = 2.0;
        double cameraScale = 1.0; // of 1280 × 720
        int screenFrames = 540;   // at 60 fps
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

    // The script.
    static const std::vector<Stop>& stops();
    static QString typedName(); // "Launch plan"
    static constexpr double returnTime = 3.21;
    static constexpr double screenWidth = 1440;
    static constexpr double screenHeight = 900;

    static QPointF pointerPosition(double t);
    static std::pair<std::vector<PointerSample>, std::vector<Click>> pointerTrack();
    static std::vector<CursorShapeChange> shapeChanges(const std::vector<PointerSample>& samples);
    static std::vector<double> typingTimes();
    static std::vector<KeyPress> keyPresses();
    // The pointing hand ("cursor-0.png") and the I-beam ("cursor-1.png"), drawn here.
    static std::vector<CursorPicture> cursorPictures();
    // The log for the pictures taken: the shapes and shape changes only when both were taken.
    static PointerLog pointerLog(const std::vector<CursorPicture>& taken);
    static Project projectRecord(const Options& options);

    // The still part of the screen at the given pixels per point, or a null image when its bitmap
    // cannot be made.
    static QImage makeScreenBase(double pixelsPerPoint = 2.0);
    // The parts that change with time, drawn in point space (top-left origin) over the base.
    static void drawScreenOverlay(QPainter& painter, double t, double pixelsPerPoint = 2.0);
    // One frame of the screen movie.
    static QImage screenFrame(const QImage& base, double t, double pixelsPerPoint = 2.0);
    // One frame of the camera movie, 1280 × 720 times the scale.
    static QImage cameraFrame(double t, double scale = 1.0);

    static std::expected<void, SampleError> writeScreenMovie(const QString& path, const Options& options,
                                                             const std::function<void(double)>& progress);
    static std::expected<void, SampleError> writeCameraMovie(const QString& path, double length,
                                                             const Options& options,
                                                             const std::function<void(double)>& progress);
};

} // namespace nembor
