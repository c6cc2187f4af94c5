#include "support/FrameSource.h"

#include "model/PackageLayout.h"
#include "platform/media/MovieAsset.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace nembor::bench {
namespace {

// The length of a movie's first video track (the movie's own length when the track gives none);
// a sentence when the movie cannot be opened or has no video.
std::expected<double, QString> videoLength(const QString& path) {
    auto asset = MovieAsset::open(path);
    if (!asset) return std::unexpected(asset.error().message);
    if (asset->videoTracks().empty())
        return std::unexpected(QStringLiteral("The movie \"%1\" has no video.").arg(path));
    const double track = asset->videoTracks().front().duration;
    return track > 0 ? track : asset->duration();
}

std::expected<std::unique_ptr<VideoFrameReader>, QString> openReader(const QString& path) {
    auto reader = VideoFrameReader::open(path);
    if (!reader) return std::unexpected(reader.error().message);
    return std::move(*reader);
}

std::expected<QImage, QString> readFrame(VideoFrameReader& reader, double seconds) {
    auto frame = reader.frameAt(seconds);
    if (!frame) return std::unexpected(frame.error().message);
    return std::move(frame->image);
}

} // namespace

FrameSource::FrameSource(FrameSource&&) noexcept = default;
FrameSource& FrameSource::operator=(FrameSource&&) noexcept = default;
FrameSource::~FrameSource() = default;

std::expected<FrameSource, QString> FrameSource::open(const QString& packageFolder, const RenderPlan& plan) {
    FrameSource source;
    const QString path = QDir(packageFolder).filePath(QLatin1String(PackageLayout::recordingFile));
    if (!QFileInfo(path).isFile())
        return std::unexpected(QStringLiteral("The package \"%1\" has no recording.").arg(packageFolder));
    auto length = videoLength(path);
    if (!length) return std::unexpected(length.error());
    source.recordingEnd = *length;
    auto reader = openReader(path);
    if (!reader) return std::unexpected(reader.error());
    source.recording = std::move(*reader);
    const bool hasCuts = std::ranges::any_of(plan.transitions, [](const TransitionWindow& window) {
        return window.kind.kind == TransitionWindow::Kind::Case::cut;
    });
    if (hasCuts) {
        auto held = openReader(path);
        if (!held) return std::unexpected(held.error());
        source.heldRecording = std::move(*held);
    }

    // A camera movie that is missing or does not open leaves the output without a camera, as in
    // the compositor.
    if (plan.cameraVideo && QFileInfo(*plan.cameraVideo).isFile()) {
        if (auto cameraLength = videoLength(*plan.cameraVideo); cameraLength && *cameraLength > 0) {
            if (auto camera = openReader(*plan.cameraVideo)) {
                source.camera = std::move(*camera);
                source.cameraEnd = *cameraLength;
            }
        }
    }
    return source;
}

std::optional<double> FrameSource::cameraDuration() const {
    return camera ? std::optional(cameraEnd) : std::nullopt;
}

double FrameSource::sourceFrameTime(const EditMap& edits, double time, double recordingEnd) {
    const double lastFrame = std::max(0.0, recordingEnd - holdLength);
    auto held = [&](double t) { return std::clamp(t, 0.0, lastFrame); };
    if (edits.ranges.empty()) return held(time);
    if (time < edits.intro) return held(edits.ranges.front().start);
    if (edits.outro > 0 && time >= edits.duration - edits.outro)
        return held(edits.ranges.back().end - holdLength);
    return held(edits.sourceTime(time));
}

std::optional<double> FrameSource::cameraFrameTime(const RenderPlan& plan, double time, double cameraEnd) {
    const EditMap& edits = plan.edits;
    if (!plan.cameraVideo || edits.ranges.empty()) return std::nullopt;
    if (time < edits.intro || time >= edits.duration - edits.outro) return std::nullopt;
    if (edits.rate(time) > 2.001) return std::nullopt; // fast stretches have no camera picture
    const double t = edits.sourceTime(time) + plan.cameraLead;
    if (t < 0 || t >= cameraEnd) return std::nullopt;
    return t;
}

std::optional<double> FrameSource::heldFrameTime(const RenderPlan& plan, double time, double recordingEnd) {
    const std::optional<TransitionWindow> window = plan.transitionWindow(time);
    if (!window || window->kind.kind != TransitionWindow::Kind::Case::cut) return std::nullopt;
    const double frozen = double(roundToTicks(window->kind.frozenAt)) / ticksPerSecond;
    return std::clamp(frozen, 0.0, std::max(0.0, recordingEnd - holdLength));
}

std::expected<FrameInputs, QString> FrameSource::frames(const RenderPlan& plan, double time) {
    FrameInputs inputs;
    inputs.time = time;
    inputs.sourceTime = sourceFrameTime(plan.edits, time, recordingEnd);
    auto source = readFrame(*recording, inputs.sourceTime);
    if (!source) return std::unexpected(source.error());
    inputs.source = std::move(*source);

    if (camera) {
        if (const std::optional<double> t = cameraFrameTime(plan, time, cameraEnd)) {
            auto picture = readFrame(*camera, *t);
            if (!picture) return std::unexpected(picture.error());
            inputs.camera = std::move(*picture);
        }
    }
    if (heldRecording) {
        if (const std::optional<double> t = heldFrameTime(plan, time, recordingEnd)) {
            auto picture = readFrame(*heldRecording, *t);
            if (!picture) return std::unexpected(picture.error());
            inputs.held = std::move(*picture);
        }
    }
    return inputs;
}

} // namespace nembor::bench
