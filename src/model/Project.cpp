#include "model/Project.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include <algorithm>

namespace nembor {

namespace {

// Whole seconds of a duration, halves away from zero. The value comes from a file, so it is
// bounded before the conversion rather than trusted to be finite and in range.
std::int64_t roundedSeconds(double seconds) {
    if (std::isnan(seconds)) return 0;
    const double rounded = std::round(seconds);
    constexpr double highest = 9.2e18; // below 2^63, exactly representable
    if (rounded >= highest) return std::int64_t(highest);
    if (rounded <= -highest) return -std::int64_t(highest);
    return std::int64_t(rounded);
}

// The locale's medium date form: its long form without the weekday and with short month names
// ("MMM d, yyyy" for English in the United States).
QString mediumDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("[,\\s]*dddd[,\\s]*"));
    static const QRegularExpression leadingWeekday(QStringLiteral("^dddd[,\\s]*"));
    if (leadingWeekday.match(format).hasMatch())
        format.remove(leadingWeekday);
    else
        format.replace(weekday, QStringLiteral(" "));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace

QString Project::durationText() const {
    const std::int64_t total = roundedSeconds(duration);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(total / 60),
                             static_cast<long long>(total % 60));
}

QString Project::defaultName(const QDateTime& created) {
    const QLocale locale;
    const QString format =
        mediumDateFormat(locale) + QStringLiteral(", ") + locale.timeFormat(QLocale::ShortFormat);
    const QString date = locale.toString(created.toLocalTime(), format);
    //: Name of a new recording; %1 is the date and time it started
    return QCoreApplication::translate("Project", "Recording %1").arg(date);
}

QJsonValue toJson(const Project& project) {
    return JsonObjectWriter()
        .set("id", project.id)
        .set("name", project.name)
        .set("created", project.created)
        .set("sourceKind", project.sourceKind)
        .set("sourceName", project.sourceName)
        .set("duration", project.duration)
        .set("pixelWidth", project.pixelWidth)
        .set("pixelHeight", project.pixelHeight)
        .set("scale", project.scale)
        .set("audioSources", project.audioSources)
        .set("cameraLead", project.cameraLead)
        .set("framesPerSecond", project.framesPerSecond);
}

JsonResult<Project> fromJson(const QJsonValue& json, std::type_identity<Project>) {
    JsonObjectReader r(json);
    Project p;
    p.id = r.required<QUuid>("id");
    p.name = r.required<QString>("name");
    p.created = r.required<QDateTime>("created");
    p.sourceKind = r.required<Project::SourceKind>("sourceKind");
    p.sourceName = r.required<QString>("sourceName");
    p.duration = r.required<double>("duration");
    p.pixelWidth = r.required<std::int64_t>("pixelWidth");
    p.pixelHeight = r.required<std::int64_t>("pixelHeight");
    p.scale = r.required<double>("scale");
    // The sources pair with the recording's audio tracks by position, so one unknown source fails
    // the record rather than shifting the others onto the wrong tracks.
    p.audioSources = r.optional<std::vector<AudioSource>>("audioSources");
    p.cameraLead = r.optional<double>("cameraLead");
    p.framesPerSecond = r.optional<std::int64_t>("framesPerSecond");

    p.duration = std::clamp(p.duration, 0.0, Project::longestDuration);
    p.pixelWidth = std::clamp<std::int64_t>(p.pixelWidth, 0, Project::largestPixelSide);
    p.pixelHeight = std::clamp<std::int64_t>(p.pixelHeight, 0, Project::largestPixelSide);
    p.scale = p.scale > 0 ? std::min(p.scale, Project::largestScale) : 1.0;
    if (p.cameraLead)
        p.cameraLead = std::clamp(*p.cameraLead, -Project::longestDuration, Project::longestDuration);
    if (p.framesPerSecond && *p.framesPerSecond < 1) p.framesPerSecond.reset();
    if (p.framesPerSecond) p.framesPerSecond = std::min(*p.framesPerSecond, Project::highestFrameRate);
    return r.result(std::move(p));
}

} // namespace nembor
