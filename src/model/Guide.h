#pragma once

// A guide: a titled list of illustrated steps, stored as "guide.json" in a guide folder.
//
// The stored form is the package form of platform/core/Json.h (indented, keys sorted, dates in
// ISO 8601 UTC to the second). Plain values and functions; any thread.

#include "model/GuideBranding.h"
#include "model/GuideStep.h"

#include "model/GuideError.h"
#include "platform/core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>
#include <vector>

namespace nembor {

struct Guide {
    int version = 1; // always 1: older files are read as 1, newer ones not at all
    QUuid id;
    QString title;        // as typed; may be empty
    QString introduction; // may be empty
    QDateTime created;    // UTC
    std::vector<GuideStep> steps;
    GuideBranding branding;
    std::optional<QString> sourceName; // the display or window it was captured from

    bool operator==(const Guide&) const = default;

    // The title trimmed of white space and line breaks, or the localized "Untitled Guide".
    QString displayTitle() const;
    // The names of the step pictures that some step refers to.
    QSet<QString> imageNames() const;

    // "Guide " and the date in the locale's medium date and short time style.
    static QString defaultTitle(const QDateTime& date);
    // "1 step", otherwise "N steps".
    static QString stepCountText(qint64 count);

    // The most a guide opens with: a guide captured from a recording holds tens or hundreds of
    // steps; these keep reading one, and showing it, within a few hundred megabytes and well under a
    // second of the window's time. A larger "guide.json", or one of more steps, is refused.
    static constexpr qint64 maxSteps = 10000;
    static constexpr qint64 maxDocumentBytes = qint64(32) << 20;
};

QJsonValue toJson(const Guide& g);
// Missing keys take the defaults (a new id, empty texts, created now, no steps); a "version"
// above 1 cannot be expressed as a JsonError and is left to decodeGuide.
JsonResult<Guide> fromJson(const QJsonValue& v, std::type_identity<Guide>);

// Why "guide.json" could not be read.
struct GuideDecodeError {
    std::optional<GuideError> guideError; // newerVersion
    JsonError json;                       // otherwise

    QString message() const { return guideError ? nembor::message(*guideError) : json.message(); }
};

// The bytes of "guide.json"; fails when the guide holds a number that is not finite.
JsonResult<QByteArray> encodeGuide(const Guide& guide);
// Reads "guide.json": a version above 1 fails with GuideError::newerVersion; more than
// Guide::maxDocumentBytes or more than Guide::maxSteps steps fail with a sentence saying so.
std::expected<Guide, GuideDecodeError> decodeGuide(const QByteArray& bytes);
// Why a "guide.json" of more than Guide::maxDocumentBytes is not read.
GuideDecodeError guideTooLarge();

} // namespace nembor
