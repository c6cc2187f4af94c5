#include "model/EditList.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

bool sameTimeAs(double a, double b) {
    return std::abs(a - b) < EditList::sameTime;
}

// Ascending with a value that is not a number last, so that sorting stays well defined even for a
// list read from a hand-edited file.
bool ascending(double a, double b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

// The end of the used part as the trim end gives it, not yet held above the trim start.
double trimmedEnd(const EditList& edits, double duration) {
    return std::min(duration, edits.trimEnd.value_or(duration));
}

} // namespace

std::vector<EditList::Segment> EditList::segments(double duration) const {
    const double start = std::min(duration, std::max(trimStart, 0.0));
    const double end = std::max(start, trimmedEnd(*this, duration));

    std::vector<double> points;
    points.reserve(splits.size() + 2);
    points.push_back(start);
    for (double s : splits)
        if (start + sameTime < s && s < end - sameTime) points.push_back(s);
    std::sort(points.begin() + 1, points.end());
    points.push_back(end);

    std::vector<Segment> out;
    out.reserve(points.size() - 1);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double a = points[i];
        Segment segment{a, points[i + 1], false, 1};
        segment.isRemoved = std::ranges::any_of(removed, [a](double r) { return sameTimeAs(r, a); });
        const auto speed =
            std::ranges::find_if(speeds, [a](const Speed& s) { return sameTimeAs(s.start, a); });
        if (speed != speeds.end()) segment.speed = speed->speed;
        out.push_back(segment);
    }
    return out;
}

std::vector<EditList::Part> EditList::keptParts(double duration) const {
    std::vector<Part> parts;
    for (const Segment& segment : segments(duration)) {
        if (segment.isRemoved) continue;
        if (!parts.empty() && std::abs(segment.start - parts.back().end) < 1e-9 &&
            std::abs(segment.speed - parts.back().speed) < 1e-9)
            parts.back().end = segment.end;
        else
            parts.push_back(Part{segment.start, segment.end, segment.speed});
    }
    return parts;
}

std::vector<ClosedRange> EditList::keptRanges(double duration) const {
    std::vector<ClosedRange> ranges;
    for (const Segment& segment : segments(duration)) {
        if (segment.isRemoved) continue;
        if (!ranges.empty() && std::abs(segment.start - ranges.back().upper) < 1e-9)
            ranges.back().upper = segment.end;
        else
            ranges.push_back(ClosedRange{segment.start, segment.end});
    }
    return ranges;
}

std::vector<ClosedRange> EditList::removedRanges(double duration,
                                                 const std::vector<ClosedRange>& touching) const {
    std::vector<ClosedRange> stretches;
    for (const Segment& segment : segments(duration)) {
        if (!segment.isRemoved) continue;
        if (!stretches.empty() && std::abs(segment.start - stretches.back().upper) < 1e-9)
            stretches.back().upper = segment.end;
        else
            stretches.push_back(ClosedRange{segment.start, segment.end});
    }
    std::erase_if(stretches, [&](const ClosedRange& stretch) {
        return std::ranges::none_of(touching, [&](const ClosedRange& given) {
            return given.lower < stretch.upper && stretch.lower < given.upper;
        });
    });
    return stretches;
}

void EditList::split(double t, double duration) {
    // The stored trim start, even when negative.
    if (!(trimStart + sameTime < t && t < trimmedEnd(*this, duration) - sameTime)) return;
    if (std::ranges::any_of(splits, [t](double s) { return sameTimeAs(s, t); })) return;

    const std::vector<Segment> before = segments(duration);
    const auto cut =
        std::ranges::find_if(before, [t](const Segment& s) { return s.start <= t && t < s.end; });

    splits.push_back(t);
    std::stable_sort(splits.begin(), splits.end(), ascending);

    if (cut != before.end()) {
        if (cut->isRemoved) removed.push_back(t);
        if (cut->speed != 1) speeds.push_back(Speed{t, cut->speed});
    }
}

