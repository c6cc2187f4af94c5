#pragma once

// Every stored field of ProjectStyle, declared once: its key in "style.json", the member, what it
// takes part in (a look, the style new projects start from, or the project's content), the value
// an older file without the key reads as, and for the fields set with a slider their title and
// range. The style's reader and writer, looks and the settings sync go through this table, so a
// new field is one line here.
//
// Plain data, made once; any thread may read it.

#include "model/ProjectStyle.h"

#include <QFlags>
#include <QStringList>

#include <optional>
#include <tuple>
#include <utility>

namespace nembor {

enum class StyleFieldRole : unsigned {
    look = 1u << 0,       // a look carries it: applying a look copies it as it is
    newProject = 1u << 1, // new projects start with it from the stored new-project style
    content = 1u << 2,    // what a project holds rather than how it looks (never in a look)
};
Q_DECLARE_FLAGS(StyleFieldRoles, StyleFieldRole)
Q_DECLARE_OPERATORS_FOR_FLAGS(StyleFieldRoles)

template <class T> struct StyleFieldSpec {
    using Value = T;
    const char* key;
    T ProjectStyle::*member;
    StyleFieldRoles roles;
    // What a file without the key reads as, when not the field's default (a key added later
    // whose absence meant something else).
    std::optional<T> whenMissing = std::nullopt;
    // The title of the field's slider (untranslated) and its range; none
    // for fields not set with a slider.
    const char* title = nullptr;
    std::pair<double, double> range{0, 0};
    // Read by a rule of its own (the zoom effect falls back on an older key).
    bool readsOwnWay = false;
};

namespace styleFieldDetail {
constexpr StyleFieldRoles none{};
constexpr StyleFieldRoles look = StyleFieldRole::look;
constexpr StyleFieldRoles newProject = StyleFieldRole::newProject;
constexpr StyleFieldRoles content = StyleFieldRole::content;
constexpr StyleFieldRoles lookAndNew = look | newProject;
} // namespace styleFieldDetail

// The table, in the order of ProjectStyle's members. versionOverride is never stored and so not here.
inline const auto& styleFieldTable() {
    using namespace styleFieldDetail;
    using S = ProjectStyle;
    static const auto table = std::tuple{
        // Background. Looks apply the background kind, gradient, colour and blur by a rule of their
        // own (a look's picture never comes along).
        StyleFieldSpec<BackgroundKind>{"backgroundKind", &S::backgroundKind, newProject},
        StyleFieldSpec<std::int64_t>{"gradient", &S::gradient, newProject},
        StyleFieldSpec<RGBA>{"color", &S::color, newProject},
        StyleFieldSpec<std::optional<QString>>{"wallpaper", &S::wallpaper, content},
        StyleFieldSpec<double>{"wallpaperBlur", &S::wallpaperBlur, newProject, {}, "Blur", {0, 1}},
        // A style written before the key existed had a still background.
        StyleFieldSpec<bool>{"animateBackground", &S::animateBackground, lookAndNew, false},
        StyleFieldSpec<double>{"padding", &S::padding, lookAndNew, {}, "Padding", {0, 0.2}},
        StyleFieldSpec<double>{"cornerRadius", &S::cornerRadius, lookAndNew, {}, "Corners", {0, 1}},
        StyleFieldSpec<double>{"shadow", &S::shadow, lookAndNew, {}, "Shadow", {0, 1}},
        // Zooms.
        StyleFieldSpec<bool>{"autoZoom", &S::autoZoom, newProject},
        StyleFieldSpec<double>{"zoomDepth", &S::zoomDepth, lookAndNew, {}, "Depth", {1.2, 3.0}},
        StyleFieldSpec<double>{"zoomSpeed", &S::zoomSpeed, lookAndNew, {}, "Speed", {0, 1}},
        StyleFieldSpec<std::optional<std::vector<ZoomEdit>>>{"zooms", &S::zooms, content},
        StyleFieldSpec<ZoomEffect>{"zoomEffect", &S::zoomEffect, lookAndNew, {}, nullptr, {0, 0}, true},
        StyleFieldSpec<double>{
            "effectStrength", &S::effectStrength, lookAndNew, {}, "Strength", {0, 1}, true},
        StyleFieldSpec<double>{"motionBlur", &S::motionBlur, lookAndNew, {}, "Motion blur", {0, 1}},
        // Cursor and clicks.
        StyleFieldSpec<bool>{"showCursor", &S::showCursor, lookAndNew},
        StyleFieldSpec<double>{"cursorSize", &S::cursorSize, lookAndNew, {}, "Size", {1.0, 3.0}},
        StyleFieldSpec<double>{"cursorSmoothing", &S::cursorSmoothing, lookAndNew, {}, "Smoothing", {0, 1}},
        StyleFieldSpec<bool>{"clickEffect", &S::clickEffect, lookAndNew},
        StyleFieldSpec<bool>{"cursorHidesWhenStill", &S::cursorHidesWhenStill, lookAndNew},
        StyleFieldSpec<bool>{"cursorLeans", &S::cursorLeans, lookAndNew},
        StyleFieldSpec<bool>{"cursorHalo", &S::cursorHalo, lookAndNew},
        StyleFieldSpec<RGBA>{"cursorHaloColor", &S::cursorHaloColor, lookAndNew},
        // Sound and voice.
        StyleFieldSpec<bool>{"clickSounds", &S::clickSounds, lookAndNew},
        StyleFieldSpec<bool>{"typingSounds", &S::typingSounds, lookAndNew},
        StyleFieldSpec<double>{"soundVolume", &S::soundVolume, lookAndNew, {}, "Volume", {0, 1}},
        StyleFieldSpec<double>{
            "microphoneVolume", &S::microphoneVolume, newProject, {}, "Microphone", {0, 1}},
        StyleFieldSpec<double>{"systemVolume", &S::systemVolume, newProject, {}, "Volume", {0, 1}},
        StyleFieldSpec<bool>{"enhanceVoice", &S::enhanceVoice, lookAndNew},
        StyleFieldSpec<bool>{"reduceNoise", &S::reduceNoise, lookAndNew},
        StyleFieldSpec<std::optional<BackgroundMusic>>{"music", &S::music, content},
        // Camera.
        StyleFieldSpec<bool>{"showCamera", &S::showCamera, newProject},
        StyleFieldSpec<CameraShape>{"cameraShape", &S::cameraShape, lookAndNew},
        StyleFieldSpec<double>{"cameraSize", &S::cameraSize, lookAndNew, {}, "Size", {0.12, 0.5}},
        StyleFieldSpec<TextOverlay::Horizontal>{"cameraHorizontal", &S::cameraHorizontal, lookAndNew},
        StyleFieldSpec<TextOverlay::Vertical>{"cameraVertical", &S::cameraVertical, lookAndNew},
        StyleFieldSpec<bool>{"cameraMirror", &S::cameraMirror, lookAndNew},
        StyleFieldSpec<bool>{"cameraAutoMove", &S::cameraAutoMove, lookAndNew},
        StyleFieldSpec<CameraBackground>{"cameraBackground", &S::cameraBackground, lookAndNew},
        StyleFieldSpec<std::vector<CameraMoment>>{"cameraMoments", &S::cameraMoments, content},
        // Export.
        StyleFieldSpec<ExportDestination>{"destination", &S::destination, newProject},
        StyleFieldSpec<OutputPreset>{"output", &S::output, newProject},
        StyleFieldSpec<VideoCodec>{"codec", &S::codec, newProject},
        StyleFieldSpec<std::int64_t>{"frameRate", &S::frameRate, newProject},
        StyleFieldSpec<std::optional<std::vector<FrameShape>>>{"versions", &S::versions, none},
        StyleFieldSpec<bool>{"frameFollows", &S::frameFollows, none},
        StyleFieldSpec<KeyframeTrack<FocusPoint>>{"frameKeyframes", &S::frameKeyframes, none},
        // Content.
        StyleFieldSpec<EditList>{"edits", &S::edits, content},
        StyleFieldSpec<std::vector<BlurRegion>>{"blurs", &S::blurs, content},
        StyleFieldSpec<std::vector<TextOverlay>>{"texts", &S::texts, content},
        StyleFieldSpec<std::vector<CaptionCue>>{"captions", &S::captions, content},
        StyleFieldSpec<bool>{"showCaptions", &S::showCaptions, newProject},
        StyleFieldSpec<double>{"captionSize", &S::captionSize, lookAndNew, {}, "Size", {0.7, 1.6}},
        StyleFieldSpec<CaptionStyle>{"captionStyle", &S::captionStyle, lookAndNew},
        StyleFieldSpec<RGBA>{"captionHighlight", &S::captionHighlight, lookAndNew},
        StyleFieldSpec<bool>{"showShortcuts", &S::showShortcuts, newProject},
        StyleFieldSpec<std::vector<Chapter>>{"chapters", &S::chapters, content},
        // A style written before the key existed had plain cuts.
        StyleFieldSpec<CutTransition>{"transition", &S::transition, lookAndNew, CutTransition::none},
        StyleFieldSpec<TitleCard>{"intro", &S::intro, newProject},
        StyleFieldSpec<TitleCard>{"outro", &S::outro, newProject},
        StyleFieldSpec<bool>{"showSpeed", &S::showSpeed, lookAndNew},
        StyleFieldSpec<std::vector<Callout>>{"callouts", &S::callouts, content},
        StyleFieldSpec<std::optional<QString>>{"fontFamily", &S::fontFamily, lookAndNew},
        // Looks place a logo the project has by a rule of their own.
        StyleFieldSpec<std::optional<ProjectLogo>>{"logo", &S::logo, content},
    };
    return table;
}

// Calls `visit(spec)` for every field of the table, in its order.
template <class Visit> void forEachStyleField(Visit&& visit) {
    std::apply([&](const auto&... spec) { (visit(spec), ...); }, styleFieldTable());
}

// The keys of the fields with `role`, in the table's order.
QStringList styleFieldKeys(StyleFieldRole role);

// Brings every number of `style` that the table gives a range into it (a value that is not a
// number takes the field's default); the depth of each zoom of the project's own takes the range
// of the style's zoom depth. The style's reader calls it, so that no value read from a file reaches
// the renderers out of range.
void keepStyleFieldsInRange(ProjectStyle& style);

} // namespace nembor
