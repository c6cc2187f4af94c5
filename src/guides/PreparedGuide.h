#pragma once

// A guide made ready for one export: step pictures rendered with their marks and crops and scaled
// to the format's limits, texts trimmed, the logo and accent resolved. Made once per export.
//
// Pure apart from reading the guide folder; any thread.

#include "guides/GuideExportFormat.h"
#include "guides/GuideFailure.h"
#include "model/Guide.h"
#include "model/RGBA.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nembor {

struct PreparedGuide {
    struct Step {
        qint64 number = 0;             // 1-based
        QString title;                 // trimmed, or "Step N" when empty
        QString text;                  // trimmed; may be empty
        std::optional<QByteArray> png; // for the formats that embed PNG files (not PDF)
        std::optional<QImage> image;
        int pixelWidth = 0; // of the prepared picture; 0 without one
        int pixelHeight = 0;
    };

    QString title;                     // the guide's display title, never empty
    QString introduction;              // trimmed; may be empty
    std::optional<QImage> logo;        // full size
    std::optional<QByteArray> logoPNG; // present exactly when logo is
    RGBA accent;
    std::vector<Step> steps;

    // Fails with GuideError::missingImages naming every step whose picture file is gone (checked
    // before anything is drawn) or the one step whose picture cannot be read; a logo that cannot
    // be read is left out. Steps are prepared on several threads.
    static GuideResult<PreparedGuide> make(const Guide& guide, const QString& folder,
                                           GuideExportFormat format);
};

// One step (0-based index): its picture loaded at full size, marked in the accent colour, cut to
// its crop and scaled down to the format's limits; encoded as PNG for HTML and Markdown.
GuideResult<PreparedGuide::Step> prepareStep(qsizetype index, const GuideStep& step, const QString& folder,
                                             GuideExportFormat format, const RGBA& accent);

// The paragraphs of a text: the pieces between blank lines ("\n\n"), trimmed, empty ones left
// out. A single line feed stays inside its paragraph.
QStringList guideParagraphs(const QString& text);

} // namespace nembor
