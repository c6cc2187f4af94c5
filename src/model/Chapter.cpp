#include "model/Chapter.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nembor {

namespace {

// The font the chapter track names; players draw chapter texts in their own font anyway.
constexpr char chapterFontName[] = "Sans-Serif";

// The longest text a sample's 2-byte byte count can describe.
constexpr qsizetype longestSampleText = 0xFFFF;

void appendBigEndian(QByteArray& bytes, std::uint64_t value, int byteCount) {
    for (int i = byteCount - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// The UTF-8 text of a chapter title for its sample: trimmed, cut to its first longestTitle
// user-perceived characters and, should that still not fit a 2-byte count, to the most whole
// characters that do.
QByteArray sampleText(const QString& title) {
    const QString text = title.trimmed();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    for (int count = 0; count < Chapter::longestTitle; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) break;
        const qsizetype size = QStringView(text).mid(cut, next - cut).toUtf8().size();
        if (bytes + size > longestSampleText) break;
        bytes += size;
        cut = next;
    }
    return QStringView(text).left(cut).toUtf8();
}

} // namespace

std::vector<Chapter> Chapter::outputChapters(const std::vector<Chapter>& chapters, const EditMap& map) {
    std::vector<Chapter> out;
    for (const Chapter& chapter : chapters) {
        if (std::isnan(chapter.time)) continue;
        // The map's ranges are the kept parts with their ends rounded to whole ticks, so a chapter
        // is compared in ticks too: one at a kept part's end (where a cut moves the chapters it
        // removes) stays, on whichever side of the part's time the rounded end lies.
        const std::int64_t tick = roundToTicks(chapter.time);
        const auto range = std::ranges::find_if(map.ranges, [tick](const EditMap::Range& r) {
            return roundToTicks(r.start) <= tick && tick <= roundToTicks(r.end);
        });
        if (range == map.ranges.end()) continue;
        const double time = std::clamp(chapter.time, range->start, range->end);
        out.push_back(Chapter{chapter.id, map.outputTime(time), chapter.title});
    }
    std::ranges::stable_sort(out, {}, &Chapter::time);
    if (!out.empty()) {
        if (out.front().time > longestUntitledStart)
            //: Title of the chapter put before the first chapter when that one starts late.
            out.insert(out.begin(), Chapter{QUuid::createUuid(), 0,
                                            QCoreApplication::translate("Chapter", "Introduction")});
        else
            out.front().time = 0;
    }
    return out;
}

QString Chapter::descriptionText(const std::vector<Chapter>& outputChapters) {
    QStringList lines;
    for (const Chapter& chapter : outputChapters) {
        // Whole seconds, rounded down; negative or unreadable times count as 0.
        const double whole = chapter.time > 0 ? std::floor(std::min(chapter.time, 1e15)) : 0;
        const auto s = static_cast<long long>(whole);
        const QString time = s < 3600
                                 ? QString::asprintf("%lld:%02lld", s / 60, s % 60)
                                 : QString::asprintf("%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
        lines.append(time + QLatin1Char(' ') + chapter.title.trimmed());
    }
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> Chapter::youTubeWarning(const std::vector<Chapter>& outputChapters,
                                               double outputDuration) {
    if (outputChapters.empty()) return std::nullopt;
    if (outputChapters.size() < 3)
        //: Shown under the chapter list when it has fewer than three chapters.
        return QCoreApplication::translate("Chapter", "YouTube shows chapters from three on.");
    for (std::size_t i = 0; i < outputChapters.size(); ++i) {
        const double next = i + 1 < outputChapters.size() ? outputChapters[i + 1].time : outputDuration;
        if (next - outputChapters[i].time < 10)
            //: Shown under the chapter list when a chapter lasts less than 10 seconds.
            return QCoreApplication::translate("Chapter", "YouTube needs chapters at least 10 seconds long.");
    }
    return std::nullopt;
}

QByteArray Chapter::formatDescriptionData() {
    const QByteArray font(chapterFontName);
    const auto fontLength = std::min<qsizetype>(font.size(), 255);
    QByteArray d;
    appendBigEndian(d, 59 + std::uint64_t(fontLength), 4); // size of the description
    d.append("tx3g", 4);
    appendBigEndian(d, 0, 6);                              // reserved
    appendBigEndian(d, 1, 2);                              // data reference index
    appendBigEndian(d, 0, 4);                              // display flags
    appendBigEndian(d, 1, 1);                              // horizontal justification: centred
    appendBigEndian(d, 0xFF, 1);                           // vertical justification: bottom
    appendBigEndian(d, 0, 4);                              // background colour, transparent
    appendBigEndian(d, 0, 8);                              // default text box
    appendBigEndian(d, 0, 4);                              // default style: first and end character
    appendBigEndian(d, 1, 2);                              // default style: font ID
    appendBigEndian(d, 0, 1);                              // default style: plain face
    appendBigEndian(d, 18, 1);                             // default style: font size
    appendBigEndian(d, 0xFFFFFFFF, 4);                     // default style: white text
    appendBigEndian(d, 13 + std::uint64_t(fontLength), 4); // font table box size
    d.append("ftab", 4);
    appendBigEndian(d, 1, 2); // entry count
    appendBigEndian(d, 1, 2); // font ID
    appendBigEndian(d, std::uint64_t(fontLength), 1);
    d.append(font.left(fontLength));
    return d;
}

std::vector<Chapter::Sample> Chapter::chapterSamples(const std::vector<Chapter>& outputChapters,
                                                     const QByteArray& formatDescription,
                                                     double outputDuration) {
    std::vector<Sample> samples;
    for (std::size_t i = 0; i < outputChapters.size(); ++i) {
        const Chapter& chapter = outputChapters[i];
        const double end = i + 1 < outputChapters.size() ? outputChapters[i + 1].time : outputDuration;
        if (!(end > chapter.time)) continue;
        // Rounded ends, so that neighbouring samples meet without gap or overlap.
        const std::int64_t startTick = roundToTicks(chapter.time);
        const std::int64_t length = roundToTicks(end) - startTick;
        if (length <= 0) continue;

        const QByteArray text = sampleText(chapter.title);
        Sample sample;
        sample.data.reserve(2 + text.size());
        appendBigEndian(sample.data, std::uint64_t(text.size()), 2);
        sample.data.append(text);
        sample.presentationTicks = startTick;
        sample.durationTicks = length;
        sample.formatDescription = formatDescription;
        samples.push_back(std::move(sample));
    }
    return samples;
}

QJsonValue toJson(const Chapter& chapter) {
    return JsonObjectWriter().set("id", chapter.id).set("time", chapter.time).set("title", chapter.title);
}

JsonResult<Chapter> fromJson(const QJsonValue& value, std::type_identity<Chapter>) {
    JsonObjectReader r(value);
    Chapter chapter;
    chapter.id = r.required<QUuid>("id");
    chapter.time = r.required<double>("time");
    chapter.title = r.required<QString>("title");
    return r.result(std::move(chapter));
}

} // namespace nembor
