#pragma once

// The whole look and edit state of one video project: background, frame, zooms and their effect,
// cursor, sounds, camera, export settings, output shapes, hidden areas, texts, captions, chapters,
// cards, callouts, font, logo and the cut list. The recording is never changed; every edit lives
// here. Stored as "style.json" in the package, and, with its content removed, as a saved look and
// as the style new projects start from.
//
// A plain value: the editor model owns its copy on the main thread and every render plan carries
// its own, so none is shared between threads.

#include "model/CameraShape.h"
#include "model/Callout.h"
#include "model/Chapter.h"
#include "model/ClosedRange.h"
#include "model/CutTransition.h"
#include "model/EditList.h"
#include "model/ExportDestination.h"
#include "model/Keyframe.h"
#include "model/OutputPreset.h"
#include "model/ProjectLogo.h"
#include "model/RGBA.h"
#include "model/BackgroundKind.h"
#include "model/TextOverlay.h"
#include "model/TitleCard.h"
#include "model/VideoCodec.h"
#include "model/ZoomEdit.h"

// Records of other subsystems that the style stores; their headers hold the records and their
// stored form inline, so this library does not link those subsystems.
#include "model/BackgroundMusic.h"
#include "model/BlurRegion.h"
#include "model/CameraBackground.h"
#include "model/CameraMoment.h"
#include "model/FocusPoint.h"
#include "model/FrameShape.h"
#include "model/ZoomEffect.h"
#include "model/CaptionCue.h"
#include "model/CaptionStyle.h"

#include "platform/core/Json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace nembor {

struct ProjectStyle {
    // Background.
    BackgroundKind backgroundKind = BackgroundKind::gradient;
    std::int64_t gradient = 0; // index into BackgroundGradient::presets()
    RGBA color = RGBA::fromHex(QStringLiteral("#1E1F24"));
    std::optional<QString> wallpaper; // the background picture
    double wallpaperBlur = 0.25;
    bool animateBackground = true;
    double padding = 0.07;
    double cornerRadius = 0.5;
    double shadow = 0.6;

    // Zooms.
    bool autoZoom = true;
    double zoomDepth = 1.8;
    double zoomSpeed = 0.45;
    // Absent: the automatic zoom plan applies; present (even empty): the project's own zooms.
    std::optional<std::vector<ZoomEdit>> zooms;
    ZoomEffect zoomEffect = ZoomEffect::tilt;
    double effectStrength = 0.6;
    double motionBlur = 0.5;

    // Cursor and clicks.
    bool showCursor = true;
    double cursorSize = 1.6;
    double cursorSmoothing = 0.5;
    bool clickEffect = true;
    bool cursorHidesWhenStill = true;
    bool cursorLeans = true;
    bool cursorHalo = false;
    RGBA cursorHaloColor{1.0, 0.84, 0.2, 0.45};

    // Sound and voice.
    bool clickSounds = true;
    bool typingSounds = true;
    double soundVolume = 0.5;
    double microphoneVolume = 1.0;
    double systemVolume = 1.0;
    bool enhanceVoice = false;
    bool reduceNoise = false;
    std::optional<BackgroundMusic> music;

    // Camera.
    bool showCamera = true;
    CameraShape cameraShape = CameraShape::circle;
    double cameraSize = 0.26;
    TextOverlay::Horizontal cameraHorizontal = TextOverlay::Horizontal::trailing;
    TextOverlay::Vertical cameraVertical = TextOverlay::Vertical::bottom;
    bool cameraMirror = true;
    bool cameraAutoMove = true;
    CameraBackground cameraBackground = CameraBackground::original;
    std::vector<CameraMoment> cameraMoments;

    // Export.
    ExportDestination destination = ExportDestination::youtube;
    OutputPreset output = OutputPreset::landscape1080;
    VideoCodec codec = VideoCodec::h264;
    std::int64_t frameRate = 60;
    std::optional<std::vector<FrameShape>> versions;
    bool frameFollows = true;
    KeyframeTrack<FocusPoint> frameKeyframes;
    // Set only on a working copy when the preview or an export shows another output shape than
    // the style's own. Never stored: absent after every read.
    std::optional<OutputPreset> versionOverride;

    // Content.
    EditList edits;
    std::vector<BlurRegion> blurs;
    std::vector<TextOverlay> texts;
    std::vector<CaptionCue> captions;
    bool showCaptions = true;
    double captionSize = 1.0;
    CaptionStyle captionStyle = CaptionStyle::classic;
    RGBA captionHighlight{1.0, 0.82, 0.1, 1.0};
    bool showShortcuts = true;
    std::vector<Chapter> chapters;
    CutTransition transition = CutTransition::fade;
    TitleCard intro;
    TitleCard outro;
    bool showSpeed = true;
    std::vector<Callout> callouts;
    std::optional<QString> fontFamily; // absent: none chosen
    std::optional<ProjectLogo> logo;

    // Every field, versionOverride included, compared exactly.
    bool operator==(const ProjectStyle&) const = default;

    // The style with the starts and ends of its texts, callouts, zoom edits and caption cues, and
    // the times of its chapters, that fall inside a cut range moved to the cut's edges. Only items
    // visible in one of the kept ranges (what showed before the cut) are touched; nothing is
    // deleted and nothing is shifted by the removed length. Cut and kept ranges are source seconds.
    ProjectStyle removingRanges(std::vector<ClosedRange> cuts, const std::vector<ClosedRange>& kept) const;
};

// The preset a style renders at: its version override when set, else what its destination implies
// (custom: its own output preset). Every size of the finished video comes from here.
OutputPreset outputPresetOf(const ProjectStyle& style);
// The pixels of that preset: the finished video's width and height.
QSize outputPixelSize(const ProjectStyle& style);

// Every key is written except the optional ones that are absent; versionOverride never is.
QJsonValue toJson(const ProjectStyle& style);
// Each key reads on its own: a missing, null or unreadable value costs only that field, which
// takes its default ("animateBackground" then reads false and "transition" none). In a list, an
// element that cannot be read is dropped alone. The older key "tilt" stands in for the zoom effect
// when "zoomEffect" is not there. Only a value that is not an object fails.
JsonResult<ProjectStyle> fromJson(const QJsonValue& json, std::type_identity<ProjectStyle>);

// False when the value holds a number that is not finite, which a JSON text cannot carry.
bool hasOnlyFiniteNumbers(const QJsonValue& value);

enum class JsonForm {
    package, // indented, keys sorted: "style.json"
    compact, // the user defaults' data
};

// The style's stored bytes. Fails, writing nothing, when a number is not finite.
JsonResult<QByteArray> encodeStyleJson(const ProjectStyle& style, JsonForm form);

} // namespace nembor
