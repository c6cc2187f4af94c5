#include "render/RenderCache.h"

#include "platform/core/Logging.h"

#include "platform/core/Files.h"
#include "platform/core/Json.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace nembor {

std::shared_ptr<const CursorTrack> RenderCache::cursorTrack(double omega, bool raw) const {
    const std::lock_guard guard(lock);
    const auto found = tracks.find(raw ? rawTrackKey : omega);
    return found == tracks.end() ? nullptr : found->second;
}

void RenderCache::storeCursorTrack(double omega, bool raw, CursorTrack track) {
    // Declared before the guard: whatever these hold at the end is released after the lock.
    auto shared = std::make_shared<const CursorTrack>(std::move(track));
    std::shared_ptr<const CursorTrack> dropped;
    const double key = raw ? rawTrackKey : omega;
    const std::lock_guard guard(lock);
    const auto [slot, isNew] = tracks.try_emplace(key);
    std::swap(slot->second, shared);
    if (raw || !isNew) return;
    // Every distinct smoothing (a slider drag gives many) would otherwise keep a whole track.
    smoothedOrder.push_back(key);
    if (smoothedOrder.size() > maxSmoothedTracks) {
        const auto oldest = tracks.find(smoothedOrder.front());
        dropped = std::move(oldest->second);
        tracks.erase(oldest);
        smoothedOrder.pop_front();
    }
}

std::shared_ptr<const std::map<int, CursorArtwork>> RenderCache::cursorArtwork(const QString& package) const {
    const std::lock_guard guard(lock);
    return artwork && artwork->package == package ? artwork->shapes : nullptr;
}

void RenderCache::storeCursorArtwork(const QString& package, std::map<int, CursorArtwork> shapes) {
    std::optional<Artwork> entry =
        Artwork{package, std::make_shared<const std::map<int, CursorArtwork>>(std::move(shapes))};
    const std::lock_guard guard(lock);
    std::swap(artwork, entry); // the replaced entry is released after the lock
}

std::optional<AudioAnalysis> RenderCache::audioAnalysis(const QString& package) {
    {
        const std::lock_guard guard(lock);
        if (analysis && analysis->package == package) return analysis->analysis;
    }
    std::optional<AudioAnalysis> read = readAudioAnalysis(package);
    std::optional<Analysis> entry = Analysis{package, read};
    const std::lock_guard guard(lock);
    std::swap(analysis, entry);
    return read;
}

void RenderCache::forgetAudioAnalysis() {
    std::optional<Analysis> entry;
    const std::lock_guard guard(lock);
    std::swap(analysis, entry);
}

std::optional<CameraPlacement> RenderCache::cameraPlacement(const PlacementInputs& inputs) const {
    const std::lock_guard guard(lock);
    if (placement && placement->inputs == inputs) return placement->result;
    return std::nullopt;
}

void RenderCache::storeCameraPlacement(PlacementInputs inputs, CameraPlacement result) {
    std::optional<Placement> entry = Placement{std::move(inputs), std::move(result)};
    const std::lock_guard guard(lock);
    std::swap(placement, entry);
}

std::shared_ptr<const FramePath> RenderCache::framePath(QSizeF visible, bool follows,
                                                        const KeyframeTrack<FocusPoint>& keyframes) const {
    const std::lock_guard guard(lock);
    // The size is compared exactly, not with QSizeF's fuzzy equality.
    if (framePathEntry && framePathEntry->visible.width() == visible.width() &&
        framePathEntry->visible.height() == visible.height() && framePathEntry->follows == follows &&
        framePathEntry->keyframes == keyframes)
        return framePathEntry->path;
    return nullptr;
}

void RenderCache::storeFramePath(QSizeF visible, bool follows, KeyframeTrack<FocusPoint> keyframes,
                                 FramePath path) {
    std::optional<StoredFramePath> entry = StoredFramePath{
        visible, follows, std::move(keyframes), std::make_shared<const FramePath>(std::move(path))};
    const std::lock_guard guard(lock);
    std::swap(framePathEntry, entry);
}

std::optional<AudioAnalysis> RenderCache::readAudioAnalysis(const QString& package) {
    // A package without levels is usual (they are measured on first need), not a failed read.
    // Levels that are a link to a file elsewhere are not read: they are measured again.
    const QString name = QStringLiteral("audio-levels.json");
    if (entryInsideFolder(package, name) != EntryKind::file) return std::nullopt;
    const auto bytes = readFileInside(package, name, maxAnalysisBytes);
    if (!bytes) return std::nullopt;
    auto decoded = decodeJsonBytes<AudioAnalysis>(*bytes);
    if (!decoded) {
        qCWarning(logRender) << "unreadable audio levels in" << package << decoded.error().message();
        return std::nullopt;
    }
    return std::move(*decoded);
}

} // namespace nembor
