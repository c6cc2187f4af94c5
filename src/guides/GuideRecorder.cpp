#include "guides/GuideRecorder.h"

#include "guides/GuidePackage.h"
#include "guides/StepFlightTimeline.h"
#include "platform/core/SerialQueue.h"
#include "platform/input/AlertSound.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {
Q_LOGGING_CATEGORY(recorderLog, "nembor.guides")

constexpr double edgeAllowance = 0.001;
constexpr double pointsWithoutArea = 1000;
} // namespace

struct GuideRecorder::Picture {
    std::optional<QString> name; // the file in "Images"; absent when the picture failed
    QString failure;             // why it failed, a sentence
    int pixelWidth = 0;
    int pixelHeight = 0;
    QImage animationCopy;
};

namespace {

// Runs on the recorder's queue.
GuideRecorder::Picture makePicture(ScreenFrame frame, const QString& folder, bool wantsCopy) {
    GuideRecorder::Picture result;
    result.pixelWidth = frame.width;
    result.pixelHeight = frame.height;
    // A deep copy, so the capture buffer goes back to the stream before the slow encoding.
    QImage picture = frame.image().copy();
    frame = ScreenFrame{};
    if (picture.isNull()) {
        //: A step's screen picture could not be made (out of memory)
        result.failure =
            QCoreApplication::translate("GuideRecorder", "The screen picture could not be made.");
        return result;
    }
    auto stored = storeStepPicture(picture, folder, GuideRecorder::pngQuality);
    if (!stored) {
        result.failure = stored.error().message;
        return result;
    }
    result.name = *stored;
    if (wantsCopy)
        result.animationCopy = downscaleImage(picture, GuideRecorder::animationPixels).value_or(QImage());
    return result;
}

} // namespace

GuideRecorder::GuideRecorder(QString folder, Guide guide, std::shared_ptr<RecentFrames> frames, Area area)
    : alert(&playAlertSound), folder_(std::move(folder)), guide_(std::move(guide)),
      frames_(std::move(frames)), area_(std::move(area)), context_(std::make_unique<QObject>()),
      queue_(std::make_unique<SerialQueue>(QStringLiteral("KavrelNembor.guide-steps"))) {}

GuideRecorder::~GuideRecorder() {
    // Finish the jobs while their results can still be posted; they are dropped with the context.
    queue_.reset();
}

void GuideRecorder::handleClick(double x, double y, double hostTime) {
    const auto inside = [](double v) { return v >= -edgeAllowance && v <= 1 + edgeAllowance; };
    if (!inside(x) || !inside(y)) return;
    const std::optional<QRectF> area = area_ ? area_() : std::nullopt;
    const double width = area ? area->width() : pointsWithoutArea;
    const double height = area ? area->height() : pointsWithoutArea;
    const QPointF location(x * width, y * height);
    if (lastClick_ && hostTime - lastClick_->time < doubleClickSeconds) {
        const QPointF d = location - lastClick_->location;
        if (std::hypot(d.x(), d.y()) < doubleClickPoints) return;
    }
    lastClick_ = LastClick{hostTime, location};
    capture(GuidePoint{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)}, GuideStep::Origin::click, hostTime);
}

void GuideRecorder::capture(std::optional<GuidePoint> point, GuideStep::Origin origin, double hostTime) {
    std::optional<ScreenFrame> frame = frames_ ? frames_->frame(hostTime) : std::nullopt;
    if (!frame) {
        if (alert) alert();
        return;
    }
    ++pending_;
    if (onChange) onChange();
    const bool wantsCopy = bool(onPicture);
    QPointer<QObject> context = context_.get();
    queue_->async([this, context, frame = std::move(*frame), folder = folder_, point, origin, hostTime,
                   wantsCopy]() mutable {
        Picture picture = makePicture(std::move(frame), folder, wantsCopy);
        QMetaObject::invokeMethod(
            context.data(),
            [this, context, point, origin, hostTime, picture = std::move(picture)] {
                if (context) addStep(point, origin, hostTime, picture);
            },
            Qt::QueuedConnection);
    });
}

void GuideRecorder::addStep(std::optional<GuidePoint> point, GuideStep::Origin origin, double hostTime,
                            const Picture& picture) {
    --pending_;
    GuideStep step;
    step.id = QUuid::createUuid();
    step.image = picture.name;
    if (!picture.name) step.imageFailure = picture.failure;
    step.pixelWidth = picture.pixelWidth;
    step.pixelHeight = picture.pixelHeight;
    if (point)
        step.annotations.push_back(
            GuideAnnotation::clickRing(point->x, point->y, picture.pixelWidth, picture.pixelHeight));
    step.click = point;
    step.origin = origin;
    // Whole seconds, as "guide.json" stores it, so the document in memory is the one on disk.
    step.created = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    guide_.steps.push_back(step);
    hostTimes_[step.id] = hostTime;
    // Told first: a journal written from here holds the step before the slower save of the file
    // begins, so a kill during that save does not lose it.
    if (onChange) onChange();
    if (auto saved = saveGuide(guide_, folder_); !saved)
        qCWarning(recorderLog) << "guide not saved after a step:" << saved.error().message;
    if (!picture.name) {
        qCWarning(recorderLog) << "step picture failed:" << picture.failure;
        if (onPictureFailure)
            //: A step was captured but its picture could not be saved; %1 is the step's number,
            //: %2 says why
            onPictureFailure(
                QCoreApplication::translate("GuideRecorder", "Step %1 was added without its picture. %2")
                    .arg(guide_.steps.size())
                    .arg(quotedText(picture.failure)));
        return;
    }
    if (onPictureSavedAfterFailure) {
        const auto without = std::ranges::count_if(guide_.steps, [](const GuideStep& s) { return !s.image; });
        if (without == 1)
            //: Told once a step's picture is saved again after an earlier one could not be
            onPictureSavedAfterFailure(
                QCoreApplication::translate("GuideRecorder", "1 step was added without its picture."));
        else if (without > 1)
            //: Told once a step's picture is saved again after earlier ones could not be; %1 is how many
            onPictureSavedAfterFailure(
                QCoreApplication::translate("GuideRecorder", "%1 steps were added without their pictures.")
                    .arg(without));
    }
    if (onPicture && !picture.animationCopy.isNull()) onPicture(picture.animationCopy);
}

void GuideRecorder::flush(std::function<void()> done) {
    QPointer<QObject> context = context_.get();
    queue_->async([context, done = std::move(done)] {
        QMetaObject::invokeMethod(
            context.data(),
            [context, done] {
                if (context && done) done();
            },
            Qt::QueuedConnection);
    });
}

std::expected<Guide, FileError>
GuideRecorder::setVideoTimes(const std::function<std::optional<double>(double)>& videoTime) {
    for (GuideStep& step : guide_.steps) {
        const auto found = hostTimes_.find(step.id);
        step.videoTime = found != hostTimes_.end() && videoTime ? videoTime(found->second) : std::nullopt;
    }
    if (auto saved = saveGuide(guide_, folder_); !saved) return std::unexpected(saved.error());
    return guide_;
}

} // namespace nembor
