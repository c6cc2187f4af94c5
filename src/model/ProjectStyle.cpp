#include "model/ProjectStyle.h"

#include "model/StyleFieldTable.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<std::vector<T>> : std::true_type {};
template <class T> struct IsOptionalList : std::false_type {};
template <class T> struct IsOptionalList<std::optional<std::vector<T>>> : std::true_type {
    using Element = T;
};

} // namespace

QJsonValue toJson(const ProjectStyle& s) {
    JsonObjectWriter w;
    forEachStyleField([&](const auto& field) { w.set(field.key, s.*field.member); });
    return w;
}

JsonResult<ProjectStyle> fromJson(const QJsonValue& json, std::type_identity<ProjectStyle>) {
    if (!json.isObject()) return std::unexpected(jsonTypeError("an object"));
    const JsonObjectReader r(json);
    const ProjectStyle d;
    ProjectStyle s;
    forEachStyleField([&](const auto& field) {
        using T = typename std::remove_cvref_t<decltype(field)>::Value;
        if (field.readsOwnWay) return;
        T& value = s.*field.member;
        if constexpr (IsOptionalList<T>::value) {
            // One unreadable element costs that element only: losing the list of zooms would
            // bring the automatic zooms back and erase the user's own at the next save.
            value = optionalLossyList<typename IsOptionalList<T>::Element>(r, field.key);
        } else if constexpr (IsList<T>::value) {
            value = r.lossyList<typename T::value_type>(field.key);
        } else if constexpr (IsOptional<T>::value) {
            value = r.valueIfReadable<typename T::value_type>(field.key);
        } else {
            value = r.value(field.key, field.whenMissing.value_or(d.*field.member));
        }
    });
    readZoomEffect(r, s);
    keepStyleFieldsInRange(s);
    return s;
}

void keepStyleFieldsInRange(ProjectStyle& style) {
    const ProjectStyle defaults;
    forEachStyleField([&](const auto& field) {
        using T = typename std::remove_cvref_t<decltype(field)>::Value;
        if constexpr (std::is_same_v<T, double>) {
            const auto [lowest, highest] = field.range;
            if (!(lowest < highest)) return;
            const auto bring = [&](double value, double fallback) {
                return std::isnan(value) ? fallback : std::clamp(value, lowest, highest);
            };
            double& value = style.*field.member;
            value = bring(value, defaults.*field.member);
            if (field.member == &ProjectStyle::zoomDepth && style.zooms) {
                for (ZoomEdit& zoom : *style.zooms)
                    if (zoom.depth) zoom.depth = bring(*zoom.depth, value);
            }
        }
    });
}

QStringList styleFieldKeys(StyleFieldRole role) {
    QStringList keys;
    forEachStyleField([&](const auto& field) {
        if (field.roles.testFlag(role)) keys.append(QLatin1String(field.key));
    });
    return keys;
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
