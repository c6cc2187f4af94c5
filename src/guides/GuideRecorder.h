#pragma once

// Turns the clicks and Add Step requests of a guide capture into guide steps: the screen as it
// was at that moment (from a RecentFrames store), written as a PNG into the guide folder's
// "Images" on the recorder's own queue, then appended to `guide` on the main thread, after which
// "guide.json" is saved. Steps keep the order in which they were asked for.
//
// A picture that cannot be written (a full disk) still gives its step, without a picture and in
// its place, keeping why (GuideStep::imageFailure), and onPictureFailure tells the user; nothing
// is dropped silently.
//
// Threads: every member is used on the main thread only (which runs a Qt event loop). Picture
// jobs run on the serial queue "KavrelNembor.guide-steps" and touch only the frame, the folder's
// path and the new files; they hand their results back through the main thread's event loop.
// Destroying the recorder waits for the jobs already queued; their steps are then not appended.

#include "guides/RecentFrames.h"
#include "model/Guide.h"
#include "platform/core/Files.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace nembor {

class SerialQueue;

class GuideRecorder {
public:
    // Clicks this close in time and place are one step (a double click, a bounced button).
    static constexpr double doubleClickSeconds = 0.4;
    static constexpr double doubleClickPoints = 8;
    // Longer side of the copy handed to onPicture for the step animation.
    static constexpr int animationPixels = 1600;
    // PNG quality given to the writer: high quality means little compression, which keeps the
    // queue quick with full-screen pictures.
    static constexpr int pngQuality = 80;

    using Area = std::function<std::optional<QRectF>()>;

    // The caller saves the initial guide into `folder` (saveGuide) right after making it.
    GuideRecorder(QString folder, Guide guide, std::shared_ptr<RecentFrames> frames, Area area);
    ~GuideRecorder();
    GuideRecorder(const GuideRecorder&) = delete;
    GuideRecorder& operator=(const GuideRecorder&) = delete;

    // A click at (x, y), fractions of the capture area from its top left, at a host time (capture
    // clock seconds). Clicks outside the area, and the second of two clicks within 0.4 s and
    // 8 points, are ignored.
    void handleClick(double x, double y, double hostTime);
    // Asks for one step: clicks come with a point and the origin click, Add Step without a point
    // and with the origin manual. Without a frame at hand, plays the alert and changes nothing.
    void capture(std::optional<GuidePoint> point, GuideStep::Origin origin, double hostTime);
    // Calls `done` on the main thread once every step asked for before the call is appended.
    void flush(std::function<void()> done);
    // Gives each step the video time of its host time (none when the step's host time is unknown
    // or the mapping gives none), saves, and returns the guide. A failed save is returned; the
    // steps keep their new times.
    std::expected<Guide, FileError>
    setVideoTimes(const std::function<std::optional<double>(double)>& videoTime);

    const Guide& guide() const { return guide_; }
    const QString& folder() const { return folder_; }
    int pending() const { return pending_; }
    // The host time each step was asked for; in memory only.
    const std::map<QUuid, double>& hostTimes() const { return hostTimes_; }

    // Told whenever pending() or the step list changes; a new step is told before "guide.json" is
    // saved with it.
    std::function<void()> onChange;
    // Told with a reduced copy (at most 1600 pixels on its longer side) of each new picture.
    std::function<void(const QImage&)> onPicture;
    // Told with a sentence for the user when a step's picture could not be made or written.
    std::function<void(const QString&)> onPictureFailure;
    // Told when a step's picture was written while earlier steps are still without theirs, with a
    // sentence that counts those steps: it takes the place of the failure's sentence, which was
    // about a step before this one and a disk that has room again.
    std::function<void(const QString&)> onPictureSavedAfterFailure;
    // The feedback when a step is asked for without a frame: the desktop's alert sound.
    std::function<void()> alert;

    struct Picture; // what a picture job gives back

private:
    void addStep(std::optional<GuidePoint> point, GuideStep::Origin origin, double hostTime,
                 const Picture& picture);

    QString folder_;
    Guide guide_;
    std::shared_ptr<RecentFrames> frames_;
    Area area_;
    std::map<QUuid, double> hostTimes_;
    int pending_ = 0;
    struct LastClick {
        double time;
        QPointF location;
    };
    std::optional<LastClick> lastClick_;
    std::unique_ptr<QObject> context_; // main-thread target of the jobs' results
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace nembor
