#include "model/ProjectStyle.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// A list read element by element: present as a list (possibly emptied of unreadable elements)
// only when the value is a list; anything else reads as absent.
template <class T>
std::optional<std::vector<T>> optionalLossyList(const JsonObjectReader& r, const char* key) {
    if (!r.has(key) || !r.raw(key).isArray()) return std::nullopt;
    return JsonObjectReader::lossyListOf<T>(r.raw(key).toArray());
}

// The zoom effect and its strength: from "zoomEffect" and "effectStrength" when the object holds
// the key "zoomEffect" at all (a null included), else from the older key "tilt".
void readZoomEffect(const JsonObjectReader& r, ProjectStyle& s) {
    const ProjectStyle defaults;
    if (r.object().contains(QLatin1String("zoomEffect"))) {
        s.zoomEffect = r.value<ZoomEffect>("zoomEffect", defaults.zoomEffect);
        s.effectStrength = r.value<double>("effectStrength", defaults.effectStrength);
        return;
    }
    const auto tilt = r.valueIfReadable<QString>("tilt");
    if (!tilt) return;
    s.zoomEffect = *tilt == QLatin1String("off") ? ZoomEffect::none : ZoomEffect::tilt;
    if (*tilt == QLatin1String("strong")) s.effectStrength = 1.0;
}

} // namespace

QJsonValue toJson(const ProjectStyle& s) {
    JsonObjectWriter w;
    w.set("backgroundKind", s.backgroundKind)
        .set("gradient", s.gradient)
        .set("color", s.color)
        .set("padding", s.padding)
        .set("cornerRadius", s.cornerRadius)
        .set("shadow", s.shadow)
        .set("autoZoom", s.autoZoom)
        .set("zoomDepth", s.zoomDepth)
        .set("zoomSpeed", s.zoomSpeed)
        .set("zooms", s.zooms)
        .set("wallpaper", s.wallpaper)
        .set("wallpaperBlur", s.wallpaperBlur)
        .set("animateBackground", s.animateBackground)
        .set("zoomEffect", s.zoomEffect)
        .set("effectStrength", s.effectStrength)
        .set("motionBlur", s.motionBlur)
        .set("showCursor", s.showCursor)
        .set("cursorSize", s.cursorSize)
        .set("cursorSmoothing", s.cursorSmoothing)
        .set("clickEffect", s.clickEffect)
        .set("cursorHidesWhenStill", s.cursorHidesWhenStill)
        .set("cursorLeans", s.cursorLeans)
        .set("cursorHalo", s.cursorHalo)
        .set("cursorHaloColor", s.cursorHaloColor)
        .set("clickSounds", s.clickSounds)
        .set("typingSounds", s.typingSounds)
        .set("soundVolume", s.soundVolume)
        .set("microphoneVolume", s.microphoneVolume)
        .set("systemVolume", s.systemVolume)
        .set("enhanceVoice", s.enhanceVoice)
        .set("reduceNoise", s.reduceNoise)
        .set("music", s.music)
        .set("showCamera", s.showCamera)
        .set("cameraShape", s.cameraShape)
        .set("cameraSize", s.cameraSize)
        .set("cameraHorizontal", s.cameraHorizontal)
        .set("cameraVertical", s.cameraVertical)
        .set("cameraMirror", s.cameraMirror)
        .set("cameraAutoMove", s.cameraAutoMove)
        .set("destination", s.destination)
        .set("output", s.output)
        .set("codec", s.codec)
        .set("frameRate", s.frameRate)
        .set("versions", s.versions)
        .set("frameFollows", s.frameFollows)
        .set("frameKeyframes", s.frameKeyframes)
        .set("blurs", s.blurs)
        .set("texts", s.texts)
        .set("captions", s.captions)
        .set("showCaptions", s.showCaptions)
        .set("captionSize", s.captionSize)
        .set("captionStyle", s.captionStyle)
        .set("captionHighlight", s.captionHighlight)
        .set("showShortcuts", s.showShortcuts)
        .set("chapters", s.chapters)
        .set("transition", s.transition)
        .set("intro", s.intro)
        .set("outro", s.outro)
        .set("showSpeed", s.showSpeed)
        .set("callouts", s.callouts)
        .set("fontFamily", s.fontFamily)
        .set("logo", s.logo)
        .set("cameraBackground", s.cameraBackground)
        .set("cameraMoments", s.cameraMoments)
        .set("edits", s.edits);
    return w;
}

