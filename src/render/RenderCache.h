#pragma once

// The expensive parts of a render plan, kept while a project is open so that a plan rebuilt after
// an edit recomputes only what the edit changed: cursor tracks by smoothing, the cursor artwork
// and the audio analysis of one package, the last automatic camera placement and the last
// reframing path, each with what it was computed from.
//
// Shared by reference between the editor model and the plans it builds; any thread may call it.
// `lock` guards every slot and is held for one lookup or one store only, never while a value is
// computed or a file is read: two builds at once may compute the same value, and the later store
// wins. Lookups hand out shared immutable values, so copying one happens outside the lock.

#include "model/AudioAnalysis.h"
#include "model/CameraShape.h"
#include "model/Keyframe.h"
#include "render/CameraPlacement.h"
#include "render/CameraTrack.h"
#include "render/CursorArtwork.h"
#include "render/CursorTrack.h"
#include "model/FocusPoint.h"
#include "render/FramePath.h"

#include <QSizeF>
#include <QString>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace nembor {

class RenderCache {
public:
    // What an automatic camera placement was computed from; compared field by field.
    struct PlacementInputs {
        CameraTrack camera;
        double cursorSmoothing = 0;
        bool showCursor = true;
        double cameraSize = 0;
        CameraShape cameraShape = CameraShape::circle;
        CameraPlacement::Place place;
        double padding = 0;
        QSizeF output;
        double duration = 0;

        bool operator==(const PlacementInputs&) const = default;
    };

    // The key of the raw, unsmoothed cursor track.
    static constexpr double rawTrackKey = -1;
    // Smoothed tracks kept at most; the oldest goes first. The raw track is always kept.
    static constexpr std::size_t maxSmoothedTracks = 16;
    // "audio-levels.json" larger than this is not read.
    static constexpr qint64 maxAnalysisBytes = qint64(64) << 20;

    RenderCache() = default;
    RenderCache(const RenderCache&) = delete;
    RenderCache& operator=(const RenderCache&) = delete;

    // The track stored under omega, or under rawTrackKey when raw.
    std::shared_ptr<const CursorTrack> cursorTrack(double omega, bool raw) const;
    void storeCursorTrack(double omega, bool raw, CursorTrack track);

    // The artwork stored for exactly this package folder.
    std::shared_ptr<const std::map<int, CursorArtwork>> cursorArtwork(const QString& package) const;
    void storeCursorArtwork(const QString& package, std::map<int, CursorArtwork> artwork);

    // The analysis remembered for this package, absent or not, without reading anything; for
    // another package (or none yet) the package's "audio-levels.json" is read, and the result,
    // absent on any failure, remembered for it.
    std::optional<AudioAnalysis> audioAnalysis(const QString& package);
    // Forgets the remembered analysis, so that the next lookup reads the file again.
    void forgetAudioAnalysis();

    // The stored placement when it was computed from equal inputs.
    std::optional<CameraPlacement> cameraPlacement(const PlacementInputs& inputs) const;
    void storeCameraPlacement(PlacementInputs inputs, CameraPlacement result);

    // The stored reframing path when it was computed for exactly this visible size, follow switch
    // and keyframes.
    std::shared_ptr<const FramePath> framePath(QSizeF visible, bool follows,
                                               const KeyframeTrack<FocusPoint>& keyframes) const;
    void storeFramePath(QSizeF visible, bool follows, KeyframeTrack<FocusPoint> keyframes, FramePath path);

    // Reads and decodes the package's "audio-levels.json"; absent when it is missing, too large or
    // unreadable.
    static std::optional<AudioAnalysis> readAudioAnalysis(const QString& package);

private:
    struct Placement {
        PlacementInputs inputs;
        CameraPlacement result;
    };
    struct Artwork {
        QString package;
        std::shared_ptr<const std::map<int, CursorArtwork>> shapes;
    };
    struct Analysis {
        QString package;
        std::optional<AudioAnalysis> analysis;
    };
    struct StoredFramePath {
        QSizeF visible;
        bool follows = false;
        KeyframeTrack<FocusPoint> keyframes;
        std::shared_ptr<const FramePath> path;
    };

    mutable std::mutex lock;
    std::map<double, std::shared_ptr<const CursorTrack>> tracks; // guarded by lock
    std::deque<double> smoothedOrder;                            // guarded by lock; oldest first
    std::optional<Artwork> artwork;                              // guarded by lock
    std::optional<Placement> placement;                          // guarded by lock
    std::optional<Analysis> analysis;                            // guarded by lock
    std::optional<StoredFramePath> framePathEntry;               // guarded by lock
};

} // namespace nembor
