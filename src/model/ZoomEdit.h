#pragma once

// The user's own zooms, and the rules for adding, moving and resizing them in a list.
// Times are source seconds of the recording, 0 to its duration. Plain values and functions:
// any thread may call them.

#include "platform/core/Json.h"
#include "model/FocusPoint.h"

#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

namespace nembor {

struct ZoomEdit {
    QUuid id;
    double start = 0;
    double end = 0;
    std::optional<double> depth;     // absent: the style's zoom depth
    std::optional<FocusPoint> focus; // absent: chosen from the pointer activity

    bool operator==(const ZoomEdit&) const = default;
};

// "id", "start" and "end" are required; "depth" and "focus" are left out when absent.
QJsonValue toJson(const ZoomEdit& zoom);
JsonResult<ZoomEdit> fromJson(const QJsonValue& json, std::type_identity<ZoomEdit>);

// Operations on a list of zooms. Zooms never overlap: each may reach, but not pass, its
// neighbours' edges. Operations that look at neighbours take the list ordered by start.
namespace ZoomEdits {

// The two ends of a zoom; names the edge a resize drags.
enum class Edge { start, end };

// A span of source time, such as one automatic zoom from its zoom-in start to its zoom-out end.
struct TimeRange {
    double start = 0;
    double end = 0;
};

// Where a zoom may lie: from the previous zoom's end (or 0) to the next zoom's start (or the
// duration).
struct Room {
    double lo = 0;
    double hi = 0;
};

// Largest length of a zoom added at the playhead; smallest length of an added or resized zoom.
inline constexpr double addedLength = 3.0;
inline constexpr double shortestLength = 0.6;

// Sorts by start, ascending; zooms of equal start keep their order.
void sortByStart(std::vector<ZoomEdit>& zooms);

// A zoom of up to 3 s at the playhead (clamped to 0…duration), begun earlier when the next zoom
// or the end is nearer than 3 s, never before the previous zoom's end. Nothing when the playhead
// lies inside a zoom or less than 0.6 s would fit.
std::optional<ZoomEdit> zoomToAdd(const std::vector<ZoomEdit>& zooms, double playhead, double duration);

// One zoom per range, in order, without depth or focus. Range number i always gets the same id,
// "A0000000-0000-4000-8000-" and i as 12 upper-case hexadecimal digits, so an automatic zoom
// stays selected while the plan is rebuilt.
std::vector<ZoomEdit> fromRanges(const std::vector<TimeRange>& ranges);

// The room of the zoom at index of a list ordered by start; hi is never below lo.
Room room(std::size_t index, const std::vector<ZoomEdit>& zooms, double duration);

// The list sorted by start, the zoom with the id shifted by delta within its room (shortened to
// the room when it no longer fits). An unknown id changes nothing but the order.
std::vector<ZoomEdit> move(std::vector<ZoomEdit> zooms, const QUuid& id, double delta, double duration);

// The list sorted by start, one edge of the zoom with the id dragged to time t: the zoom stays at
// least 0.6 s long and within its room. An unknown id changes nothing but the order.
std::vector<ZoomEdit> resize(std::vector<ZoomEdit> zooms, const QUuid& id, Edge edge, double t,
                             double duration);

} // namespace ZoomEdits

} // namespace nembor