JsonResult<ProjectStyle> fromJson(const QJsonValue& json, std::type_identity<ProjectStyle>) {
    if (!json.isObject()) return std::unexpected(jsonTypeError("an object"));
    const JsonObjectReader r(json);
    const ProjectStyle d;
    ProjectStyle s;
    s.backgroundKind = r.value("backgroundKind", d.backgroundKind);
    s.gradient = r.value("gradient", d.gradient);
    s.color = r.value("color", d.color);
    s.padding = r.value("padding", d.padding);
    s.cornerRadius = r.value("cornerRadius", d.cornerRadius);
    s.shadow = r.value("shadow", d.shadow);
    s.autoZoom = r.value("autoZoom", d.autoZoom);
    s.zoomDepth = r.value("zoomDepth", d.zoomDepth);
    s.zoomSpeed = r.value("zoomSpeed", d.zoomSpeed);
    // One unreadable zoom costs that zoom only: losing the list would bring the automatic zooms
    // back and erase the user's own at the next save.
    s.zooms = optionalLossyList<ZoomEdit>(r, "zooms");
    s.wallpaper = r.valueIfReadable<QString>("wallpaper");
    s.wallpaperBlur = r.value("wallpaperBlur", d.wallpaperBlur);
    // A style written before the key existed had a still background.
    s.animateBackground = r.value("animateBackground", false);
    readZoomEffect(r, s);
    s.motionBlur = r.value("motionBlur", d.motionBlur);
    s.showCursor = r.value("showCursor", d.showCursor);
    s.cursorSize = r.value("cursorSize", d.cursorSize);
    s.cursorSmoothing = r.value("cursorSmoothing", d.cursorSmoothing);
    s.clickEffect = r.value("clickEffect", d.clickEffect);
    s.cursorHidesWhenStill = r.value("cursorHidesWhenStill", d.cursorHidesWhenStill);
    s.cursorLeans = r.value("cursorLeans", d.cursorLeans);
    s.cursorHalo = r.value("cursorHalo", d.cursorHalo);
    s.cursorHaloColor = r.value("cursorHaloColor", d.cursorHaloColor);
    s.clickSounds = r.value("clickSounds", d.clickSounds);
    s.typingSounds = r.value("typingSounds", d.typingSounds);
    s.soundVolume = r.value("soundVolume", d.soundVolume);
    s.microphoneVolume = r.value("microphoneVolume", d.microphoneVolume);
    s.systemVolume = r.value("systemVolume", d.systemVolume);
    s.enhanceVoice = r.value("enhanceVoice", d.enhanceVoice);
    s.reduceNoise = r.value("reduceNoise", d.reduceNoise);
    s.music = r.valueIfReadable<BackgroundMusic>("music");
    s.showCamera = r.value("showCamera", d.showCamera);
    s.cameraShape = r.value("cameraShape", d.cameraShape);
    s.cameraSize = r.value("cameraSize", d.cameraSize);
    s.cameraHorizontal = r.value("cameraHorizontal", d.cameraHorizontal);
    s.cameraVertical = r.value("cameraVertical", d.cameraVertical);
    s.cameraMirror = r.value("cameraMirror", d.cameraMirror);
    s.cameraAutoMove = r.value("cameraAutoMove", d.cameraAutoMove);
    s.destination = r.value("destination", d.destination);
    s.output = r.value("output", d.output);
    s.codec = r.value("codec", d.codec);
    s.frameRate = r.value("frameRate", d.frameRate);
    s.versions = optionalLossyList<FrameShape>(r, "versions");
    s.frameFollows = r.value("frameFollows", d.frameFollows);
    s.frameKeyframes = r.value("frameKeyframes", d.frameKeyframes);
    s.blurs = r.lossyList<BlurRegion>("blurs");
    s.texts = r.lossyList<TextOverlay>("texts");
    s.captions = r.lossyList<CaptionCue>("captions");
    s.showCaptions = r.value("showCaptions", d.showCaptions);
    s.captionSize = r.value("captionSize", d.captionSize);
    s.captionStyle = r.value("captionStyle", d.captionStyle);
    s.captionHighlight = r.value("captionHighlight", d.captionHighlight);
    s.showShortcuts = r.value("showShortcuts", d.showShortcuts);
    s.chapters = r.lossyList<Chapter>("chapters");
    // A style written before the key existed had plain cuts.
    s.transition = r.value("transition", CutTransition::none);
    s.intro = r.value("intro", d.intro);
    s.outro = r.value("outro", d.outro);
    s.showSpeed = r.value("showSpeed", d.showSpeed);
    s.callouts = r.lossyList<Callout>("callouts");
    s.fontFamily = r.valueIfReadable<QString>("fontFamily");
    s.logo = r.valueIfReadable<ProjectLogo>("logo");
    s.cameraBackground = r.value("cameraBackground", d.cameraBackground);
    s.cameraMoments = r.lossyList<CameraMoment>("cameraMoments");
    s.edits = r.value("edits", d.edits);
    return s;
}

