#include "model/GuideStep.h"

#include "model/Project.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

bool GuideStep::hasRedaction() const {
    return std::ranges::any_of(
        annotations, [](const GuideAnnotation& a) { return a.kind == GuideAnnotation::Kind::redaction; });
}

GuideStep GuideStep::duplicate() const {
    GuideStep copy = *this;
    copy.id = QUuid::createUuid();
    for (auto& a : copy.annotations)
        a.id = QUuid::createUuid();
    return copy;
}

QString GuideStep::fallbackTitle(qint64 number) {
    //: Title of a guide step that has none of its own; %1 is the step's number
    return QCoreApplication::translate("GuideStep", "Step %1").arg(number);
}

QJsonValue toJson(const GuideStep& s) {
    return JsonObjectWriter()
        .set("id", s.id)
        .set("title", s.title)
        .set("text", s.text)
        .set("image", s.image)
        .set("imageFailure", s.imageFailure)
        .set("pixelWidth", s.pixelWidth)
        .set("pixelHeight", s.pixelHeight)
        .set("crop", s.crop)
        .set("annotations", s.annotations)
        .set("click", s.click)
        .set("videoTime", s.videoTime)
        .set("origin", s.origin)
        .set("created", s.created);
}

JsonResult<GuideStep> fromJson(const QJsonValue& v, std::type_identity<GuideStep>) {
    JsonObjectReader r(v);
    GuideStep s;
    s.id = r.optional<QUuid>("id").value_or(QUuid::createUuid());
    s.title = r.optional<QString>("title").value_or(QString());
    s.text = r.optional<QString>("text").value_or(QString());
    s.image = r.optional<QString>("image");
    s.imageFailure = r.valueIfReadable<QString>("imageFailure");
    // Numbers that become pixel sizes and positions are bounded here, as they are read.
    const auto side = [](int n) { return int(std::clamp<std::int64_t>(n, 0, Project::largestPixelSide)); };
    s.pixelWidth = side(r.optional<int>("pixelWidth").value_or(0));
    s.pixelHeight = side(r.optional<int>("pixelHeight").value_or(0));
    if (auto crop = r.optional<GuideRect>("crop")) s.crop = crop->onPicture();
    if (r.has("annotations") && !r.raw("annotations").isArray())
        r.fail(JsonError{QStringLiteral("annotations"), QStringLiteral("is not a list")});
    s.annotations = r.lossyList<GuideAnnotation>("annotations");
    s.click = r.optional<GuidePoint>("click");
    s.videoTime = r.optional<double>("videoTime");
    s.origin = r.value("origin", GuideStep::Origin::manual);
    s.created = r.optional<QDateTime>("created");
    return r.result(std::move(s));
}

std::optional<QUuid> duplicateStep(std::vector<GuideStep>& steps, const QUuid& stepId) {
    const auto it = std::ranges::find(steps, stepId, &GuideStep::id);
    if (it == steps.end()) return std::nullopt;
    GuideStep copy = it->duplicate();
    const QUuid id = copy.id;
    steps.insert(it + 1, std::move(copy));
    return id;
}

std::vector<GuideStep> moveSteps(const std::vector<GuideStep>& steps, const std::set<int>& offsets,
                                 int destination) {
    const int count = int(steps.size());
    std::vector<GuideStep> moved;
    std::vector<GuideStep> remaining;
    for (int i = 0; i < count; ++i)
        (offsets.contains(i) ? moved : remaining).push_back(steps[size_t(i)]);
    const auto below = std::ranges::count_if(offsets, [&](int o) { return o < destination; });
    const auto insertAt = std::clamp<qsizetype>(destination - below, 0, qsizetype(remaining.size()));
    remaining.insert(remaining.begin() + insertAt, moved.begin(), moved.end());
    return remaining;
}

std::vector<GuideStep> moveStep(const std::vector<GuideStep>& steps, const QUuid& stepId, int delta) {
    const auto it = std::ranges::find(steps, stepId, &GuideStep::id);
    if (it == steps.end()) return steps;
    const auto i = it - steps.begin();
    const auto j = i + delta;
    if (j < 0 || j >= qsizetype(steps.size())) return steps;
    auto out = steps;
    std::swap(out[size_t(i)], out[size_t(j)]);
    return out;
}

} // namespace nembor
