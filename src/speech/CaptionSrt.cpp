// SubRip text of caption cues, in output time.

#include "speech/Captions.h"

#include "model/EditMap.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace nembor {

QString Captions::srt(const std::vector<CaptionCue>& cues, const EditMap& map) {
    std::vector<const CaptionCue*> ordered;
    ordered.reserve(cues.size());
    for (const CaptionCue& c : cues)
        ordered.push_back(&c);
    std::ranges::stable_sort(ordered, {}, [](const CaptionCue* c) { return c->start; });

    QStringList lines;
    int number = 0;
    for (const CaptionCue* cue : ordered) {
        // The first and last kept moments of the cue, clipped against the kept ranges in order.
        std::optional<double> first;
        std::optional<double> last;
        for (const EditMap::Range& range : map.ranges) {
            const double from = std::max(cue->start, range.start);
            const double to = std::min(cue->end, range.end);
            if (!(from < to)) continue;
            if (!first) first = map.outputTime(from);
            last = map.outputTime(to);
        }
        if (!first || !(*last - *first > 0.05)) continue;
        // A blank line ends a block: an edited text keeps only its lines that show something, and
        // a cue with none is left out like one that shows nothing.
        QStringList text;
        for (const QString& line : cue->text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n"))))
            if (!line.trimmed().isEmpty()) text << line;
        if (text.isEmpty()) continue;
        ++number;
        lines << QString::number(number)
              << srtTimestamp(*first) + QStringLiteral(" --> ") + srtTimestamp(*last) << text << QString();
    }
    return lines.join(u'\n');
}

} // namespace nembor