bool hasOnlyFiniteNumbers(const QJsonValue& value) {
    if (value.isDouble()) return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::ranges::all_of(array, [](const QJsonValue& v) { return hasOnlyFiniteNumbers(v); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::ranges::all_of(object, [](const QJsonValue& v) { return hasOnlyFiniteNumbers(v); });
    }
    return true;
}

JsonResult<QByteArray> encodeStyleJson(const ProjectStyle& style, JsonForm form) {
    const QJsonValue json = toJson(style);
    if (!hasOnlyFiniteNumbers(json))
        return std::unexpected(JsonError{{}, QStringLiteral("holds a number that is not finite")});
    return form == JsonForm::package ? packageJsonBytes(json) : compactJsonBytes(json);
}

// Moving overlays out of cut ranges.

namespace {

constexpr double shortestZoom = 0.599999999;
constexpr double sameInstant = 1e-9;

// Whether an item showed before the cut: it meets a kept range, or, without length, starts in one.
bool wasVisible(double s, double e, const std::vector<ClosedRange>& kept) {
    if (s < e)
        return std::ranges::any_of(kept, [&](const ClosedRange& k) { return k.lower < e && s < k.upper; });
    return std::ranges::any_of(kept, [&](const ClosedRange& k) { return k.lower <= s && s < k.upper; });
}

struct Span {
    double start = 0;
    double end = 0;
};

// The item's times after the cut [a, b].
Span cutSpan(Span item, const ClosedRange& cut) {
    const double a = cut.lower, b = cut.upper;
    const double s = item.start, e = item.end;
    if (a <= s && s < b && a < e) {
        // Starts inside: begins where the cut ends; a wholly covered item keeps its length.
        if (e <= b) return {b, b + (e - s)};
        return {b, e};
    }
    if (s < a && a < e && e <= b) return {s, a};  // ends inside: cut short at the cut's start
    if (e <= a && a <= s && s < b) return {b, e}; // no length, starting in the cut
    return item;
}

template <class T>
void cutTimes(std::vector<T>& items, const ClosedRange& cut, const std::vector<ClosedRange>& kept) {
    for (T& item : items) {
        if (!wasVisible(item.start, item.end, kept)) continue;
        const Span span = cutSpan({item.start, item.end}, cut);
        item.start = span.start;
        item.end = span.end;
    }
}

void cutZooms(std::vector<ZoomEdit>& zooms, const ClosedRange& cut, const std::vector<ClosedRange>& kept) {
    for (std::size_t i = 0; i < zooms.size(); ++i) {
        ZoomEdit& zoom = zooms[i];
        if (!wasVisible(zoom.start, zoom.end, kept)) continue;
        const Span span = cutSpan({zoom.start, zoom.end}, cut);
        if (span.start == zoom.start && span.end == zoom.end) continue;
        bool meetsAnother = false;
        for (std::size_t j = 0; j < zooms.size(); ++j)
            if (j != i && zooms[j].start < span.end && span.start < zooms[j].end) meetsAnother = true;
        if (meetsAnother || span.end - span.start < shortestZoom) continue;
        zoom.start = span.start;
        zoom.end = span.end;
    }
}

void cutCaptions(std::vector<CaptionCue>& cues, const ClosedRange& cut,
                 const std::vector<ClosedRange>& kept) {
    for (CaptionCue& cue : cues) {
        if (!wasVisible(cue.start, cue.end, kept)) continue;
        const Span span = cutSpan({cue.start, cue.end}, cut);
        if (span.start == cue.start && span.end == cue.end) continue;
        const double shift = span.start - cue.start;
        const bool moved = std::abs(shift) > sameInstant &&
                           std::abs((span.end - span.start) - (cue.end - cue.start)) <= sameInstant;
        cue.start = span.start;
        cue.end = span.end;
        if (!cue.words) continue;
        for (CaptionCue::Word& word : *cue.words) {
            if (moved) {
                word.start += shift;
                word.end += shift;
            } else {
                word.start = std::min(std::max(cue.start, word.start), cue.end);
                word.end = std::min(std::max(word.end, word.start), cue.end);
            }
        }
    }
}

void cutChapters(std::vector<Chapter>& chapters, const ClosedRange& cut,
                 const std::vector<ClosedRange>& kept) {
    for (Chapter& chapter : chapters) {
        const double t = chapter.time;
        const bool visible =
            std::ranges::any_of(kept, [t](const ClosedRange& k) { return k.lower <= t && t < k.upper; });
        if (visible && cut.lower <= t && t < cut.upper) chapter.time = cut.upper;
    }
}

} // namespace

ProjectStyle ProjectStyle::removingRanges(std::vector<ClosedRange> cuts,
                                          const std::vector<ClosedRange>& kept) const {
    ProjectStyle out = *this;
    if (cuts.empty()) return out;
    std::ranges::stable_sort(cuts, {}, &ClosedRange::lower);
    for (const ClosedRange& cut : cuts) {
        cutTimes(out.texts, cut, kept);
        cutTimes(out.callouts, cut, kept);
        if (out.zooms) cutZooms(*out.zooms, cut, kept);
        cutCaptions(out.captions, cut, kept);
        cutChapters(out.chapters, cut, kept);
    }
    return out;
}

OutputPreset outputPresetOf(const ProjectStyle& style) {
    return style.versionOverride.value_or(impliedPreset(style.destination, style.output));
}

QSize outputPixelSize(const ProjectStyle& style) {
    return pixelSize(outputPresetOf(style));
}

} // namespace nembor