void EditList::setSpeed(double speed, double t) {
    std::erase_if(speeds, [t](const Speed& s) { return sameTimeAs(s.start, t); });
    if (std::abs(speed - 1) > 0.001) {
        speeds.push_back(Speed{t, std::clamp(speed, minimumSpeed, maximumSpeed)});
        std::stable_sort(speeds.begin(), speeds.end(),
                         [](const Speed& a, const Speed& b) { return ascending(a.start, b.start); });
    }
}

void EditList::toggleRemoved(double t, double duration) {
    const auto entry = std::ranges::find_if(removed, [t](double r) { return sameTimeAs(r, t); });
    if (entry != removed.end()) {
        removed.erase(entry);
        return;
    }
    const auto kept =
        std::ranges::count_if(segments(duration), [](const Segment& s) { return !s.isRemoved; });
    if (kept >= 2) removed.push_back(t);
}

void EditList::setTrim(std::optional<double> start, std::optional<double> end, double duration) {
    if (start) {
        const std::vector<Segment> before = segments(duration);
        const double limit = trimmedEnd(*this, duration) - minimumTrimmedLength;
        trimStart = std::min(limit, std::max(*start, 0.0));

        if (!before.empty()) {
            const double newStart = trimStart;
            const auto holder = std::ranges::find_if(
                before, [newStart](const Segment& s) { return s.start <= newStart && newStart < s.end; });
            const double anchor = holder != before.end() ? holder->start : before.front().start;
            // The segment the trim start now falls in keeps what was marked at its old start.
            if (!sameTimeAs(newStart, anchor)) {
                const auto mark =
                    std::ranges::find_if(removed, [anchor](double r) { return sameTimeAs(r, anchor); });
                if (mark != removed.end()) *mark = newStart;
                const auto speed = std::ranges::find_if(
                    speeds, [anchor](const Speed& s) { return sameTimeAs(s.start, anchor); });
                if (speed != speeds.end()) speed->start = newStart;
            }
        }
    }
    if (end) {
        const double e = std::max(std::min(*end, duration), trimStart + minimumTrimmedLength);
        if (e >= duration - 0.000001)
            trimEnd.reset();
        else
            trimEnd = e;
    }
}

QJsonValue toJson(const EditList::Speed& speed) {
    return JsonObjectWriter().set("start", speed.start).set("speed", speed.speed);
}

JsonResult<EditList::Speed> fromJson(const QJsonValue& value, std::type_identity<EditList::Speed>) {
    JsonObjectReader r(value);
    EditList::Speed speed;
    speed.start = r.required<double>("start");
    speed.speed = r.required<double>("speed");
    return r.result(std::move(speed));
}

QJsonValue toJson(const EditList& edits) {
    return JsonObjectWriter()
        .set("trimStart", edits.trimStart)
        .set("trimEnd", edits.trimEnd)
        .set("splits", edits.splits)
        .set("removed", edits.removed)
        .set("speeds", edits.speeds);
}

namespace {

// A list of times: a value that is not a list fails the read; an element that is not a number is
// dropped alone, so that one bad number does not cost every cut of the project.
std::vector<double> timesList(JsonObjectReader& r, const char* key) {
    if (!r.has(key)) return {};
    if (!r.raw(key).isArray()) {
        r.fail(jsonTypeError("a list").within(QString::fromLatin1(key)));
        return {};
    }
    return JsonObjectReader::lossyListOf<double>(r.raw(key).toArray());
}

} // namespace

JsonResult<EditList> fromJson(const QJsonValue& value, std::type_identity<EditList>) {
    JsonObjectReader r(value);
    EditList edits;
    edits.trimStart = r.optional<double>("trimStart").value_or(0.0);
    edits.trimEnd = r.optional<double>("trimEnd");
    edits.splits = timesList(r, "splits");
    edits.removed = timesList(r, "removed");
    edits.speeds = r.lossyList<EditList::Speed>("speeds");
    return r.result(std::move(edits));
}

} // namespace nembor
