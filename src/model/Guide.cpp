#include "model/Guide.h"

#include "model/GuideSummary.h"
#include "model/ProjectStyle.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

namespace nembor {

QString Guide::displayTitle() const {
    return guideDisplayTitle(title);
}

QSet<QString> Guide::imageNames() const {
    QSet<QString> names;
    for (const auto& s : steps)
        if (s.image) names.insert(*s.image);
    return names;
}

namespace {

// The locale's medium date form: its long form with the month name shortened and the weekday left
// out (Qt has no medium form of its own).
QString mediumDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

} // namespace

QString Guide::defaultTitle(const QDateTime& date) {
    const QLocale locale;
    const QDateTime local = date.toLocalTime();
    const QString when = locale.toString(local.date(), mediumDateFormat(locale)) + QStringLiteral(", ") +
                         locale.toString(local.time(), QLocale::ShortFormat);
    //: Title of a newly captured guide; %1 is the date and time it was made
    return QCoreApplication::translate("Guide", "Guide %1").arg(when);
}

QString Guide::stepCountText(qint64 count) {
    if (count == 1)
        //: Number of steps of a guide: exactly one
        return QCoreApplication::translate("Guide", "1 step");
    //: Number of steps of a guide: none or more than one; %1 is the number
    return QCoreApplication::translate("Guide", "%1 steps").arg(count);
}

QJsonValue toJson(const Guide& g) {
    return JsonObjectWriter()
        .set("version", 1)
        .set("id", g.id)
        .set("title", g.title)
        .set("introduction", g.introduction)
        .set("created", g.created)
        .set("steps", g.steps)
        .set("branding", g.branding)
        .set("sourceName", g.sourceName);
}

JsonResult<Guide> fromJson(const QJsonValue& v, std::type_identity<Guide>) {
    JsonObjectReader r(v);
    Guide g;
    (void)r.optional<int>("version");
    g.id = r.optional<QUuid>("id").value_or(QUuid::createUuid());
    g.title = r.optional<QString>("title").value_or(QString());
    g.introduction = r.optional<QString>("introduction").value_or(QString());
    g.created = r.optional<QDateTime>("created").value_or(wholeSecondUtc(QDateTime::currentDateTimeUtc()));
    g.steps = r.optional<std::vector<GuideStep>>("steps").value_or(std::vector<GuideStep>{});
    g.branding = r.optional<GuideBranding>("branding").value_or(GuideBranding{});
    g.sourceName = r.optional<QString>("sourceName");
    return r.result(std::move(g));
}

JsonResult<QByteArray> encodeGuide(const Guide& guide) {
    const QJsonValue json = toJson(guide);
    if (!hasOnlyFiniteNumbers(json))
        return std::unexpected(JsonError{{}, QStringLiteral("holds a number that is not finite")});
    return packageJsonBytes(json);
}

GuideDecodeError guideTooLarge() {
    //: Why a guide could not be opened: its file is too large; %1 is the most it may be in megabytes.
    const QString problem =
        QCoreApplication::translate("Guide", "is larger than %1 MB, more than a guide may be");
    return {std::nullopt, JsonError{{}, problem.arg(Guide::maxDocumentBytes >> 20)}};
}

std::expected<Guide, GuideDecodeError> decodeGuide(const QByteArray& bytes) {
    const auto refused = [](const QString& problem) {
        return std::unexpected(GuideDecodeError{std::nullopt, JsonError{{}, problem}});
    };
    if (bytes.size() > Guide::maxDocumentBytes) return std::unexpected(guideTooLarge());
    auto document = parseJson(bytes);
    if (!document) return std::unexpected(GuideDecodeError{std::nullopt, document.error()});
    JsonObjectReader r(*document);
    if (!r.ok()) return std::unexpected(GuideDecodeError{std::nullopt, r.error()});
    if (const auto version = r.optional<std::int64_t>("version"); version && *version > 1)
        return std::unexpected(GuideDecodeError{GuideError::newerVersion, {}});
    if (r.raw("steps").toArray().size() > Guide::maxSteps)
        //: Why a guide could not be opened: it has too many steps.
        return refused(
            QCoreApplication::translate("Guide", "has more than %L1 steps, more than a guide may hold")
                .arg(Guide::maxSteps));
    auto guide = fromJson(*document, std::type_identity<Guide>{});
    if (!guide) return std::unexpected(GuideDecodeError{std::nullopt, guide.error()});
    return std::move(*guide);
}

} // namespace nembor
