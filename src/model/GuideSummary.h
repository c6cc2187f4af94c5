#pragma once

// What the library shows of a guide: its display title and its number of steps, read from the
// guide document "guide.json" without decoding the rest of it. The guides subsystem owns the full
// document; this reader knows only the three keys the library needs ("title", "created", "steps").
// Plain functions on values; any thread may call them.

#include "platform/core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace nembor {

struct GuideSummary {
    QString title; // the display title
    qint64 stepCount = 0;

    bool operator==(const GuideSummary&) const = default;
};

// A guide document as far as the library reads it.
struct GuideHeader {
    QString title;     // as stored
    QDateTime created; // UTC, whole seconds
    qint64 stepCount = 0;

    // The title with white space and line breaks trimmed from both ends, or the localized
    // "Untitled Guide" when nothing is left.
    QString displayTitle() const;
    GuideSummary summary() const { return {displayTitle(), stepCount}; }

    // Reads "title" (a text), "created" (an ISO 8601 date) and "steps" (a list); a missing or
    // unreadable one of them fails the whole document, as does bytes that are not JSON.
    static JsonResult<GuideHeader> decode(const QByteArray& bytes);
};

// The display title of a guide title (see GuideHeader::displayTitle).
QString guideDisplayTitle(const QString& title);

} // namespace nembor
