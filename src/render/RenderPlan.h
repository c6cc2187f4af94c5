#pragma once

// Every input of one render: the style, the automatic camera (zooms, effect, reframing), the
// smoothed cursor with its artwork, the edit map, sounds, cards, transitions, the camera movie and
// where its bubble goes, camera moments, voice settings, music and the package's logo and
// wallpaper. Every preview frame and every exported frame is drawn from one plan; the audio mix
// reads its sounds, voice, music and heard ranges.
//
// The editor model builds a plan on the main thread when a project opens and after every change
// of the style, passing its RenderCache; the exporters build their own without one. A built plan
// is an immutable value: the compositor's frame queue reads it from several threads without locks.
//
// The click and typing sounds, the voice settings and the heard speech are made by the audio code,
// which is built on top of this library; whoever builds a plan hands those operations in as
// SoundServices.

#include "model/AudioLevels.h"
#include "model/BackgroundMusic.h"
#include "model/SoundEvent.h"
#include "model/VoiceSettings.h"
#include "model/AudioSource.h"
#include "model/ClosedRange.h"
#include "model/EditMap.h"
#include "model/PointerLog.h"
#include "model/Project.h"
#include "model/ProjectStyle.h"
#include "model/TitleCardContent.h"
#include "model/CameraMoment.h"
#include "render/CameraPlacement.h"
#include "render/CameraTrack.h"
#include "render/CursorArtwork.h"
#include "render/CursorTrack.h"
#include "render/TransitionWindow.h"

#include <QSize>
#include <QString>

#include <map>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

class RenderCache;

struct RenderPlan {
    // What the render is for; the camera compositing and the frame renderer choose their quality
    // by it. The plan itself is the same for both.
    enum class Purpose { preview, exportFile };

    // The audio code's operations that a plan needs. An operation left null leaves its field at
    // its default (no sounds, default voice settings, no speech heard).
    struct SoundServices {
        // Click and key sounds inside the kept ranges, in output time; none of a switched-off kind.
        std::vector<SoundEvent> (*makeEvents)(const PointerLog& log, const EditMap& edits, bool clickSounds,
                                              bool typingSounds) = nullptr;
        // The voice processing of the style's two switches and the microphone's levels.
        VoiceSettings (*voiceSettings)(bool enhance, bool reduceNoise,
                                       const std::optional<AudioLevels>& microphone) = nullptr;
        // Source-time stretches with speech in the levels.
        std::vector<ClosedRange> (*speechRanges)(const AudioLevels& levels, double padding,
                                                 double mergeGap) = nullptr;
        // Speech stretches mapped to output time, fast stretches left out.
        std::vector<ClosedRange> (*heardRanges)(std::span<const ClosedRange> speech,
                                                const EditMap& edits) = nullptr;
    };

    ProjectStyle style;                // copied whole
    CameraTrack camera;                // zooms, zoom effect and strength, reframing
    std::optional<CursorTrack> cursor; // always set by a built plan
    double recordingScale = 1;         // pixels per point of the recorded display
    Purpose purpose = Purpose::preview;
    // A preview frame of a still screen is drawn at the export's frame and reduced
    // (FrameRenderer::render); false draws every frame at its own size, as for a quick draft.
    bool previewAtExportSize = true;
    int frameRate = 60;
    std::map<int, CursorArtwork> cursorShapes; // by index into the pointer log's shapes
    EditMap edits;
    std::vector<SoundEvent> sounds;        // output time
    std::vector<AudioSource> audioSources; // the recording's audio tracks
    std::optional<QString> cameraVideo;    // the package's "camera.mov"
    double cameraLead = 0;                 // where recording time 0 falls in the camera movie
    CameraPlacement cameraPlacement;
    std::vector<ShortcutPress> shortcuts; // to show; source time
    std::optional<TitleCardContent> intro;
    std::optional<TitleCardContent> outro;
    std::vector<TransitionWindow> transitions; // output time
    std::vector<CameraMoment> cameraMoments;   // normalized
    VoiceSettings voice;
    std::optional<BackgroundMusic> music; // only when its file exists
    std::optional<QString> musicURL;
    std::vector<ClosedRange> heard; // output-time stretches with speech, for ducking
    std::optional<QString> logoURL;
    std::optional<QString> wallpaperURL;

    RenderPlan() = default;

    // The plan of project P with pointer log L and style S. packageFolder is the package's folder;
    // without one nothing is read from disk. With a cache, cursor tracks, cursor artwork, the
    // audio analysis, the automatic camera placement and the reframing path come from it when it
    // holds them for the same inputs, and are stored in it when computed. Never fails: a file that
    // cannot be found or read leaves its field empty.
    RenderPlan(const Project& project, const PointerLog& log, const ProjectStyle& style,
               const std::optional<QString>& packageFolder, Purpose purpose, int frameRate,
               RenderCache* cache, const SoundServices& soundServices);

    // The first transition window holding output time t (start ≤ t < start + length).
    std::optional<TransitionWindow> transitionWindow(double t) const;

    // 0–1: how much the camera shows at output time t. 0 over the cards and stretches played more
    // than 2.001 times as fast, fading back in over 0.3 s on either side of them.
    double cameraVisibility(double t) const;

    // The output size a style renders at: its version override, else its destination's size.
    static QSize outputSize(const ProjectStyle& style);

    // The spring rate of a cursor smoothing, or nothing when the smoothing gives the raw track.
    static std::optional<double> cursorOmega(double cursorSmoothing);

    // The longest side, in pixels, at which a cursor picture is read.
    static constexpr int maxCursorPixels = 2048;
};

} // namespace nembor
