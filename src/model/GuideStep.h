#pragma once

// One step of a guide: a picture with its marks, a title and a text; and the small operations on
// a list of steps that the guide editor and the step capture share. Plain values; any thread.

#include "model/GuideAnnotation.h"
#include "model/GuidePoint.h"
#include "model/GuideRect.h"

#include "platform/core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace nembor {

struct GuideStep {
    // How the step came about. Anything else stored reads as manual.
    enum class Origin { click, manual, videoFrame, imported };

    QUuid id;
    QString title;                // may be empty: fallbackTitle(number) is shown instead
    QString text;                 // may be empty
    std::optional<QString> image; // file name inside the guide folder's "Images"; absent: no picture
    // Why a step captured without its picture has none: the sentence of the failure that kept its
    // picture from being saved (a full disk). Absent for every other step, and once a picture is
    // given.
    std::optional<QString> imageFailure;
    int pixelWidth = 0; // the picture's size as captured; 0 when not known
    int pixelHeight = 0;
    std::optional<GuideRect> crop; // absent: the whole picture
    std::vector<GuideAnnotation> annotations;
    std::optional<GuidePoint> click; // where the click that made the step landed
    std::optional<double> videoTime; // seconds of the recording the guide was captured with
    Origin origin = Origin::manual;
    std::optional<QDateTime> created; // UTC

    bool operator==(const GuideStep&) const = default;

    bool hasRedaction() const;
    // A copy with a new id and new annotation ids; it shares the picture file.
    GuideStep duplicate() const;

    // The localized "Step N" shown in place of an empty title; `number` is 1-based.
    static QString fallbackTitle(qint64 number);
};

constexpr auto jsonCases(std::type_identity<GuideStep::Origin>) {
    using O = GuideStep::Origin;
    return std::array{JsonCase<O>{O::click, "click"}, JsonCase<O>{O::manual, "manual"},
                      JsonCase<O>{O::videoFrame, "videoFrame"}, JsonCase<O>{O::imported, "imported"}};
}

// Optional keys are written only when present; "annotations", "origin" and the picture size always.
// "imageFailure" is read leniently: a value that is not a text reads as absent.
// Read numbers are bounded: the crop to its part on the picture (GuideRect::onPicture), the
// picture size to [0, Project::largestPixelSide], points as GuidePoint says.
// Reading: missing keys take the record's defaults (a new id); annotations that cannot be read are
// dropped one by one and an unreadable origin reads as manual; any other malformed member fails.
QJsonValue toJson(const GuideStep& s);
JsonResult<GuideStep> fromJson(const QJsonValue& v, std::type_identity<GuideStep>);

// Inserts a duplicate of the first step with that id right after it and returns the copy's id;
// nothing (and no change) when no step has the id.
std::optional<QUuid> duplicateStep(std::vector<GuideStep>& steps, const QUuid& stepId);

// The steps at `offsets` (those that name a step) moved as one block, in their order, to
// `destination`, a position counted in the list before the move (drag and drop in a list).
std::vector<GuideStep> moveSteps(const std::vector<GuideStep>& steps, const std::set<int>& offsets,
                                 int destination);

// The step with that id swapped with the one `delta` places away; unchanged when there is no such
// step or the other place lies outside the list.
std::vector<GuideStep> moveStep(const std::vector<GuideStep>& steps, const QUuid& stepId, int delta);

} // namespace nembor
